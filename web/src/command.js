// The command line that mirvex would be given for one file: the page's
// controls, the boxes as the user set them or as the core's advice chose
// them for the file, and the fix the user took.
import { state } from "./state.js";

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

export const beyondAscii = (text) => /[^\x00-\x7f]/.test(text);

// The command line for one file, the keys it reads, and why -u is on or off.
export function commandFor(entry) {
  const ui = state.ui;
  const utf8 = choice(entry, "utf8");
  const lf = choice(entry, "lf");
  const runName = entry.fix.runName ?? entry.name;
  const args = [entry.kind === "variable" ? "-ip" : "-ic", runName];
  const folder = entry.fix.folder ?? ui.folder.value;
  const variable = entry.fix.variable ?? ui.variable.value;
  const description = ui.description.value;
  let readUtf8 = utf8;
  // A Windows-1252 text reads with -w, until the UTF-8 box is set; -w
  // reads the names as UTF-8 too.
  const windows1252 = entry.kind === "text" && !utf8.on && state.chosen.utf8 === null && entry.defaults.windows1252;
  // Names beyond ASCII are UTF-8, as typed: -u reads them so, and changes
  // nothing for an ASCII text.
  if (
    !utf8.on &&
    !windows1252 &&
    entry.kind === "text" &&
    entry.advice.ascii &&
    [runName, folder, variable, description].some(beyondAscii)
  )
    readUtf8 = { on: true, why: "whyNames" };
  if (readUtf8.on) args.push("-u");
  if (windows1252) {
    args.push("-w");
    readUtf8 = { on: false, windows1252: true, why: "whyWindows1252" };
  }
  if (lf.on) args.push("-l");
  if (entry.kind === "variable") return { args, runName, keys: null, utf8: readUtf8, lf };
  if (ui.model.value !== "") args.push(ui.model.value);
  if (folder !== "") args.push("-f", folder);
  if (variable !== "") args.push("-v", variable);
  if (ui.position.value !== "") args.push("-p", ui.position.value);
  if (ui.nearest.checked || entry.fix.nearest) args.push("-t");
  const keys = description === "" ? null : encoder.encode(description);
  if (keys) args.push("-d");
  return { args, runName, keys, utf8: readUtf8, lf, description };
}

// A command as typed at a POSIX shell.
export function shown(command) {
  const quote = (arg) => (/^[\w.,:+=@%/-]+$/.test(arg) ? arg : `'${arg.replace(/'/g, "'\\''")}'`);
  const typed = command.keys ? `printf '%s\\n' ${quote(command.description)} | ` : "";
  return `${typed}mirvex ${command.args.map(quote).join(" ")}`;
}
