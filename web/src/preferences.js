// What this device remembers: the model and the language, in localStorage
// under mirvex.*, and nothing else.
import { languages } from "./words.js";

const remembered = ["model", "language"];

export function recall(key) {
  try {
    return window.localStorage.getItem(`mirvex.${key}`);
  } catch {
    return null;
  }
}

export function remember(key, value) {
  try {
    window.localStorage.setItem(`mirvex.${key}`, value);
  } catch {
    // Storage refused (a private window): the choice holds for this visit.
  }
}

export function forget() {
  try {
    for (const key of remembered) window.localStorage.removeItem(`mirvex.${key}`);
  } catch {
    // Nothing was stored.
  }
}

function browserLanguage() {
  for (const tag of navigator.languages ?? [navigator.language]) {
    const primary = String(tag).toLowerCase().split("-")[0];
    if (languages.includes(primary)) return primary;
  }
  return "en";
}

// The language remembered, when it is one of the page's, else the
// browser's first that is, else English.
export function chosenLanguage() {
  const kept = recall("language");
  return languages.includes(kept) ? kept : browserLanguage();
}
