// Builds the page: one HTML file holding its style, its scripts (fflate's
// zip among them, from web/node_modules), the WebAssembly module (gzip,
// base64) and the licences, with a Content-Security-Policy that lets only
// those scripts and that style run, lets the page make its worker from
// itself (a blob: URL), and forbids every connection.
// Usage: node build-page.mjs MODULE.wasm LICENSE VERSION OUTPUT.html
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync } from "node:fs";
import { gzipSync } from "node:zlib";

const [modulePath, licensePath, version, outputPath] = process.argv.slice(2);
const here = new URL(".", import.meta.url);
const read = (name) => readFileSync(new URL(name, here), "utf8");
const escapeHtml = (text) =>
  text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
const hash = (text) => `'sha256-${createHash("sha256").update(text, "utf8").digest("base64")}'`;

const style = read("page.css");
const fflate = (name) => new URL(`node_modules/fflate/${name}`, here);
// One message catalogue a language; the English one is completed from the
// page's own markup.
const languages = ["en", "fr", "de", "es", "nl"];
const catalogues = Object.fromEntries(languages.map((code) => [code, JSON.parse(read(`messages/${code}.json`))]));
// They lie in the page as base64 of their gzip-compressed JSON, as the module does.
const packed = (bytes) => gzipSync(bytes, { level: 9 }).toString("base64");
// The page's own scripts go in without their comment lines and indentation
// (none of them has a line inside a string).
const compact = (script) =>
  script
    .split("\n")
    .map((line) => line.trim())
    .filter((line) => line !== "" && !line.startsWith("//"))
    .join("\n");
const scripts = [
  readFileSync(fflate("umd/index.js"), "utf8"),
  compact(read("runtime.js")),
  compact(read("page.js")),
];
const policy = [
  "default-src 'none'",
  `script-src ${scripts.map(hash).join(" ")} 'wasm-unsafe-eval'`,
  `style-src ${hash(style)}`,
  "worker-src blob:",
  "connect-src 'none'",
  "img-src 'none'",
  "form-action 'none'",
  "base-uri 'none'",
].join("; ");
const module = packed(readFileSync(modulePath));

const parts = {
  POLICY: escapeHtml(policy),
  VERSION: escapeHtml(version),
  STYLE: style,
  MODULE: module,
  MESSAGES: packed(Buffer.from(JSON.stringify(catalogues), "utf8")),
  SCRIPTS: scripts.map((script) => `<script>${script}</script>`).join("\n"),
  LICENSE: escapeHtml(readFileSync(licensePath, "utf8")),
  FFLATE_LICENSE: escapeHtml(readFileSync(fflate("LICENSE"), "utf8")),
};
const page = read("page.html").replace(/\{\{([A-Z_]+)\}\}/g, (_, name) => {
  if (!(name in parts)) throw new Error(`page.html names no part ${name}`);
  return parts[name];
});
for (const script of scripts)
  if (script.includes("</script")) throw new Error("a script may not hold </script");
writeFileSync(outputPath, page);
