// Builds the page: one HTML file holding its style, its scripts, the
// WebAssembly module (gzip, base64) and the licence, with a
// Content-Security-Policy that lets only those scripts and that style run
// and forbids every connection.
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
const scripts = [read("runtime.js"), read("page.js")];
const policy = [
  "default-src 'none'",
  `script-src ${scripts.map(hash).join(" ")} 'wasm-unsafe-eval'`,
  `style-src ${hash(style)}`,
  "connect-src 'none'",
  "img-src 'none'",
  "form-action 'none'",
  "base-uri 'none'",
].join("; ");
const module = gzipSync(readFileSync(modulePath), { level: 9 }).toString("base64");

const parts = {
  POLICY: escapeHtml(policy),
  VERSION: escapeHtml(version),
  STYLE: style,
  MODULE: module,
  SCRIPTS: scripts.map((script) => `<script>${script}</script>`).join("\n"),
  LICENSE: escapeHtml(readFileSync(licensePath, "utf8")),
};
const page = read("page.html").replace(/\{\{([A-Z]+)\}\}/g, (_, name) => {
  if (!(name in parts)) throw new Error(`page.html names no part ${name}`);
  return parts[name];
});
for (const script of scripts)
  if (script.includes("</script")) throw new Error("a script may not hold </script");
writeFileSync(outputPath, page);
