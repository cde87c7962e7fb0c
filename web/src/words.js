// The page's words: one message catalogue a language, English complete
// (the build gathers it), the others translated key by key. A message's
// {fields} are filled in; a message about a number of things has a form for
// each plural category the language's rule gives (key_one, key_few...),
// the key alone being the other form.
import { unpacked } from "./packed.js";

export const languages = ["en", "fr", "de", "es", "nl"];
let catalogues = null;
let language = "en";

export async function readCatalogues(element) {
  catalogues = JSON.parse(new TextDecoder().decode(await unpacked(element)));
}

export const currentLanguage = () => language;
export function useLanguage(code) {
  language = code;
}

// The message of a catalogue for the amount given, by the language's plural rule.
function message(code, key, amount) {
  const catalogue = catalogues[code];
  if (amount !== undefined) {
    const form = catalogue[`${key}_${new Intl.PluralRules(code).select(amount)}`];
    if (form !== undefined) return form;
  }
  return catalogue[key];
}

// A message, its {fields} filled in; amount (fields.count when it is a
// number) chooses its plural form. English where a catalogue lacks it.
export function t(key, fields = {}, amount = typeof fields.count === "number" ? fields.count : undefined) {
  const text = message(language, key, amount) ?? message("en", key, amount);
  if (text === undefined) throw new Error(`no message ${key}`);
  return text.replace(/\{(\w+)\}/g, (_, name) => (name in fields ? String(fields[name]) : `{${name}}`));
}

export const has = (key) => key in catalogues.en;

export const number = (value) => new Intl.NumberFormat(language).format(value);

export function size(bytes) {
  if (bytes < 1024 * 1024) {
    const count = Math.ceil(bytes / 1024);
    return t("kilobytes", { count: number(count) }, count);
  }
  const count = bytes / 1048576;
  return t("megabytes", { count: new Intl.NumberFormat(language, { maximumFractionDigits: 1 }).format(count) }, count);
}

// The page's own words, in the language chosen; the title too.
export function showLanguage(document) {
  document.documentElement.lang = language;
  for (const node of document.querySelectorAll("[data-text]")) node.textContent = t(node.dataset.text);
  for (const node of document.querySelectorAll("[data-html]")) node.innerHTML = t(node.dataset.html);
  for (const node of document.querySelectorAll("[data-placeholder]")) node.placeholder = t(node.dataset.placeholder);
}
