// The page around the converter: it reads the picked files, turns the
// controls into the command line that mirvex would be given, runs it, and
// shows what came back. Every rule of the conversion is the program's.
"use strict";

(() => {
  const byId = (id) => document.getElementById(id);
  const ui = {
    files: byId("files"),
    drop: byId("drop"),
    model: byId("model"),
    folder: byId("folder"),
    variable: byId("variable"),
    description: byId("description"),
    stored: byId("description-stored"),
    position: byId("position"),
    utf8: byId("utf8"),
    lf: byId("lf"),
    nearest: byId("nearest"),
    nearestControl: byId("nearest-control"),
    status: byId("status"),
    results: byId("results"),
  };
  const encoder = new TextEncoder();
  const decode = (bytes) => new TextDecoder("utf-8").decode(bytes);

  let picked = []; // {name, bytes, kind, defaults}
  const chosen = { utf8: null, lf: null }; // set once the user changes a checkbox
  let links = []; // object URLs of the current downloads
  let nearestOption = false; // the command line knows -t
  let progressLines = new Set(); // what conversions print on their way, failure or not

  function onWindows() {
    const platform = navigator.userAgentData?.platform || navigator.platform || "";
    return /^win/i.test(platform);
  }

  // The checkboxes' values for a file until the user sets them, and why.
  function defaultsFor(kind, bytes) {
    if (kind === "variable") {
      const windows = onWindows();
      return {
        utf8: true,
        lf: !windows,
        why: {
          utf8: "a text comes back from the calculator as UTF-8",
          lf: windows ? "this is Windows, where lines end in CR LF" : "this system ends lines in LF",
        },
      };
    }
    const advised = window.mirvex.textOptions(bytes);
    return {
      utf8: advised.utf8,
      lf: advised.lfLineEnds,
      why: {
        utf8: advised.utf8
          ? "the text holds UTF-8 characters beyond ASCII"
          : "the text holds no UTF-8 characters beyond ASCII",
        lf: advised.lfLineEnds
          ? "at least one of its lines ends in LF alone"
          : "none of its lines ends in LF alone",
      },
    };
  }

  function choice(file, key) {
    if (chosen[key] !== null) return { on: chosen[key], why: "your choice" };
    return { on: file.defaults[key], why: file.defaults.why[key] };
  }

  // The checkboxes show the user's choice, or the one made for the file
  // picked; files that were given different ones leave a box undecided.
  function showChoices() {
    for (const key of ["utf8", "lf"]) {
      const box = ui[key];
      const values = new Set(picked.map((file) => choice(file, key).on));
      box.indeterminate = values.size > 1;
      if (values.size === 1) box.checked = [...values][0];
    }
  }

  function showStoredDescription() {
    const typed = ui.description.value;
    ui.stored.textContent =
      typed === "" ? "" : `stored as: ${window.mirvex.description(typed, ui.utf8.checked).trimEnd()}`;
  }

  // The command line for one file, and the keys it reads.
  function commandFor(file, utf8, lf) {
    const args = [file.kind === "variable" ? "-ip" : "-ic", file.name];
    if (utf8) args.push("-u");
    if (lf) args.push("-l");
    if (file.kind === "variable") return { args, keys: undefined };
    if (ui.model.value !== "") args.push(ui.model.value);
    if (ui.folder.value !== "") args.push("-f", ui.folder.value);
    if (ui.variable.value !== "") args.push("-v", ui.variable.value);
    if (ui.position.value !== "") args.push("-p", ui.position.value);
    if (nearestOption && ui.nearest.checked) args.push("-t");
    if (ui.description.value === "") return { args, keys: undefined };
    args.push("-d");
    return { args, keys: encoder.encode(ui.description.value) };
  }

  // The text of a variable file as the calculator holds it, in UTF-8.
  function calculatorText(variable) {
    const shown = window.mirvex.run(["-ip", "v", "-u", "-l", "-o", "t"], { v: variable });
    return shown.files.t ? decode(shown.files.t) : "";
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
  function preview(label, text, places = []) {
    const pre = element("pre", "preview");
    pre.tabIndex = 0;
    pre.setAttribute("aria-label", label);
    const lines = text.split(/(\r\n|\r|\n)/); // each line, then its end
    const marked = new Map(places.map(({ line, column }) => [`${line}:${column}`, { line, column }]));
    let plain = "";
    for (let index = 0; index < lines.length; ++index) {
      if (index % 2 === 1) {
        plain += lines[index];
        continue;
      }
      const line = index / 2 + 1;
      const characters = Array.from(lines[index]);
      for (let column = 1; column <= characters.length + 1; ++column) {
        const place = marked.get(`${line}:${column}`);
        if (!place) {
          plain += characters[column - 1] ?? "";
          continue;
        }
        const mark = element("mark", "", characters[column - 1] ?? " ");
        mark.title = `line ${line}, column ${column}`;
        pre.append(plain, mark);
        plain = "";
      }
    }
    pre.append(plain);
    return pre;
  }

  // The lines of a failure's message: the last ones printed, after the
  // conversion's progress, each without its two leading blanks.
  function failureLines(stdout) {
    const lines = stdout.split("\n").filter((line) => line !== "");
    let first = lines.length;
    while (first > 0 && lines[first - 1].startsWith("  ") && !progressLines.has(lines[first - 1])) --first;
    return lines.slice(first).map((line) => line.slice(2));
  }

  function convert(file) {
    const utf8 = choice(file, "utf8");
    const lf = choice(file, "lf");
    const { args, keys } = commandFor(file, utf8.on, lf.on);
    const result = window.mirvex.run(args, { [file.name]: file.bytes }, keys);
    const item = element("li");
    const outputs = Object.keys(result.files).filter((name) => name !== file.name);
    const output = result.status === 0 ? outputs[0] : undefined;
    const heading = element("h3", "", output ? `${file.name} → ${output}` : `${file.name}: not converted`);
    item.append(heading);
    if (output) {
      const url = URL.createObjectURL(new Blob([result.files[output]], { type: "application/octet-stream" }));
      links.push(url);
      const link = element("a", "", `Download ${output}`);
      link.href = url;
      link.download = output;
      const paragraph = element("p");
      paragraph.append(link);
      item.append(paragraph);
    } else {
      item.className = "failed";
      const message = failureLines(result.stdout);
      for (const line of message.length > 0 ? message : [`status ${result.status}`])
        item.append(element("p", "failure", line));
    }
    // The same conversion on the command line.
    const quote = (arg) => (/^[\w.,:+=@%/-]+$/.test(arg) ? arg : `'${arg.replace(/'/g, "'\\''")}'`);
    const typed = keys ? `printf '%s\\n' ${quote(ui.description.value)} | ` : "";
    const command = element("p", "command");
    command.append("Command line: ", element("code", "", `${typed}mirvex ${args.map(quote).join(" ")}`));
    item.append(command);
    item.append(
      element("p", "", `UTF-8 text ${utf8.on ? "on" : "off"}: ${utf8.why}. ` +
                       `LF line ends ${lf.on ? "on" : "off"}: ${lf.why}.`));
    for (const line of result.stderr.split("\n").filter((text) => text !== ""))
      item.append(element("p", "hint", line.replace(/^mirvex: note: /, "")));

    if (output) {
      const variable = file.kind === "variable" ? file.bytes : result.files[output];
      item.append(preview(`Text of ${output}`, calculatorText(variable)));
    } else if (file.kind === "variable") {
      item.append(preview(`Text of ${file.name}`, calculatorText(file.bytes)));
    } else {
      const places = Array.from(result.stdout.matchAll(/at line (\d+), column (\d+)/g), (at) => ({
        line: Number(at[1]),
        column: Number(at[2]),
      }));
      item.append(preview(`Text of ${file.name}`, decode(file.bytes), places));
    }
    return item;
  }

  function convertAll() {
    for (const url of links) URL.revokeObjectURL(url);
    links = [];
    ui.results.replaceChildren(...picked.map(convert));
    showStoredDescription();
  }

  async function pick(fileList) {
    const files = Array.from(fileList);
    if (files.length === 0) return;
    picked = await Promise.all(
      files.map(async (file) => {
        const bytes = new Uint8Array(await file.arrayBuffer());
        const kind = window.mirvex.kind(bytes);
        return { name: file.name, bytes, kind, defaults: defaultsFor(kind, bytes) };
      }),
    );
    showChoices();
    convertAll();
    ui.status.textContent = `${picked.length} ${picked.length === 1 ? "file" : "files"} converted.`;
  }

  // The lines a conversion prints on its way, each way, as the program
  // prints them in two small runs.
  function learnProgress() {
    const text = window.mirvex.run(["-ic", "a"], { a: encoder.encode("a") });
    const back = window.mirvex.run(["-ip", "a.89t"], { "a.89t": text.files["a.89t"] });
    const lines = (run) => run.stdout.split("\n").filter((line) => line.startsWith("  "));
    return new Set([...lines(text), ...lines(back)]);
  }

  function start() {
    progressLines = learnProgress();
    nearestOption = window.mirvex.run(["-t"], {}).status !== 5;
    ui.nearestControl.hidden = !nearestOption;
    ui.files.disabled = false;
    ui.status.textContent = "Ready: pick or drop files.";

    ui.files.addEventListener("change", () => pick(ui.files.files));
    for (const box of ["utf8", "lf"]) {
      ui[box].addEventListener("change", () => {
        chosen[box] = ui[box].checked;
        showChoices();
        convertAll();
      });
    }
    for (const control of [ui.model, ui.nearest])
      control.addEventListener("change", convertAll);
    for (const field of [ui.folder, ui.variable, ui.description, ui.position])
      field.addEventListener("input", convertAll);

    document.addEventListener("dragover", (event) => {
      event.preventDefault();
      ui.drop.classList.add("over");
    });
    document.addEventListener("dragleave", () => ui.drop.classList.remove("over"));
    document.addEventListener("drop", (event) => {
      event.preventDefault();
      ui.drop.classList.remove("over");
      if (event.dataTransfer) pick(event.dataTransfer.files);
    });
  }

  if (window.mirvex) start();
  else window.addEventListener("mirvex-ready", start, { once: true });
  window.addEventListener("mirvex-failed", () => {
    ui.status.textContent = "This browser cannot run the converter (it needs WebAssembly).";
  });
})();
