// The page's English catalogue, made when the page is built: the words of
// its markup (the elements marked data-text, data-html and data-placeholder,
// in the language the markup is written in), the page's own words
// (messages/en.json), and the words of the program's records as the module
// gives them (mirvex_words, a JSON object of messages, read with
// mirvex_answer), which stand over any of the same key. A module without
// that entry leaves the records' words to messages/en.json.

const decodeText = (text) =>
  text.replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&quot;/g, '"').replace(/&amp;/g, "&");

// The words of the markup, by key: the text of an element marked
// data-text, the markup inside one marked data-html, the placeholder of
// one marked data-placeholder.
export function markupWords(markup) {
  const words = {};
  const attribute = (attributes, name) => new RegExp(`\\b${name}="([^"]*)"`).exec(attributes)?.[1];
  // Such an element holds no element of its own kind.
  for (const match of markup.matchAll(/<(\w+)\b([^>]*)\bdata-(text|html)="([^"]*)"[^>]*>/g)) {
    const [opening, tag, , kind, key] = match;
    const start = match.index + opening.length;
    const inner = markup.slice(start, markup.indexOf(`</${tag}>`, start));
    words[key] = kind === "text" ? decodeText(inner) : inner;
  }
  for (const [, attributes] of markup.matchAll(/<(?:input|textarea)\b([^>]*)>/g)) {
    const key = attribute(attributes, "data-placeholder");
    if (key) words[key] = decodeText(attribute(attributes, "placeholder"));
  }
  return words;
}

// The module's own words, when it has the entry that gives them.
async function programWords(moduleBytes) {
  const module = await WebAssembly.compile(moduleBytes);
  if (!WebAssembly.Module.exports(module).some(({ name }) => name === "mirvex_words")) return {};
  const imports = {};
  for (const { module: from, name } of WebAssembly.Module.imports(module)) {
    imports[from] ??= {};
    imports[from][name] = () => 52; // ENOSYS: nothing of the system is needed
  }
  const { exports } = await WebAssembly.instantiate(module, imports);
  exports._initialize();
  const size = exports.mirvex_words() >>> 0;
  const text = new Uint8Array(exports.memory.buffer, exports.mirvex_answer() >>> 0, size);
  return JSON.parse(new TextDecoder("utf-8").decode(text));
}

export async function englishCatalogue(moduleBytes, pageWords, markup) {
  const fromMarkup = markupWords(markup);
  const clash = Object.keys(fromMarkup).filter((key) => key in pageWords);
  if (clash.length > 0) throw new Error(`messages/en.json repeats words of the markup: ${clash.join(", ")}`);
  return { ...fromMarkup, ...pageWords, ...(await programWords(moduleBytes)) };
}
