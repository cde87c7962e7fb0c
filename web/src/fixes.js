// The one-click fixes of a result: each a button and the command line it
// stands for; a click keeps the fix for the file and converts again.
import { beyondAscii, commandFor, shown } from "./command.js";
import { element } from "./dom.js";
import { t } from "./words.js";

function fixButton(entry, label, fix, apply) {
  const wrap = element("div", "fix");
  const button = element("button", "", label);
  button.type = "button";
  const command = commandFor({ ...entry, fix: { ...entry.fix, ...fix } });
  const code = element("code", "", shown(command));
  wrap.append(button, element("span", "", " "), code);
  button.addEventListener("click", () => apply(entry, fix));
  return wrap;
}

export function fixes(entry, outcome, apply) {
  const found = [];
  const offer = (label, fix) => found.push(fixButton(entry, label, fix, apply));
  const failure = outcome.failure;
  const lacking = failure?.problems?.filter((problem) => problem.kind === "no_equivalent") ?? [];
  if (failure?.kind === "not_calculator_text" && lacking.length === failure.problems.length && failure.count > 0)
    offer(t("fixNearest", { count: failure.count }), { nearest: true });
  if (failure?.kind === "spec_too_long") {
    const command = commandFor(entry);
    const fitted = window.mirvex.nameThatFits(command.runName, command.utf8.on);
    if (fitted !== command.runName) offer(t("fixLongName", { name: fitted }), { runName: fitted });
  }
  // A name refused: the program's rule makes one it takes, from an ASCII name.
  const refused = failure?.name;
  if (refused && !beyondAscii(refused.name)) {
    const key = failure.kind === "bad_folder" ? "folder" : "variable";
    const taken = window.mirvex.nameTheCalculatorTakes(refused.derived ? "" : refused.name);
    offer(t("fixName", { name: taken }), { [key]: taken });
  }
  for (const note of outcome.notes) {
    if ((note.kind === "variable_name" || note.kind === "folder_name") && note.suggestion !== "") {
      const key = note.kind === "variable_name" ? "variable" : "folder";
      offer(t("fixName", { name: note.suggestion }), { [key]: note.suggestion });
    }
  }
  return found;
}
