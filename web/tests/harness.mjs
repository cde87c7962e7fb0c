// What the page's tests share: headless Chromium opened on the built page,
// runs through window.mirvex.run, and runs of the native program in a
// directory of its own that holds exactly the same files.
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { delimiter, join } from "node:path";
import { pathToFileURL } from "node:url";
import assert from "node:assert/strict";
import { chromium } from "playwright-core";

export const pagePath = process.env.MIRVEX_PAGE;
export const nativeBinary = process.env.MIRVEX_BINARY;
if (!pagePath || !nativeBinary) throw new Error("MIRVEX_PAGE and MIRVEX_BINARY must name the page and mirvex");
export const pageUrl = pathToFileURL(pagePath).href;

export const utf8 = (text) => new TextEncoder().encode(text);
export const decode = (bytes) => new TextDecoder("utf-8").decode(bytes);

// Debian's chromium-headless-shell, from $MIRVEX_CHROMIUM or the PATH.
function chromiumPath() {
  if (process.env.MIRVEX_CHROMIUM) return process.env.MIRVEX_CHROMIUM;
  for (const directory of (process.env.PATH ?? "").split(delimiter)) {
    const candidate = join(directory, "chromium-headless-shell");
    if (directory !== "" && existsSync(candidate)) return candidate;
  }
  throw new Error("chromium-headless-shell is not on the PATH: run scripts/setup");
}

export async function launch() {
  const args = [];
  // Chromium's sandbox needs user namespaces that root on CI may not have.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return chromium.launch({ executablePath: chromiumPath(), args });
}

// Ready once the converter is compiled and the page has started with it.
export async function ready(page) {
  await page.waitForFunction(() => window.mirvex !== undefined && !document.getElementById("files").disabled);
}

// A page with the converter ready, and what it logged as errors.
export async function openPage(browser, url = pageUrl, options = {}) {
  // The browser asks for English unless a test says otherwise.
  const context = await browser.newContext({ acceptDownloads: true, locale: "en-US", ...options.context });
  // No wait has a bound of time: a slow machine only makes the tests slower.
  context.setDefaultTimeout(0);
  const page = await context.newPage();
  const errors = [];
  const requests = [];
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(message.text());
  });
  page.on("pageerror", (error) => errors.push(String(error)));
  page.on("request", (request) => requests.push(request.url()));
  if (options.init) await page.addInitScript(options.init);
  // A page that throws before it is ready never will be.
  const thrown = new Promise((_, reject) => page.once("pageerror", reject));
  await page.goto(url);
  await Promise.race([ready(page), thrown]);
  return { page, context, errors, requests };
}

const toBase64 = (bytes) => Buffer.from(bytes).toString("base64");
const fromBase64 = (text) => new Uint8Array(Buffer.from(text, "base64"));

// One run through the page's mirvex.run (or mirvex.convert, with the
// run's records); files and keys are Uint8Arrays.
export async function runInPage(page, args, files, keys, how = "run") {
  const encoded = Object.fromEntries(Object.entries(files).map(([name, data]) => [name, toBase64(data)]));
  const result = await page.evaluate(
    ([args, files, keys, how]) => {
      const bytes = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
      const given = Object.fromEntries(Object.entries(files).map(([name, data]) => [name, bytes(data)]));
      const run = window.mirvex[how](args, given, keys === null ? undefined : bytes(keys));
      const text = (data) => btoa(Array.from(data, (byte) => String.fromCharCode(byte)).join(""));
      const output = run.output && { name: run.output.name, bytes: text(run.output.bytes) };
      const group = run.group && { ...run.group, texts: run.group.texts.map((one) => ({ ...one, bytes: one.bytes && text(one.bytes) })) };
      return { ...run, files: Object.fromEntries(Object.entries(run.files).map(([n, d]) => [n, text(d)])), ...(how === "convert" ? { output, group } : {}) };
    },
    [args, encoded, keys === undefined ? null : toBase64(keys), how],
  );
  result.files = Object.fromEntries(Object.entries(result.files).map(([name, data]) => [name, fromBase64(data)]));
  if (result.output) result.output.bytes = fromBase64(result.output.bytes);
  for (const text of result.group?.texts ?? []) text.bytes = text.bytes && fromBase64(text.bytes);
  return result;
}

// The same run of the native program, in an empty directory given exactly
// those files, with the keys piped on standard input.
export function runNative(args, files, keys) {
  const directory = mkdtempSync(join(tmpdir(), "mirvex-web-"));
  try {
    for (const [name, data] of Object.entries(files)) writeFileSync(join(directory, name), data);
    const run = spawnSync(nativeBinary, args, { cwd: directory, input: keys ?? new Uint8Array(0) });
    // Keys the program did not read may find the pipe closed: so they would in a shell.
    if (run.error && !(run.error.code === "EPIPE" && run.status !== null)) throw run.error;
    const after = {};
    for (const name of readdirSync(directory).sort())
      after[name] = new Uint8Array(readFileSync(join(directory, name)));
    return { status: run.status, stdout: decode(run.stdout), stderr: decode(run.stderr), files: after };
  } finally {
    rmSync(directory, { recursive: true, force: true });
  }
}

