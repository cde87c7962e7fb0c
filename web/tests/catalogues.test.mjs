// The page's message catalogues as the built page carries them: the
// French, German, Spanish and Dutch ones hold every message of the English
// one, key by key, each with the same placeholders, and the plural forms
// their language's rule has.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { gunzipSync } from "node:zlib";
import { describe, it } from "node:test";
import { pagePath } from "./harness.mjs";

const html = readFileSync(pagePath, "utf8");
const packed = /<script type="application\/octet-stream" id="mirvex-messages">([^<]*)<\/script>/.exec(html)[1];
const catalogues = JSON.parse(gunzipSync(Buffer.from(packed.trim(), "base64")).toString("utf8"));
const translated = ["fr", "de", "es", "nl"];

const placeholders = (text) => [...new Set(Array.from(text.matchAll(/\{(\w+)\}/g), (match) => match[1]))].sort();
// A key's plural form, as key_category, and its key.
const categories = ["zero", "one", "two", "few", "many", "other"];
function pluralOf(key) {
  const cut = key.lastIndexOf("_");
  return cut > 0 && categories.includes(key.slice(cut + 1)) ? { base: key.slice(0, cut), category: key.slice(cut + 1) } : null;
}
const ruleOf = (code) => new Intl.PluralRules(code).resolvedOptions().pluralCategories;

// What is wrong with a catalogue against the English one, a line each.
function faults(code, catalogue, english) {
  const found = [];
  // English's plural forms are asked of a language by its own rule, below.
  for (const key of Object.keys(english)) if (!pluralOf(key) && !(key in catalogue)) found.push(`${key}: missing`);
  for (const [key, text] of Object.entries(catalogue)) {
    const plural = pluralOf(key);
    const base = plural ? plural.base : key;
    if (!(base in english)) {
      found.push(`${key}: not an English message`);
      continue;
    }
    if (plural && !ruleOf(code).includes(plural.category)) found.push(`${key}: ${code} has no plural form "${plural.category}"`);
    // A plural form may name its number in words ("the character"): it
    // holds the English message's placeholders, {count} perhaps aside.
    const expected = placeholders(english[base]).filter((name) => !plural || name !== "count");
    const given = placeholders(text).filter((name) => !plural || name !== "count");
    if (given.join() !== expected.join()) found.push(`${key}: {${given.join("} {")}} where English has {${expected.join("} {")}}`);
  }
  // Every message English counts in forms has each form of the language's rule.
  const counted = new Set(Object.keys(english).filter((key) => pluralOf(key)).map((key) => pluralOf(key).base));
  for (const base of counted) {
    for (const category of ruleOf(code).filter((name) => name !== "other" && name !== "many")) {
      if (!(`${base}_${category}` in catalogue)) found.push(`${base}_${category}: missing, ${code} counts "${category}" apart`);
    }
  }
  return found;
}

describe("the catalogues", () => {
  it("hold every English message in every language, with the same placeholders and their plural forms", () => {
    const english = catalogues.en;
    assert.ok(Object.keys(english).length > 100, "the English catalogue is complete");
    for (const code of translated) assert.deepEqual(faults(code, catalogues[code], english), [], code);
  });

  it("find a missing key, a placeholder renamed, a plural form missing or foreign, and an unknown key", () => {
    const english = { status: "{converted}, {failed}", converted: "{count} converted", converted_one: "{count} converted", title: "Mirvex" };
    const good = { status: "{converted}, {failed}", converted: "{count} convertidos", converted_one: "{count} convertido", title: "Mirvex" };
    assert.deepEqual(faults("es", good, english), []);
    const cases = [
      [{ ...good, title: undefined }, "title: missing"],
      [{ ...good, status: "{convertidos}, {failed}" }, "status: {convertidos} {failed} where English has {converted} {failed}"],
      [{ ...good, converted_one: undefined }, 'converted_one: missing, es counts "one" apart'],
      [{ ...good, converted_two: "{count}" }, 'converted_two: es has no plural form "two"'],
      [{ ...good, extra: "x" }, "extra: not an English message"],
    ];
    for (const [catalogue, fault] of cases) {
      const shown = Object.fromEntries(Object.entries(catalogue).filter(([, text]) => text !== undefined));
      assert.ok(faults("es", shown, english).includes(fault), `${fault}: ${faults("es", shown, english)}`);
    }
  });
});
