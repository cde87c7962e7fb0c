// The files and the typed notes on their way through the worker: a pick
// hands its files over unread, the typed notes their bytes; every change
// of a control converts them all again, and the results of an older
// request are dropped when they come.
import { outputsOf } from "./batch.js";
import { commandFor, defaultsFor, showChoices } from "./command.js";
import { convertedTexts, groupFor } from "./group.js";
import { draw, drawGroup } from "./results.js";
import { convertible, idle, shownEntries, state } from "./state.js";
import { number, t } from "./words.js";

const encoder = new TextEncoder();

// A fix the user took holds for its file from now on, with those taken
// before it: its command line, the controls' one it was made from (under
// the name it gives the file, if it renames it), and every edit.
function apply(entry, fix) {
  const taken = entry.fix;
  entry.fix = { runName: fix.changes.renamesInput ? fix.changes.spec : taken.runName };
  entry.fix.base = commandFor(entry).args;
  entry.fix.args = fix.args;
  entry.fix.edits = [...(taken.edits ?? []), ...fix.edits];
  state.focusAfter = true;
  convertAll();
}

// The status line is the page's one live region: it changes when a run
// has ended, and only when what it says changes.
export function say(text) {
  if (state.ui.status.textContent !== text) state.ui.status.textContent = text;
}

function busy(what) {
  state.ui.results.setAttribute("aria-busy", "true");
  state.ui.busy.textContent = t(what);
}

export function drawAll() {
  for (const url of state.links) URL.revokeObjectURL(url);
  state.links = [];
  state.ui.results.replaceChildren(...shownEntries().map((entry) => draw(entry, apply)));
  drawGroup();
  finish();
}

// Once every result is in: the status line, Download all, and focus after
// a new pick.
function finish() {
  const ui = state.ui;
  const converted = [...state.finished.values()].reduce((sum, outcome) => sum + outputsOf(outcome).length, 0);
  ui.downloadAll.hidden = converted === 0;
  if (!idle()) return;
  ui.results.setAttribute("aria-busy", "false");
  ui.busy.textContent = "";
  const failed = shownEntries().filter((entry) => outputsOf(state.finished.get(entry.id)).length === 0).length;
  say(shownEntries().length === 0 ? t("ready") : t("status", { converted: t("converted", { count: converted }), failed: t("failed", { count: failed }) }));
  if (state.focusAfter) {
    state.focusAfter = false;
    ui.heading.focus();
  }
}

// What -d stores of the description typed, as the program reads it under
// the command line of the first text (or of a text the controls would give).
export function showStoredDescription() {
  const ui = state.ui;
  const typed = ui.description.value;
  if (typed === "") {
    ui.stored.textContent = "";
    return;
  }
  const text = convertible().find((entry) => entry.kind === "text") ?? {
    name: "notes.txt",
    kind: "text",
    fix: {},
    advice: { encoding: "ascii" },
    defaults: { utf8: false, lf: false, why: {} },
  };
  ui.stored.textContent = t("storedAs", { text: window.mirvex.description(typed, commandFor(text).args).trimEnd() });
}

export function showCount() {
  const ui = state.ui;
  if (!state.pasted) {
    ui.pasteCount.textContent = "";
    return;
  }
  const count = window.mirvex.textLength(encoder.encode(ui.paste.value), ui.nearest.checked);
  const maxText = window.mirvex.mostText();
  ui.pasteCount.textContent =
    count > maxText ? t("countOver", { max: number(maxText) }) : t("count", { count: number(count), max: number(maxText) }, count);
}

// Converts every file with the controls as they are.
export function convertAll() {
  showStoredDescription();
  showCount();
  state.request += 1;
  state.waiting = new Map();
  state.finished = new Map();
  state.group = null;
  const jobs = convertible().map((entry) => {
    const command = commandFor(entry);
    state.waiting.set(entry.id, command);
    return { id: entry.id, kind: entry.kind, args: command.args, runName: command.runName, keys: command.keys };
  });
  if (jobs.length > 0) {
    busy("working");
    state.worker.postMessage({ type: "convert", request: state.request, jobs });
  }
  drawAll();
}

