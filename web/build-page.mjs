// Builds the page: one HTML file holding its style, its one script (the
// modules of src/ with fflate's zip, joined and minified by esbuild from
// web/node_modules), the WebAssembly module, the message catalogues and the
// notices of the libraries in it (each gzip, base64), and the licences, with a Content-Security-Policy that lets only
// that script and that style run, lets the page make its worker from itself
// (a blob: URL), and forbids every connection.
// Usage: node build-page.mjs MODULE.wasm LICENSE VERSION OUTPUT.html [NAME=COPYRIGHT...]
// where each NAME=COPYRIGHT names a library built into the module and the
// file of its notices.
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync } from "node:fs";
import { gzipSync } from "node:zlib";
import { build } from "esbuild";
import { englishCatalogue } from "./catalogue.mjs";

const [modulePath, licensePath, version, outputPath, ...libraries] = process.argv.slice(2);
const here = new URL(".", import.meta.url);
const read = (name) => readFileSync(new URL(name, here), "utf8");
const escapeHtml = (text) =>
  text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
const hash = (text) => `'sha256-${createHash("sha256").update(text, "utf8").digest("base64")}'`;

const style = read("page.css");
const markup = read("page.html");
const moduleBytes = readFileSync(modulePath);
// One message catalogue a language; the English one is made here, from
// the program's words, the page's own and those of its markup.
const languages = ["en", "fr", "de", "es", "nl"];
const catalogues = Object.fromEntries(languages.map((code) => [code, JSON.parse(read(`messages/${code}.json`))]));
catalogues.en = await englishCatalogue(moduleBytes, catalogues.en, markup);
// They lie in the page as base64 of their gzip-compressed JSON, as the module does.
const packed = (bytes) => gzipSync(bytes, { level: 9 }).toString("base64");

const bundled = await build({
  entryPoints: [new URL("src/main.js", here).pathname],
  bundle: true,
  minify: true,
  format: "iife",
  target: "es2022",
  legalComments: "none",
  charset: "utf8",
  write: false,
  logLevel: "warning",
});
const script = bundled.outputFiles[0].text.trimEnd();
if (script.includes("</script")) throw new Error("the script may not hold </script");
const policy = [
  "default-src 'none'",
  `script-src ${hash(script)} 'wasm-unsafe-eval'`,
  `style-src ${hash(style)}`,
  "worker-src blob:",
  "connect-src 'none'",
  "img-src 'none'",
  "form-action 'none'",
  "base-uri 'none'",
].join("; ");

// The notices of the libraries the module is built with, by name, packed
// too: the page shows each under its name.
const notices = Object.fromEntries(
  libraries.map((pair) => {
    const [name, path] = pair.split("=");
    return [name, readFileSync(path, "utf8")];
  }),
);

const parts = {
  POLICY: escapeHtml(policy),
  VERSION: escapeHtml(version),
  STYLE: style,
  MODULE: packed(moduleBytes),
  MESSAGES: packed(Buffer.from(JSON.stringify(catalogues), "utf8")),
  SCRIPT: `<script>${script}</script>`,
  LICENSE: escapeHtml(readFileSync(licensePath, "utf8")),
  FFLATE_LICENSE: escapeHtml(read("node_modules/fflate/LICENSE")),
  NOTICES: packed(Buffer.from(JSON.stringify(notices), "utf8")),
};
const page = markup.replace(/\{\{([A-Z_]+)\}\}/g, (_, name) => {
  if (!(name in parts)) throw new Error(`page.html names no part ${name}`);
  return parts[name];
});
writeFileSync(outputPath, page);
