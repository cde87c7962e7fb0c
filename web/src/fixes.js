// The one-click fixes of a result: the advisor's, each of them tried by the
// core and converting. Each is a button worded from its record, the command
// line it runs, and for -t what it replaces; a click keeps it for the file
// and converts again.
import { typedCommand } from "./command.js";
import { element } from "./dom.js";
import { currentLanguage, t } from "./words.js";

const encodingNames = { utf8: "UTF-8", utf16le: "UTF-16", utf16be: "UTF-16", windows1252: "Windows-1252" };

// What the button says, by the fix's kind and what it changes.
function label(fix) {
  const { readAs, replaced, name, spec } = fix.changes;
  const encoding = encodingNames[readAs];
  switch (fix.kind) {
    case "nearest":
      return encoding ? t("fixNearestAs", { encoding, count: replaced }) : t("fixNearest", { count: replaced });
    case "utf8":
    case "windows1252":
      return encoding ? t("fixReadAs", { encoding }) : t("fixNamesAsUtf8");
    case "line_ends":
      return t("fixKeepLines");
    case "variable_name":
    case "folder_name":
      return t("fixName", { name });
    case "fits":
      return t("fixLongName", { name: spec });
    default:
      return t("fixRun");
  }
}

// Each character -t replaces, and what it becomes.
function replacements(fix) {
  const pairs = fix.changes.replacements.map(({ character, nearest }) =>
    nearest === "" ? t("fixDropped", { character }) : `${character} → ${nearest}`,
  );
  return new Intl.ListFormat(currentLanguage(), { type: "conjunction" }).format(pairs);
}

export function fixes(entry, outcome, apply) {
  return outcome.fixes.map((fix) => {
    const wrap = element("div", "fix");
    const button = element("button", "", label(fix));
    button.type = "button";
    button.addEventListener("click", () => apply(entry, fix));
    const typed = typedCommand({ args: fix.args, keys: outcome.command.keys });
    wrap.append(button, element("span", "", " "), element(typed.typable ? "code" : "span", "", typed.text));
    if (fix.changes.replacements.length > 0) wrap.append(element("p", "changes", replacements(fix)));
    return wrap;
  });
}
