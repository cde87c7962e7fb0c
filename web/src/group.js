// One group of the batch: every text that converted, in one group file that
// the program writes with its own -ic of several texts, naming them as it
// does. The worker runs it once every result is in; where two texts ran
// under one name, no group can hold both.
import { groupCommandFor } from "./command.js";
import { state } from "./state.js";
import { t } from "./words.js";

// The texts that converted to the calculator, in the order shown.
export const convertedTexts = (entries) =>
  entries.filter((entry) => entry.kind === "text" && state.finished.get(entry.id)?.output);

// The group job for the texts, or the reason there is none; nothing for
// fewer than two.
export function groupFor(texts) {
  if (texts.length < 2) return null;
  const commands = texts.map((entry) => state.finished.get(entry.id).command);
  const names = commands.map((command) => command.runName);
  const twice = names.find((name, index) => names.indexOf(name) !== index);
  if (twice !== undefined) return { problem: t("groupSameName", { name: twice }) };
  const reading = window.mirvex
    .options()
    .filter((option) => option.text)
    .map((option) => `-${option.letters}`);
  const command = groupCommandFor(commands, reading);
  return { command, members: texts.map((entry, index) => ({ id: entry.id, runName: names[index] })) };
}

// The name a text has in the group, where it is not its own.
export function nameInGroup(entry) {
  const group = state.group;
  const index = group?.members?.findIndex((member) => member.id === entry.id) ?? -1;
  const inGroup = index >= 0 ? group.outcome?.variables?.[index] : null;
  const own = state.finished.get(entry.id)?.variables?.[0];
  if (!inGroup || !own || (inGroup.folder === own.folder && inGroup.name === own.name)) return null;
  return `${inGroup.folder}\\${inGroup.name}`;
}
