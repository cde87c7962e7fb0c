// The results: for each file its outcome worded from the run's records,
// its download, its fixes, the command line it ran, the notes, and a
// preview of the text with the places a failure names marked.
import { typedCommand } from "./command.js";
import { element } from "./dom.js";
import { fixes } from "./fixes.js";
import { nameInGroup } from "./group.js";
import { shownEntries, state } from "./state.js";
import { currentLanguage, has, size, t } from "./words.js";

// The preview of a text as the program shows it: its parts, the places a
// failure names marked.
function preview(label, shownText) {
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
  for (const { text, line, column } of shownText.parts) {
    if (line === undefined) {
      pre.append(text);
      continue;
    }
    const mark = element("mark", "", text);
    mark.title = t("place", { line, column });
    pre.append(mark);
  }
  box.append(pre);
  return box;
}

const hex = (value, digits) => value.toString(16).toUpperCase().padStart(digits, "0");

// The failure's lines, worded from its record.
export function failureLines(failure, status) {
  if (!failure) return [t("failedStatus", { status })];
  if (failure.kind === "not_calculator_text") {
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
  const option = failure?.option && `option_${failure.option.kind}`;
  if (option && has(option)) return t(option, { argument: failure.argument });
  if (!file || !has(file)) return null;
  const problem = t(file, { path: failure.file.path });
  return failure.file.reason ? t("file_with_reason", { problem, reason: failure.file.reason }) : problem;
}

function noteText(note) {
  const type = `0x${hex(note.count, 2)}`;
  // What a variable of a group is, by its type's name where it has one.
  const kind = `kind_${note.suggestion.replaceAll(" ", "_")}`;
  const what = note.suggestion !== "" && has(kind) ? t(kind) : t("kind_of_type", { type });
  return t(`note_${note.kind}`, { ...note, type, character: `U+${hex(note.character, 4)}`, route: t(note.route), what });
}

// The notes a result shows as hints: the offer of -t is the fix "Replace
// the N characters" here, a variable of a group passed over has its own
// line, and the names of a group are told on its texts.
const shownAsHint = (note) => !["not_text_variable", "group_names"].includes(note.kind);

// Where the variable a result writes is also that of others of the batch:
// on the calculator, the one sent later replaces the one before. And the
// name it has in one group, where that is another.
function clashes(entry, outcome) {
  const lines = [];
  const own = outcome.variables?.[0];
  if (own) {
    const others = shownEntries()
      .filter((other) => other.id !== entry.id && state.finished.get(other.id)?.variables?.[0]?.form === own.form)
      .map((other) => other.name);
    if (others.length > 0) {
      const list = new Intl.ListFormat(currentLanguage(), { type: "conjunction" }).format(others);
      lines.push(element("p", "clash", t("clash", { variable: `${own.folder}\\${own.name}`, others: list })));
    }
  }
  const grouped = nameInGroup(entry);
  if (grouped) lines.push(element("p", "", t("inGroup", { variable: grouped })));
  return lines;
}

function downloadLink(name, bytes) {
  const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
  state.links.push(url);
  const link = element("a", "", t("download", { name }));
  link.href = url;
  link.download = name;
  const paragraph = element("p");
  paragraph.append(link);
  return paragraph;
}

// Each text of a group, as a result of its own.
function groupTexts(texts) {
  const list = element("ul", "texts");
  for (const text of texts) {
    const item = element("li");
    item.append(element("h4", "", t("groupText", { variable: text.variable, output: text.name })));
    item.append(downloadLink(text.name, text.bytes));
    item.append(preview(text.name, text.preview));
    list.append(item);
  }
  return list;
}

// What the group's run says below the buttons: its command line, or why
// it made no group.
export function drawGroup() {
  const ui = state.ui;
  const group = state.group;
  const outcome = group?.outcome;
  ui.downloadGroup.hidden = !outcome?.output;
  const lines = [];
  if (group?.problem) lines.push(element("p", "failure", group.problem));
  if (outcome && !outcome.output) {
    for (const line of failureLines(outcome.failure, outcome.status)) lines.push(element("p", "failure", line));
    // Texts read in two encodings make a second one the program refuses.
    const twice = outcome.failure?.option?.kind === "second_encoding";
    const why = twice ? t("groupEncodings", { argument: outcome.failure.argument }) : failureWhy(outcome.failure);
    if (why) lines.push(element("p", "why", why));
  }
  if (outcome) {
    lines.push(commandLine(group.command));
    for (const note of outcome.notes) if (shownAsHint(note)) lines.push(element("p", "hint", noteText(note)));
  }
  ui.groupAbout.replaceChildren(...lines);
}

// A command line as the program quotes it for a shell, or why none can be typed.
function commandLine(command) {
  const line = element("p", "command");
  const typed = typedCommand(command);
  line.append(t("commandLine"), " ", typed.typable ? element("code", "", typed.text) : typed.text);
  return line;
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
  const texts = outcome.texts;
  const heading = output
    ? t("resultOk", { input: entry.name, output: output.name })
    : texts
      ? t("resultGroup", { input: entry.name, count: texts.length })
      : t("resultFailed", { input: entry.name });
  item.append(element("h3", "", heading));
  if (output) {
    item.append(downloadLink(output.name, output.bytes), ...clashes(entry, outcome));
  } else if (texts) {
    item.append(groupTexts(texts));
    // Each variable of it that is no text, and what it is.
    for (const note of outcome.notes) if (note.kind === "not_text_variable") item.append(element("p", "other", noteText(note)));
  } else {
    item.className = "failed";
    for (const line of failureLines(outcome.failure, outcome.status)) item.append(element("p", "failure", line));
    const why = failureWhy(outcome.failure);
    if (why) item.append(element("p", "why", why));
  }
  item.append(...fixes(entry, outcome, apply));
  // The same conversion on the command line.
  item.append(commandLine(command));
  const utf8 = t(command.utf8.windows1252 ? "windows1252On" : command.utf8.on ? "utf8On" : "utf8Off", { why: t(command.utf8.why) });
  item.append(element("p", "", `${utf8} ${t(command.lf.on ? "lfOn" : "lfOff", { why: t(command.lf.why) })}`));
  for (const note of outcome.notes) if (shownAsHint(note)) item.append(element("p", "hint", noteText(note)));
  const name = output && entry.kind !== "variable" ? output.name : entry.name;
  if (outcome.preview) item.append(preview(name, outcome.preview));
  return item;
}
