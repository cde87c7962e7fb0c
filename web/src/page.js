// The page around the converter: its controls turned into the command line
// that mirvex would be given, the files picked or dropped and the notes
// typed, each change converting them again.
import { downloadAll, downloadGroup } from "./batch.js";
import { startWorker } from "./client.js";
import { showChoices } from "./command.js";
import { controls } from "./dom.js";
import { chosenLanguage, forget, recall, remember } from "./preferences.js";
import { convertAll, drawAll, pick, received, say, showCount, showStoredDescription, typed } from "./session.js";
import { state } from "./state.js";
import { showLanguage, t, useLanguage } from "./words.js";

function choose(language) {
  useLanguage(language);
  state.ui.language.value = language;
  showLanguage(document);
}

export function start(module, source) {
  const ui = (state.ui = controls());
  state.worker = startWorker(module, source, received);
  choose(chosenLanguage());
  const model = recall("model");
  if (model !== null && [...ui.model.options].some((option) => option.value === model)) ui.model.value = model;
  ui.files.disabled = false;
  ui.paste.disabled = false;
  say(t("ready"));

  ui.files.addEventListener("change", () => pick(ui.files.files));
  for (const box of ["utf8", "lf"]) {
    ui[box].addEventListener("change", () => {
      state.chosen[box] = ui[box].checked;
      showChoices();
      convertAll();
    });
  }
  ui.model.addEventListener("change", () => {
    remember("model", ui.model.value);
    convertAll();
  });
  ui.nearest.addEventListener("change", convertAll);
  for (const field of [ui.folder, ui.variable, ui.description, ui.position]) field.addEventListener("input", convertAll);
  let pastedNow = false;
  ui.paste.addEventListener("paste", () => {
    pastedNow = true;
  });
  ui.paste.addEventListener("input", () => {
    typed(pastedNow);
    pastedNow = false;
  });
  ui.pasteName.addEventListener("input", () => typed(false));
  ui.downloadAll.addEventListener("click", () => downloadAll(state.finished.values()));
  ui.downloadGroup.addEventListener("click", downloadGroup);
  ui.language.addEventListener("change", () => {
    remember("language", ui.language.value);
    choose(ui.language.value);
    showStoredDescription();
    showCount();
    drawAll();
  });
  ui.forget.addEventListener("click", () => {
    forget();
    say(t("forgotten"));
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

// Where the module cannot be compiled, the status line says so.
export function failed() {
  state.ui = controls();
  choose(chosenLanguage());
  say(t("noWasm"));
}
