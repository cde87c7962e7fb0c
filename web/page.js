// The page around the converter: it reads the picked files and the typed
// notes, turns the controls into the command line that mirvex would be
// given, runs it in a worker made from the page itself, and draws what came
// back from the run's records. Every rule of the conversion is the
// program's; the page's words come from its message catalogues.
"use strict";

(() => {
  const byId = (id) => document.getElementById(id);
  const ui = {
    files: byId("files"),
    drop: byId("drop"),
    paste: byId("paste"),
    pasteName: byId("paste-name"),
    pasteCount: byId("paste-count"),
    model: byId("model"),
    folder: byId("folder"),
    variable: byId("variable"),
    description: byId("description"),
    stored: byId("description-stored"),
    position: byId("position"),
    utf8: byId("utf8"),
    lf: byId("lf"),
    nearest: byId("nearest"),
    status: byId("status"),
    heading: byId("results-heading"),
    results: byId("results"),
    downloadAll: byId("download-all"),
    language: byId("language"),
    forget: byId("forget"),
  };
  const encoder = new TextEncoder();
  const previewBytes = 64 * 1024; // of a text shown at most
  const maxText = 65509; // calculator characters a text may hold
  const languages = ["en", "fr", "de", "es", "nl"];

  // ---- Words ----------------------------------------------------------
  let catalogues = null; // read from the page when it starts
  let language = "en";
  // A message of the catalogue, its {fields} filled in; English where a
  // catalogue lacks it.
  function t(key, fields = {}) {
    const text = catalogues[language][key] ?? catalogues.en[key];
    if (text === undefined) throw new Error(`no message ${key}`);
    return text.replace(/\{(\w+)\}/g, (_, name) => (name in fields ? String(fields[name]) : `{${name}}`));
  }
  const number = (value) => new Intl.NumberFormat(language).format(value);
  const size = (bytes) =>
    bytes >= 1024 * 1024
      ? t("megabytes", { count: new Intl.NumberFormat(language, { maximumFractionDigits: 1 }).format(bytes / 1048576) })
      : t("kilobytes", { count: number(Math.ceil(bytes / 1024)) });

  // The catalogues lie in the page as base64 of their gzip-compressed
  // JSON; the English one is completed from what the markup says.
  async function readCatalogues() {
    const packed = byId("mirvex-messages").textContent.trim();
    const gzipped = Uint8Array.from(atob(packed), (c) => c.charCodeAt(0));
    const stream = new Blob([gzipped]).stream().pipeThrough(new DecompressionStream("gzip"));
    const read = JSON.parse(await new Response(stream).text());
    const english = read.en;
    for (const node of document.querySelectorAll("[data-text]")) english[node.dataset.text] ??= node.textContent;
    for (const node of document.querySelectorAll("[data-html]")) english[node.dataset.html] ??= node.innerHTML;
    for (const node of document.querySelectorAll("[data-placeholder]")) english[node.dataset.placeholder] ??= node.placeholder;
    return read;
  }

  function showLanguage() {
    document.documentElement.lang = language;
    ui.language.value = language;
    for (const node of document.querySelectorAll("[data-text]")) node.textContent = t(node.dataset.text);
    for (const node of document.querySelectorAll("[data-html]")) node.innerHTML = t(node.dataset.html);
    for (const node of document.querySelectorAll("[data-placeholder]")) node.placeholder = t(node.dataset.placeholder);
  }

  // ---- What this device remembers: the model and the language ----------
  const stored = {
    get(key) {
      try {
        return window.localStorage.getItem(`mirvex.${key}`);
      } catch {
        return null;
      }
    },
    set(key, value) {
      try {
        window.localStorage.setItem(`mirvex.${key}`, value);
      } catch {
        // Storage refused (a private window): the choice holds for this visit.
      }
    },
    forget() {
      try {
        for (const key of ["model", "language"]) window.localStorage.removeItem(`mirvex.${key}`);
      } catch {
        // Nothing was stored.
      }
    },
  };

  function browserLanguage() {
    for (const tag of navigator.languages ?? [navigator.language]) {
      const primary = String(tag).toLowerCase().split("-")[0];
      if (languages.includes(primary)) return primary;
    }
    return "en";
  }

  // ---- The worker ------------------------------------------------------
  // Runs in the worker (or, where no worker can be made, beside the page):
  // keeps the files, and converts them one at a time, newest request first.
  function workerMain(converter, scope) {
    let mirvex = null;
    const files = new Map();
    let latest = 0;
    let queue = [];
    let scheduled = false;
    const limit = 64 * 1024;
    // A text is shown in the encoding it is read in: UTF-8, Windows-1252
    // under -w, UTF-16 by its mark.
    const decoderFor = (bytes, encoding) => {
      if (encoding === "utf16") return new TextDecoder(bytes[0] === 0xfe ? "utf-16be" : "utf-16le");
      return new TextDecoder(encoding === "windows1252" ? "windows-1252" : "utf-8");
    };

    // A text for the preview: at most limit bytes of it, from a line.
    const head = (bytes, firstLine = 1, from = 0, encoding = "utf8") => {
      const shown = bytes.subarray(from, Math.min(bytes.length, from + limit));
      const text = decoderFor(bytes, encoding).decode(shown, { stream: true });
      return { text, firstLine, from, shown: shown.length, total: bytes.length };
    };
    // The text of a variable file as the calculator holds it, in UTF-8.
    const calculatorText = (variable) => {
      const back = mirvex.run(["-ip", "v", "-u", "-l", "-o", "t"], { v: variable });
      return head(back.files.t ?? new Uint8Array(0));
    };
    // The lines around the places a failure names (lines end at LF, CR LF
    // and a lone CR, as the program counts them).
    const around = (bytes, places, encoding) => {
      const first = Math.max(1, Math.min(...places.map((place) => place.line)) - 2);
      let line = 1;
      let start = first === 1 ? 0 : bytes.length;
      for (let i = 0; i < bytes.length && line < first; ++i) {
        if (bytes[i] !== 10 && bytes[i] !== 13) continue;
        if (bytes[i] === 13 && bytes[i + 1] === 10) ++i;
        if (++line === first) start = i + 1;
      }
      return head(bytes, first, start, encoding);
    };

    // One job's result, and the buffers it hands over.
    function work(job) {
      const bytes = files.get(job.id);
      const result = mirvex.convert(job.args, { [job.runName]: bytes }, job.keys ?? undefined);
      let preview;
      const places = result.failure?.problems ?? [];
      if (job.kind === "variable") preview = calculatorText(bytes);
      else if (result.output) preview = calculatorText(result.output.bytes);
      else if (places.length > 0 && job.encoding !== "utf16") preview = around(bytes, places, job.encoding);
      else preview = head(bytes, 1, 0, job.encoding);
      const output = result.output && { name: result.output.name, bytes: result.output.bytes };
      const done = { id: job.id, status: result.status, failure: result.failure, notes: result.notes, output, preview };
      return { done, buffers: output ? [output.bytes.buffer] : [] };
    }

    // Jobs run for a few milliseconds at a time, their results sent
    // together; between two slices a newer request is heard and the older
    // jobs dropped.
    const slice = 8;
    const channel = new MessageChannel();
    function step() {
      scheduled = false;
      queue = queue.filter((job) => job.request === latest);
      const results = [];
      const buffers = [];
      const start = performance.now();
      while (queue.length > 0 && performance.now() - start < slice) {
        const { done, buffers: handed } = work(queue.shift());
        results.push(done);
        buffers.push(...handed);
      }
      if (results.length > 0) scope.postMessage({ type: "results", request: latest, results }, buffers);
      if (queue.length > 0) schedule();
    }
    function schedule() {
      if (scheduled) return;
      scheduled = true;
      channel.port2.postMessage(null);
    }
    channel.port1.onmessage = step;

    scope.onmessage = ({ data }) => {
      if (data.type === "module") {
        mirvex = converter(data.module);
      } else if (data.type === "files") {
        if (data.replace) files.clear();
        const info = data.files.map(({ id, bytes }) => {
          files.set(id, bytes);
          const kind = mirvex.kind(bytes);
          return { id, kind, advice: kind === "text" ? mirvex.textOptions(bytes) : null };
        });
        scope.postMessage({ type: "files", pick: data.pick, info });
      } else if (data.type === "convert") {
        latest = data.request;
        queue = data.jobs.map((job) => ({ ...job, request: data.request }));
        schedule();
      }
    };
  }

  // The worker made from the page itself: its source is the converter's
  // and workerMain's, in a blob: URL. Where a worker cannot be made, the
  // same code answers beside the page.
  function makeWorker(module, converter) {
    const source = `"use strict";\nconst converter = ${converter.toString()};\n(${workerMain.toString()})(converter, self);\n`;
    try {
      const url = URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
      const worker = new Worker(url);
      worker.postMessage({ type: "module", module });
      return worker;
    } catch {
      const page = { onmessage: null, postMessage: (data) => setTimeout(() => page.onmessage?.({ data }), 0) };
      const beside = { onmessage: null, postMessage: (data) => setTimeout(() => beside.onmessage?.({ data }), 0) };
      workerMain(converter, {
        postMessage: (data) => page.postMessage(data),
        set onmessage(handler) {
          beside.onmessage = handler;
        },
      });
      beside.postMessage({ type: "module", module });
      return {
        postMessage: (data) => beside.postMessage(data),
        set onmessage(handler) {
          page.onmessage = handler;
        },
      };
    }
  }

  // ---- The files and the typed notes -------------------------------------
  let worker = null;
  let pickNumber = 0; // the pick whose files are shown
  let request = 0; // the conversion whose results are shown
  let nextId = 1;
  let entries = []; // the picked files: {id, name, size, kind, advice, defaults, unreadable, fix}
  let pasted = null; // the typed notes, as an entry of their own
  const chosen = { utf8: null, lf: null }; // set once the user changes a checkbox
  let links = []; // object URLs of the current downloads
  let reading = 0; // picks whose files are being read
  let handing = 0; // files handed to the worker, not yet looked at there
  // Nothing is being read or converted: the results shown are complete.
  const idle = () => reading === 0 && handing === 0 && waiting.size === 0;
  let focusAfter = false; // a new pick, drop or paste moves focus to the results
  let waiting = new Map(); // results of the current request, by entry id
  let finished = new Map();

  function onWindows() {
    const platform = navigator.userAgentData?.platform || navigator.platform || "";
    return /^win/i.test(platform);
  }

  // The checkboxes' values for a file until the user sets them, and why.
  function defaultsFor(entry) {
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

  function choice(entry, key) {
    if (chosen[key] !== null && !entry.pasted) return { on: chosen[key], why: "whyYours" };
    return { on: entry.defaults[key], why: entry.defaults.why[key] };
  }

  // The files that are known and readable, the typed notes among them.
  const all = () => (pasted ? [...entries, pasted] : entries).filter((entry) => entry.kind && !entry.unreadable);

  // The checkboxes show the user's choice, or the one made for the files
  // picked; files that were given different ones leave a box undecided.
  function showChoices() {
    for (const key of ["utf8", "lf"]) {
      const box = ui[key];
      const values = new Set(entries.filter((entry) => entry.kind).map((entry) => choice(entry, key).on));
      box.indeterminate = values.size > 1;
      if (values.size === 1) box.checked = [...values][0];
    }
  }

  const beyondAscii = (text) => /[^\x00-\x7f]/.test(text);

  // The command line for one file, the keys it reads, and why -u is on or off.
  function commandFor(entry) {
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
    const windows1252 = entry.kind === "text" && !utf8.on && chosen.utf8 === null && entry.defaults.windows1252;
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
  function shown(command) {
    const quote = (arg) => (/^[\w.,:+=@%/-]+$/.test(arg) ? arg : `'${arg.replace(/'/g, "'\\''")}'`);
    const typed = command.keys ? `printf '%s\\n' ${quote(command.description)} | ` : "";
    return `${typed}mirvex ${command.args.map(quote).join(" ")}`;
  }

  function element(tag, className, text) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }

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
      box.append(element("p", "preview-about", t(shownText.from === 0 ? "previewFirst" : "previewAround", {
        shown: size(shownText.shown),
        total: size(shownText.total),
      })));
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
      if (failure.count > failure.problems.length) lines.push(t(failure.atLeast ? "problems_more_at_least" : "problems_more", { count: failure.count - failure.problems.length }));
      return lines;
    }
    const key = `failure_${failure.kind}`;
    const length = String(failure.length).padStart(5); // as the program writes it
    return [t(catalogues.en[key] ? key : "failedStatus", { status, argument: failure.argument, length })];
  }

  // Why, when the failure's record says more than its message.
  function failureWhy(failure) {
    if (failure?.name) {
      const what = t(failure.kind === "bad_folder" ? "folderWord" : "variableWord");
      return t(`name_${failure.name.derived ? "derived_" : ""}${failure.name.kind}`, { what, name: failure.name.name });
    }
    const file = failure?.file && `file_${failure.file.kind}`;
    if (!file || !(file in catalogues.en)) return null;
    const problem = t(file, { path: failure.file.path });
    return failure.file.reason ? t("file_with_reason", { problem, reason: failure.file.reason }) : problem;
  }

  function noteText(note) {
    const hex = (value, digits) => value.toString(16).toUpperCase().padStart(digits, "0");
    const one = `note_${note.kind}_one`;
    const fields = { ...note, type: `0x${hex(note.count, 2)}`, character: `U+${hex(note.character, 4)}`, route: t(note.route) };
    return t(note.count === 1 && one in catalogues.en ? one : `note_${note.kind}`, fields);
  }

  // A one-click fix: its button, and the command line it stands for.
  function fixButton(entry, label, fix) {
    const wrap = element("div", "fix");
    const button = element("button", "", label);
    button.type = "button";
    const command = commandFor({ ...entry, fix: { ...entry.fix, ...fix } });
    const code = element("code", "", shown(command));
    wrap.append(button, element("span", "", " "), code);
    button.addEventListener("click", () => {
      Object.assign(entry.fix, fix);
      focusAfter = true;
      convertAll();
    });
    return wrap;
  }

  function fixes(entry, outcome) {
    const found = [];
    const failure = outcome.failure;
    const lacking = failure?.problems?.filter((problem) => problem.kind === "no_equivalent") ?? [];
    if (failure?.kind === "not_calculator_text" && lacking.length === failure.problems.length && failure.count > 0)
      found.push(fixButton(entry, t(failure.count === 1 ? "fixNearest_one" : "fixNearest", { count: failure.count }), { nearest: true }));
    if (failure?.kind === "spec_too_long") {
      const command = commandFor(entry);
      const fitted = window.mirvex.nameThatFits(command.runName, command.utf8.on);
      if (fitted !== command.runName) found.push(fixButton(entry, t("fixLongName", { name: fitted }), { runName: fitted }));
    }
    // A name refused: the program's rule makes one it takes, from an ASCII name.
    const refused = failure?.name;
    if (refused && !beyondAscii(refused.name)) {
      const key = failure.kind === "bad_folder" ? "folder" : "variable";
      const taken = window.mirvex.nameTheCalculatorTakes(refused.derived ? "" : refused.name);
      found.push(fixButton(entry, t("fixName", { name: taken }), { [key]: taken }));
    }
    for (const note of outcome.notes) {
      if ((note.kind === "variable_name" || note.kind === "folder_name") && note.suggestion !== "") {
        const key = note.kind === "variable_name" ? "variable" : "folder";
        found.push(fixButton(entry, t("fixName", { name: note.suggestion }), { [key]: note.suggestion }));
      }
    }
    return found;
  }

  function draw(entry) {
    const item = element("li");
    item.dataset.id = entry.id;
    if (entry.unreadable) {
      item.className = "failed";
      item.append(element("h3", "", t("resultFailed", { input: entry.name })));
      item.append(element("p", "failure", t("unreadable", { reason: entry.unreadable })));
      return item;
    }
    const outcome = finished.get(entry.id);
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
      links.push(url);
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
    item.append(...fixes(entry, outcome));
    // The same conversion on the command line.
    const line = element("p", "command");
    line.append(t("commandLine"), " ", element("code", "", shown(command)));
    item.append(line);
    item.append(
      element("p", "", `${t(command.utf8.windows1252 ? "windows1252On" : command.utf8.on ? "utf8On" : "utf8Off", { why: t(command.utf8.why) })} ` +
                       `${t(command.lf.on ? "lfOn" : "lfOff", { why: t(command.lf.why) })}`),
    );
    // The note that offers -t is the fix "Replace the N characters" here.
    for (const note of outcome.notes)
      if (note.kind !== "use_nearest") item.append(element("p", "hint", noteText(note)));
    const name = output && entry.kind !== "variable" ? output.name : entry.name;
    const places = output || entry.kind === "variable" ? [] : outcome.failure?.problems ?? [];
    item.append(preview(name, outcome.preview, places));
    return item;
  }

  function drawAll() {
    for (const url of links) URL.revokeObjectURL(url);
    links = [];
    const shownEntries = pasted ? [...entries, pasted] : entries;
    ui.results.replaceChildren(...shownEntries.map(draw));
    finish();
  }

  // Once every result is in: the status line, Download all, and focus after
  // a new pick.
  function finish() {
    const shownEntries = pasted ? [...entries, pasted] : entries;
    const converted = [...finished.values()].filter((outcome) => outcome.output).length;
    ui.downloadAll.hidden = converted === 0;
    if (!idle()) return;
    ui.results.setAttribute("aria-busy", "false");
    const failed = shownEntries.length - converted;
    ui.status.textContent = shownEntries.length === 0 ? t("ready") : t("status", { converted, failed });
    if (focusAfter) {
      focusAfter = false;
      ui.heading.focus();
    }
  }

  function showStoredDescription() {
    const typed = ui.description.value;
    const text = all().find((entry) => entry.kind === "text");
    const utf8 = text ? commandFor(text).utf8.on : ui.utf8.checked || beyondAscii(typed);
    ui.stored.textContent = typed === "" ? "" : t("storedAs", { text: window.mirvex.description(typed, utf8).trimEnd() });
  }

  function showCount() {
    if (!pasted) {
      ui.pasteCount.textContent = "";
      return;
    }
    const count = window.mirvex.textLength(encoder.encode(ui.paste.value), ui.nearest.checked);
    ui.pasteCount.textContent =
      count > maxText ? t("countOver", { max: number(maxText) }) : t("count", { count: number(count), max: number(maxText) });
  }

  // Converts every file with the controls as they are; results of an older
  // request are dropped when they come.
  function convertAll() {
    showStoredDescription();
    showCount();
    const current = all();
    request += 1;
    waiting = new Map();
    finished = new Map();
    const jobs = current.map((entry) => {
      const command = commandFor(entry);
      waiting.set(entry.id, command);
      const encoding = command.utf8.windows1252 ? "windows1252" : entry.advice?.encoding === "utf16" ? "utf16" : "utf8";
      return { id: entry.id, kind: entry.kind, args: command.args, runName: command.runName, keys: command.keys, encoding };
    });
    if (jobs.length > 0) {
      ui.results.setAttribute("aria-busy", "true");
      ui.status.textContent = t("working");
      worker.postMessage({ type: "convert", request, jobs });
    }
    drawAll();
  }

  function received(message) {
    if (message.type === "files") {
      handing -= 1;
      if (message.pick !== pickNumber) return;
      const known = [...entries, pasted].filter(Boolean);
      for (const { id, kind, advice } of message.info) {
        const entry = known.find((candidate) => candidate.id === id);
        if (!entry) continue;
        entry.kind = kind;
        entry.advice = advice;
        entry.defaults = defaultsFor(entry);
      }
      showChoices();
      convertAll();
      return;
    }
    if (message.request !== request) return;
    const drawn = [];
    for (const result of message.results) {
      if (!waiting.has(result.id)) continue;
      finished.set(result.id, { ...result, command: waiting.get(result.id) });
      waiting.delete(result.id);
      drawn.push(result.id);
    }
    // The results take the places of their files.
    const known = new Map([...entries, pasted].filter(Boolean).map((entry) => [entry.id, entry]));
    for (const id of drawn) {
      const old = ui.results.querySelector(`li[data-id="${id}"]`);
      if (known.has(id) && old) old.replaceWith(draw(known.get(id)));
    }
    finish();
  }

  // A new pick, or a drop, supersedes the files shown; one that cannot be
  // read gets its own failed result.
  async function pick(fileList) {
    const files = Array.from(fileList);
    if (files.length === 0) return;
    const number = ++pickNumber;
    reading += 1;
    ui.results.setAttribute("aria-busy", "true");
    ui.status.textContent = t("reading");
    const read = await Promise.all(
      files.map(async (file) => {
        const entry = { id: nextId++, name: file.name, size: file.size, kind: null, fix: {}, unreadable: null };
        try {
          entry.bytes = new Uint8Array(await file.arrayBuffer());
        } catch (error) {
          entry.unreadable = error?.message || String(error);
        }
        return entry;
      }),
    );
    reading -= 1;
    if (number !== pickNumber) {
      // A newer pick came first: its results stand.
      if (idle()) drawAll();
      return;
    }
    entries = read;
    const readable = read.filter((entry) => !entry.unreadable);
    const handed = readable.map(({ id, bytes }) => ({ id, bytes }));
    for (const entry of readable) delete entry.bytes;
    focusAfter = true;
    if (pasted) handed.push({ id: pasted.id, bytes: encoder.encode(ui.paste.value) });
    handing += 1;
    worker.postMessage({ type: "files", pick: number, replace: true, files: handed }, handed.map((file) => file.bytes.buffer));
  }

  // The typed notes: one file of the name given, converted with the others.
  function typed(moveFocus) {
    const text = ui.paste.value;
    if (text === "") {
      pasted = null;
      convertAll();
      return;
    }
    const name = `${ui.pasteName.value === "" ? "notes" : ui.pasteName.value}.txt`;
    pasted = { id: pasted?.id ?? nextId++, name, kind: "text", fix: pasted?.fix ?? {}, pasted: true, advice: { ascii: false } };
    pasted.defaults = defaultsFor(pasted);
    if (moveFocus) focusAfter = true;
    const bytes = encoder.encode(text);
    ui.results.setAttribute("aria-busy", "true");
    handing += 1;
    worker.postMessage({ type: "files", pick: pickNumber, replace: false, files: [{ id: pasted.id, bytes }] }, [bytes.buffer]);
  }

  // One .zip of every converted result, under the names of their downloads.
  function downloadAll() {
    const files = {};
    for (const outcome of finished.values()) {
      if (!outcome.output) continue;
      let name = outcome.output.name;
      const dot = name.lastIndexOf(".");
      for (let n = 2; name in files; ++n) name = `${outcome.output.name.slice(0, dot)} (${n})${outcome.output.name.slice(dot)}`;
      files[name] = [outcome.output.bytes, { level: 0 }];
    }
    const zip = window.fflate.zipSync(files);
    const url = URL.createObjectURL(new Blob([zip], { type: "application/zip" }));
    const link = element("a");
    link.href = url;
    link.download = "mirvex.zip";
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  async function start({ module, converter }) {
    catalogues = await readCatalogues();
    // The English of the records is the program's own.
    Object.assign(catalogues.en, window.mirvex.words());
    worker = makeWorker(module, converter);
    worker.onmessage = ({ data }) => received(data);
    language = stored.get("language") ?? browserLanguage();
    if (!languages.includes(language)) language = "en";
    const model = stored.get("model");
    if (model !== null && [...ui.model.options].some((option) => option.value === model)) ui.model.value = model;
    showLanguage();
    ui.files.disabled = false;
    ui.paste.disabled = false;
    ui.status.textContent = t("ready");

    ui.files.addEventListener("change", () => pick(ui.files.files));
    for (const box of ["utf8", "lf"]) {
      ui[box].addEventListener("change", () => {
        chosen[box] = ui[box].checked;
        showChoices();
        convertAll();
      });
    }
    ui.model.addEventListener("change", () => {
      stored.set("model", ui.model.value);
      convertAll();
    });
    ui.nearest.addEventListener("change", convertAll);
    for (const field of [ui.folder, ui.variable, ui.description, ui.position])
      field.addEventListener("input", convertAll);
    let pastedNow = false;
    ui.paste.addEventListener("paste", () => {
      pastedNow = true;
    });
    ui.paste.addEventListener("input", () => {
      typed(pastedNow);
      pastedNow = false;
    });
    ui.pasteName.addEventListener("input", () => typed(false));
    ui.downloadAll.addEventListener("click", downloadAll);
    ui.language.addEventListener("change", () => {
      language = ui.language.value;
      stored.set("language", language);
      showLanguage();
      showStoredDescription();
      showCount();
      drawAll();
    });
    ui.forget.addEventListener("click", () => {
      stored.forget();
      ui.status.textContent = t("forgotten");
    });

    document.addEventListener("dragover", (event) => {
      event.preventDefault();
      ui.drop.classList.add("over");
    });
    document.addEventListener("dragleave", () => ui.drop.classList.remove("over"));
    document.addEventListener("drop", (event) => {
      event.preventDefault();
      ui.drop.classList.remove("over");
      const transfer = event.dataTransfer;
      if (!transfer) return;
      if (transfer.files.length > 0) {
        pick(transfer.files);
        return;
      }
      // Text dropped on the page lands in the text area.
      const text = transfer.getData("text/plain");
      if (text === "") return;
      ui.paste.value = text;
      typed(true);
    });
  }

  window.addEventListener("mirvex-ready", (event) => start(event.detail), { once: true });
  window.addEventListener("mirvex-failed", async () => {
    catalogues ??= await readCatalogues();
    ui.status.textContent = t("noWasm");
  });
})();