// Files as hex, so that a difference shows where it lies.
export const comparable = (result) => ({
  ...result,
  files: Object.fromEntries(
    Object.entries(result.files)
      .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
      .map(([name, data]) => [name, Buffer.from(data).toString("hex")]),
  ),
});

// Waits, as a user does, until the results of the last change are all
// drawn: the list is busy while files are read and converted.
export async function settled(page) {
  await page.waitForFunction(() => document.getElementById("results").getAttribute("aria-busy") === "false");
}

// Files picked as a person picks them, once their results are drawn.
export async function pick(page, files) {
  await page.locator("#files").setInputFiles(
    Object.entries(files).map(([name, data]) => ({ name, mimeType: "application/octet-stream", buffer: Buffer.from(data) })),
  );
  await settled(page);
}

// The page's worker, once it is there.
export async function pageWorker(page) {
  return page.workers()[0] ?? page.waitForEvent("worker");
}

// The page's requests but those of its own worker (a blob: URL).
export const outside = (requests) => requests.filter((url) => !url.startsWith("blob:"));

// The bytes behind the download link of the result at index (or behind
// the control given).
export async function download(page, index = 0) {
  await settled(page);
  const link = typeof index === "number" ? page.getByRole("listitem").nth(index).getByRole("link") : index;
  const [event] = await Promise.all([page.waitForEvent("download"), link.click()]);
  const stream = await event.createReadStream();
  const chunks = [];
  for await (const chunk of stream) chunks.push(chunk);
  return { name: event.suggestedFilename(), bytes: new Uint8Array(Buffer.concat(chunks)) };
}

export function nativeOutput(args, files, output, keys) {
  const run = runNative(args, files, keys);
  assert.equal(run.status, 0, run.stdout);
  return run.files[output];
}

// A group file, as link software writes one, of the variables of
// single-variable files (each as mirvex -ic writes it, its type given or
// its own): the first one's signature and description, zeros for the
// default folder, a folder entry before each run of them in one folder, the
// table, the file's size, A5 5A, and each one's bytes after its header.
export function groupOf(variables) {
  const folderOf = (file) => Buffer.from(file.subarray(10, 18)).toString("latin1");
  const entries = [];
  for (const [index, { bytes, type }] of variables.entries()) {
    if (index === 0 || folderOf(bytes) !== folderOf(variables[index - 1].bytes))
      entries.push({ folder: true, name: bytes.subarray(10, 18), count: 0 });
    entries.findLast((entry) => entry.folder).count += 1;
    entries.push({ name: bytes.subarray(64, 72), type: type ?? bytes[72], data: bytes.subarray(82) });
  }
  const tableEnd = 60 + 16 * entries.length;
  const size = tableEnd + 6 + entries.reduce((sum, entry) => sum + (entry.data?.length ?? 0), 0);
  const group = new Uint8Array(size);
  const view = new DataView(group.buffer);
  group.set(variables[0].bytes.subarray(0, 10));
  group.set(variables[0].bytes.subarray(18, 58), 18);
  view.setUint16(58, entries.length, true);
  let offset = tableEnd + 6;
  for (const [index, entry] of entries.entries()) {
    const at = 60 + 16 * index;
    view.setUint32(at, offset, true);
    group.set(entry.name, at + 4);
    group[at + 12] = entry.folder ? 0x1f : entry.type;
    view.setUint16(at + 14, entry.count, true);
    if (entry.data) {
      group.set(entry.data, offset);
      offset += entry.data.length;
    }
  }
  view.setUint32(tableEnd, size, true);
  group.set([0xa5, 0x5a], tableEnd + 4);
  return group;
}

// The words of a command line as a POSIX shell splits them (blanks, and
// single quotes with '\'' inside).
function words(command) {
  const found = [];
  let word = null;
  for (let i = 0; i < command.length; ++i) {
    const c = command[i];
    if (c === " ") {
      if (word !== null) found.push(word);
      word = null;
    } else if (c === "'") {
      const end = command.indexOf("'", i + 1);
      word = (word ?? "") + command.slice(i + 1, end);
      i = end;
    } else if (c === "\\") {
      word = (word ?? "") + command[++i];
    } else {
      word = (word ?? "") + c;
    }
  }
  if (word !== null) found.push(word);
  return found;
}

// The arguments of a command line the page shows: "mirvex ..." alone.
export function argsOf(command) {
  const all = words(command);
  assert.equal(all[0], "mirvex", command);
  return all.slice(1);
}
