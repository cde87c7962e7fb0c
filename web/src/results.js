// The results: for each file its outcome worded from the run's records,
// its download, its fixes, the command line it ran, the notes, and a
// preview of the text with the places a failure names marked.
import { shown } from "./command.js";
import { element } from "./dom.js";
import { fixes } from "./fixes.js";
import { state } from "./state.js";
import { has, size, t } from "./words.js";

// The preview of a text, with the characters at the places a failure
// names marked (lines end at LF, CR LF and a lone CR; columns count
// characters).
function preview(label, shownText, places = []) {
  const box = element("div", "preview-box");
  if (shownText.total === 0) {
    box.append(element("p", "preview-empty", t("previewEmpty", { name: label })));
    return box;
  }
  if (shownText.shown < shownText.total)
    box.append(
      element(
        "p",
        "preview-about",
        t(shownText.from === 0 ? "previewFirst" : "previewAround", {
          shown: size(shownText.shown),
          total: size(shownText.total),
        }),
      ),
    );
  const pre = element("pre", "preview");
  pre.tabIndex = 0;
  pre.setAttribute("role", "region");
  pre.setAttribute("aria-label", t("previewLabel", { name: label }));
  const lines = shownText.text.split(/(\r\n|\r|\n)/); // each line, then its end
  const marked = new Map(places.map(({ line, column }) => [`${line}:${column}`, { line, column }]));
  const placesOn = new Set(places.map(({ line }) => line));
  let plain = "";
  for (let index = 0; index < lines.length; ++index) {
    if (index % 2 === 1) {
      plain += lines[index];
      continue;
    }
    const line = index / 2 + shownText.firstLine;
    if (!marked.size || !placesOn.has(line)) {
      plain += lines[index];
      continue;
    }
    const characters = Array.from(lines[index]);
    for (let column = 1; column <= characters.length + 1; ++column) {
      const place = marked.get(`${line}:${column}`);
      if (!place) {
        plain += characters[column - 1] ?? "";
        continue;
      }
      const mark = element("mark", "", characters[column - 1] ?? " ");
      mark.title = t("place", { line, column });
      pre.append(plain, mark);
      plain = "";
    }
  }
  pre.append(plain);
  box.append(pre);
  return box;
}

// The failure's lines, worded from its record.
function failureLines(failure, status) {
  if (!failure) return [t("failedStatus", { status })];
  if (failure.kind === "not_calculator_text") {
    const hex = (value, digits) => value.toString(16).toUpperCase().padStart(digits, "0");
    const lines = failure.problems.map((problem) =>
      t(`problem_${problem.kind}`, {
        ...problem,
        character: `U+${hex(problem.character, 4)}`,
        byte: `0x${hex(problem.byte, 2)}`,
      }),
    );
    if (failure.count > failure.problems.length)
      lines.push(t(failure.atLeast ? "problems_more_at_least" : "problems_more", { count: failure.count - failure.problems.length }));
    return lines;
  }
  if (failure.damage) return [t("group_damaged", { damage: t(`damage_${failure.damage.kind}`, failure.damage) })];
  const key = `failure_${failure.kind}`;
  // The length right-aligned in five places, as the program writes it.
  const length = String(failure.length).padStart(5);
  return [t(has(key) ? key : "failedStatus", { status, argument: failure.argument, length })];
}

// Why, when the failure's record says more than its message.
function failureWhy(failure) {
  if (failure?.name) {
    const what = t(failure.kind === "bad_folder" ? "folderWord" : "variableWord");
    return t(`name_${failure.name.derived ? "derived_" : ""}${failure.name.kind}`, { what, name: failure.name.name });
  }
  const file = failure?.file && `file_${failure.file.kind}`;
  if (!file || !has(file)) return null;
  const problem = t(file, { path: failure.file.path });
  return failure.file.reason ? t("file_with_reason", { problem, reason: failure.file.reason }) : problem;
}

function noteText(note) {
  const hex = (value, digits) => value.toString(16).toUpperCase().padStart(digits, "0");
  const type = `0x${hex(note.count, 2)}`;
  // What a variable of a group is, by its type's name where it has one.
  const kind = `kind_${note.suggestion.replaceAll(" ", "_")}`;
  const what = note.suggestion !== "" && has(kind) ? t(kind) : t("kind_of_type", { type });
  return t(`note_${note.kind}`, { ...note, type, character: `U+${hex(note.character, 4)}`, route: t(note.route), what });
}

// Why a file could not be read, by the name of the browser's error.
const unreadable = (reason) => t("unreadable", { reason: t(has(`reason_${reason}`) ? `reason_${reason}` : "reason_unknown") });

export function draw(entry, apply) {
  const item = element("li");
  item.dataset.id = entry.id;
  if (entry.unreadable) {
    item.className = "failed";
    item.append(element("h3", "", t("resultFailed", { input: entry.name })));
    item.append(element("p", "failure", unreadable(entry.unreadable)));
    return item;
  }
  const outcome = state.finished.get(entry.id);
  if (!outcome) {
    item.className = "pending";
    item.append(element("h3", "", t("resultPending", { input: entry.name })));
    return item;
  }
  const command = outcome.command;
  const output = outcome.output;
  item.append(element("h3", "", output ? t("resultOk", { input: entry.name, output: output.name }) : t("resultFailed", { input: entry.name })));
  if (output) {
    const url = URL.createObjectURL(new Blob([output.bytes], { type: "application/octet-stream" }));
    state.links.push(url);
    const link = element("a", "", t("download", { name: output.name }));
    link.href = url;
    link.download = output.name;
    const paragraph = element("p");
    paragraph.append(link);
    item.append(paragraph);
  } else {
    item.className = "failed";
    for (const line of failureLines(outcome.failure, outcome.status)) item.append(element("p", "failure", line));
    const why = failureWhy(outcome.failure);
    if (why) item.append(element("p", "why", why));
  }
  item.append(...fixes(entry, outcome, apply));
  // The same conversion on the command line.
  const line = element("p", "command");
  line.append(t("commandLine"), " ", element("code", "", shown(command)));
  item.append(line);
  const utf8 = t(command.utf8.windows1252 ? "windows1252On" : command.utf8.on ? "utf8On" : "utf8Off", { why: t(command.utf8.why) });
  item.append(element("p", "", `${utf8} ${t(command.lf.on ? "lfOn" : "lfOff", { why: t(command.lf.why) })}`));
  // The note that offers -t is the fix "Replace the N characters" here.
  for (const note of outcome.notes) if (note.kind !== "use_nearest") item.append(element("p", "hint", noteText(note)));
  const name = output && entry.kind !== "variable" ? output.name : entry.name;
  const places = output || entry.kind === "variable" ? [] : (outcome.failure?.problems ?? []);
  item.append(preview(name, outcome.preview, places));
  return item;
}
