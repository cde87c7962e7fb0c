// The command line that mirvex would be given for one file: the page's
// controls, the boxes as the user set them or as the core's advice chose
// them for the file, and the fixes of the core the user took.
import { state } from "./state.js";
import { t } from "./words.js";

const encoder = new TextEncoder();

function onWindows() {
  const platform = navigator.userAgentData?.platform || navigator.platform || "";
  return /^win/i.test(platform);
}

// The checkboxes' values for a file until the user sets them, and why.
export function defaultsFor(entry) {
  if (entry.pasted) return { utf8: true, lf: true, why: { utf8: "whyTyped", lf: "whyTyped" } };
  if (entry.kind === "variable") {
    const windows = onWindows();
    return { utf8: true, lf: !windows, why: { utf8: "whyBackUtf8", lf: windows ? "whyWindows" : "whyLfSystem" } };
  }
  // The core tells a UTF-16 text (with its mark) and a Windows-1252 one
  // too: the first converts with -u, the second with -w.
  const { utf8, lfLineEnds, utf16, windows1252 } = entry.advice;
  const why = utf16 ? "whyUtf16" : utf8 ? "whyUtf8" : windows1252 ? "whyWindows1252" : "whyAscii";
  return { utf8, windows1252, lf: lfLineEnds, why: { utf8: why, lf: lfLineEnds ? "whyLf" : "whyCrLf" } };
}

export function choice(entry, key) {
  if (state.chosen[key] !== null && !entry.pasted) return { on: state.chosen[key], why: "whyYours" };
  return { on: entry.defaults[key], why: entry.defaults.why[key] };
}

// The checkboxes show the user's choice, or the one made for the files
// picked; files that were given different ones leave a box undecided.
export function showChoices() {
  for (const key of ["utf8", "lf"]) {
    const box = state.ui[key];
    const values = new Set(state.entries.filter((entry) => entry.kind).map((entry) => choice(entry, key).on));
    box.indeterminate = values.size > 1;
    if (values.size === 1) box.checked = [...values][0];
  }
}

// The options the controls give a text besides how it is read: the model,
// the names and the position.
function controlArgs(folder, variable) {
  const ui = state.ui;
  const args = [];
  if (ui.model.value !== "") args.push(ui.model.value);
  if (folder !== "") args.push("-f", folder);
  if (variable !== "") args.push("-v", variable);
  if (ui.position.value !== "") args.push("-p", ui.position.value);
  return args;
}

// The keys -d reads: the description typed, when there is one.
function typedKeys(args) {
  const description = state.ui.description.value;
  if (description === "") return { keys: null };
  args.push("-d");
  return { keys: encoder.encode(description) };
}

// The command line of the controls for one file, under the name it runs
// with, the keys it reads, and why -u is on or off.
function controlsCommand(entry) {
  const ui = state.ui;
  const utf8 = choice(entry, "utf8");
  const lf = choice(entry, "lf");
  const runName = entry.fix.runName ?? entry.name;
  const args = [entry.kind === "variable" ? "-ip" : "-ic", runName];
  const folder = ui.folder.value;
  const variable = ui.variable.value;
  const description = ui.description.value;
  let readUtf8 = utf8;
  // A Windows-1252 text reads with -w, until the UTF-8 box is set; -w
  // reads the names as UTF-8 too.
  const windows1252 = entry.kind === "text" && !utf8.on && state.chosen.utf8 === null && entry.defaults.windows1252;
  // Names are typed as UTF-8: whether they call for -u is the core's.
  if (
    !utf8.on &&
    !windows1252 &&
    entry.kind === "text" &&
    window.mirvex.namesCallForUtf8(entry.advice.encoding, [runName, folder, variable, description])
  )
    readUtf8 = { on: true, why: "whyNames" };
  if (readUtf8.on) args.push("-u");
  if (windows1252) {
    args.push("-w");
    readUtf8 = { on: false, windows1252: true, why: "whyWindows1252" };
  }
  if (lf.on) args.push("-l");
  if (entry.kind === "variable") return { args, runName, keys: null, utf8: readUtf8, lf };
  args.push(...controlArgs(folder, variable));
  if (ui.nearest.checked) args.push("-t");
  return { args, runName, utf8: readUtf8, lf, ...typedKeys(args) };
}

// The edits of the fixes taken, made again on a command line of other
// controls: each add, remove or replace of an option (and its value).
function replayed(given, edits) {
  const args = [...given];
  for (const { action, option, value, was } of edits) {
    const at = args.indexOf(action === "replace" && value === "" ? was : option);
    if (action === "remove") {
      if (at >= 0) args.splice(at, value === "" ? 1 : 2);
    } else if (at < 0) {
      args.push(option, ...(value === "" ? [] : [value]));
    } else if (value !== "") {
      args[at + 1] = value;
    } else if (action === "replace") {
      args[at] = option;
    }
  }
  return args;
}

// The command line for one file: the controls', or the fix taken. A fix
// runs the command the core tried while the controls stand as they were
// when it was taken; after, its edits are made on theirs.
export function commandFor(entry) {
  const own = controlsCommand(entry);
  const { args, base, edits } = entry.fix;
  if (!args) return own;
  const same = base.length === own.args.length && base.every((arg, index) => arg === own.args[index]);
  const fixed = same ? args : replayed(own.args, edits);
  const on = (...flags) => flags.some((flag) => fixed.includes(flag));
  return {
    ...own,
    args: fixed,
    utf8: { on: on("-u", "-t"), windows1252: on("-w"), why: "whyFix" },
    lf: { on: on("-l"), why: "whyFix" },
  };
}

// The command line that writes texts as one group, each under the name it
// ran with: one group reads all its texts alike, with every option that
// says how one of them was read (the core then tells of a text that does
// not convert so, or converts otherwise). The controls as they are, without
// a name that a fix gave one text, and the output a group file of the model.
export function groupCommandFor(commands, reading) {
  const ui = state.ui;
  const files = commands.map((command) => command.runName);
  const args = ["-ic", ...files, ...reading.filter((flag) => commands.some((command) => command.args.includes(flag)))];
  args.push(...controlArgs(ui.folder.value, ui.variable.value));
  const output = `mirvex${window.mirvex.groupExtension(args)}`;
  args.push("-o", output);
  return { args, output, ...typedKeys(args) };
}

// A command line as the program quotes it for a POSIX shell, the keys of
// -d piped in; where no quoting lets it be typed, the words that say which
// argument keeps it from being typed.
export function typedCommand(command) {
  const typed = window.mirvex.typed(command.args, command.keys);
  return typed.text !== undefined ? { typable: true, text: typed.text } : { typable: false, text: t(`note_${typed.untypable}`, typed) };
}