export function received(message) {
  if (message.type === "files") {
    // The answers for an older pick were no longer awaited.
    if (message.pick !== state.pickNumber) return;
    state.handing -= 1;
    const known = shownEntries();
    for (const { id, kind, advice, unreadable } of message.info) {
      const entry = known.find((candidate) => candidate.id === id);
      if (!entry) continue;
      entry.kind = kind;
      entry.advice = advice;
      entry.unreadable = unreadable;
      if (kind) entry.defaults = defaultsFor(entry);
    }
    showChoices();
    convertAll();
    return;
  }
  if (message.request !== state.request) return;
  const drawn = [];
  for (const result of message.results) {
    if (!state.waiting.has(result.id)) continue;
    if (result.id === "group") {
      state.waiting.delete("group");
      state.group.outcome = result;
      drawAll();
      return;
    }
    state.finished.set(result.id, { ...result, command: state.waiting.get(result.id) });
    state.waiting.delete(result.id);
    drawn.push(result.id);
  }
  // The results take the places of their files.
  const known = new Map(shownEntries().map((entry) => [entry.id, entry]));
  for (const id of drawn) {
    const old = state.ui.results.querySelector(`li[data-id="${id}"]`);
    if (known.has(id) && old) old.replaceWith(draw(known.get(id), apply));
  }
  if (state.waiting.size === 0 && !state.group) askGroup();
  finish();
}

// Once every text has its result: the batch as one group, run in the
// worker; until its answer comes, the results are not complete. Where no
// group can be made, they are drawn again with the reason.
function askGroup() {
  const group = groupFor(convertedTexts(convertible()));
  if (!group) return;
  state.group = group;
  if (!group.command) {
    drawAll();
    return;
  }
  state.waiting.set("group", group.command);
  const { args, keys } = group.command;
  const job = { id: "group", members: group.members, args, keys };
  state.worker.postMessage({ type: "convert", request: state.request, jobs: [job] });
}

// A new pick, or a drop, supersedes the files shown. The files go to the
// worker unread, which reads them there: their bytes never pass through
// the page's thread. One that cannot be read gets its own failed result.
export function pick(fileList) {
  const files = Array.from(fileList);
  if (files.length === 0) return;
  const number = ++state.pickNumber;
  state.entries = files.map((file) => ({ id: state.nextId++, name: file.name, size: file.size, kind: null, fix: {}, unreadable: null }));
  const handed = state.entries.map((entry, index) => ({ id: entry.id, file: files[index] }));
  state.focusAfter = true;
  const buffers = [];
  if (state.pasted) {
    const bytes = encoder.encode(state.ui.paste.value);
    handed.push({ id: state.pasted.id, bytes });
    buffers.push(bytes.buffer);
  }
  state.handing = 1;
  state.worker.postMessage({ type: "files", pick: number, replace: true, files: handed }, buffers);
  busy("reading");
  drawAll();
}

// The typed notes: one file of the name given, as the program takes a file
// of that spec, converted with the others.
export function typed(moveFocus) {
  const ui = state.ui;
  const text = ui.paste.value;
  if (text === "") {
    state.pasted = null;
    convertAll();
    return;
  }
  const name = window.mirvex.fileNameOf(`${ui.pasteName.value === "" ? "notes" : ui.pasteName.value}.txt`);
  const before = state.pasted;
  state.pasted = { id: before?.id ?? state.nextId++, name, kind: "text", fix: before?.fix ?? {}, pasted: true, advice: { encoding: "utf8" } };
  state.pasted.defaults = defaultsFor(state.pasted);
  if (moveFocus) state.focusAfter = true;
  const bytes = encoder.encode(text);
  busy("working");
  state.handing += 1;
  state.worker.postMessage(
    { type: "files", pick: state.pickNumber, replace: false, files: [{ id: state.pasted.id, bytes }] },
    [bytes.buffer],
  );
}
