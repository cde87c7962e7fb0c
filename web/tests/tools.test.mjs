// The page as a student's tool: typed and pasted notes, the one-click
// fixes, a batch in one zip, big and unreadable files, newer picks, what
// is remembered, focus, the narrow screen, the languages and axe-core.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import AxeBuilder from "@axe-core/playwright";
import { unzipSync } from "fflate";
import { argsOf, decode, download, launch, nativeOutput, openPage, pageWorker, pick, ready, runInPage, runNative, settled, utf8 } from "./harness.mjs";

const plain = utf8("Line one\r\nLine two\r\n"); // ASCII with CR LF
const notes = utf8("Shopping: café, crème brûlée\nπ ≤ 3.15\n"); // UTF-8 with LF
const quote = utf8("First line\nIt\u2019s late \u2014 go\n"); // two characters the calculator lacks
const languages = ["en", "fr", "de", "es", "nl"];

async function axe(page) {
  const results = await new AxeBuilder({ page }).analyze();
  return results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(" ")}`);
}

async function chooseLanguage(page, code) {
  await page.locator("#language").selectOption(code);
  await settled(page);
}

const focused = (page) => page.evaluate(() => document.activeElement?.id);

describe("the page as a tool", () => {
  let browser;
  let directory;
  before(async () => {
    browser = await launch();
    directory = mkdtempSync(join(tmpdir(), "mirvex-web-tools-"));
  });
  after(async () => {
    await browser?.close();
    rmSync(directory, { recursive: true, force: true });
  });

  it("converts typed notes like a file of the name given, always -u -l, and counts them", async () => {
    const { page, errors } = await openPage(browser);
    const text = "Maths: π ≤ 3.15\nline two";
    await page.getByLabel("Or type or paste your notes").fill(text);
    await settled(page);
    let got = await download(page);
    assert.equal(got.name, "notes.89t");
    assert.deepEqual(got.bytes, nativeOutput(["-ic", "notes.txt", "-u", "-l"], { "notes.txt": utf8(text) }, "notes.89t"));
    // The count is the program's: the length a cursor position may reach.
    const native = runNative(["-ic", "n.txt", "-u", "-l", "-p", "65510"], { "n.txt": utf8(text) });
    const length = Number(/length of the text: *(\d+)/.exec(native.stdout)[1]);
    assert.equal(await page.locator("#paste-count").textContent(), `${length} of 65,509 calculator characters`);
    await page.getByLabel("File name").fill("physics");
    got = await download(page);
    assert.equal(got.name, "physics.89t");
    assert.deepEqual(got.bytes, nativeOutput(["-ic", "physics.txt", "-u", "-l"], { "physics.txt": utf8(text) }, "physics.89t"));
    // Even with the boxes off, typed text is UTF-8 with LF line ends.
    await page.getByLabel("UTF-8 text").uncheck();
    await page.getByLabel("LF line ends").uncheck();
    assert.equal((await download(page)).bytes.length, got.bytes.length);
    assert.match(await page.locator(".command code").textContent(), /^mirvex -ic physics\.txt -u -l$/);
    assert.deepEqual(errors, []);
  });

  it("lands text dropped on the page in the text area, and moves focus to the results", async () => {
    const { page } = await openPage(browser);
    await page.evaluate(() => {
      const transfer = new DataTransfer();
      transfer.setData("text/plain", "dropped words\nsecond line");
      document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    });
    await settled(page);
    assert.equal(await page.getByLabel("Or type or paste your notes").inputValue(), "dropped words\nsecond line");
    assert.equal(await focused(page), "results-heading");
    const got = await download(page);
    const expected = nativeOutput(["-ic", "notes.txt", "-u", "-l"], { "notes.txt": utf8("dropped words\nsecond line") }, "notes.89t");
    assert.deepEqual(got.bytes, expected);
  });

  it("moves focus to the results after a pick, and keeps it in a field while typing", async () => {
    const { page } = await openPage(browser);
    await pick(page, { "plain.txt": plain });
    assert.equal(await focused(page), "results-heading");
    await page.getByLabel("Folder").focus();
    await page.keyboard.type("work");
    await settled(page);
    assert.equal(await focused(page), "folder");
    assert.equal(await page.getByLabel("Folder").inputValue(), "work");
    await page.getByLabel("Or type or paste your notes").focus();
    await page.keyboard.type("abc");
    await settled(page);
    assert.equal(await focused(page), "paste");
  });

  it("offers each fix as the command line it runs, and gives that command's bytes", async () => {
    const longName = `${"Physics_Unit_4_Waves_and_Optics_Revision_notes_for_the_test_Copy_2_and_more"}.txt`;
    assert.ok(longName.length > 78);
    const cases = [
      { file: "quote.txt", bytes: quote, button: "Replace the 2 characters by their nearest", flag: "-t" },
      { file: "my notes.txt", bytes: plain, button: "Use the name mynotes", flag: "mynotes" },
      { file: "2024note.txt", bytes: plain, button: "Use the name n2024not", flag: "n2024not" },
      { file: longName, bytes: plain, button: `Convert it as ${longName.slice(0, 74)}.txt`, output: "Physics_.89t" },
    ];
    const { page, errors } = await openPage(browser);
    for (const c of cases) {
      await pick(page, { [c.file]: c.bytes });
      const fix = page.locator(".fix").filter({ has: page.getByRole("button", { name: c.button, exact: true }) });
      assert.equal(await fix.count(), 1, `${c.file}: ${await page.locator("#results").textContent()}`);
      const command = await fix.locator("code").textContent();
      if (c.flag) assert.ok(argsOf(command).includes(c.flag), command);
      await fix.getByRole("button").click();
      await settled(page);
      // The result now shows the command it ran, and its download is that command's output.
      assert.equal(await page.locator(".command code").textContent(), command);
      const args = argsOf(command);
      const run = runNative(args, { [args[1]]: c.bytes });
      assert.equal(run.status, 0, run.stdout);
      const got = await download(page);
      if (c.output) assert.equal(got.name, c.output);
      assert.deepEqual(got.bytes, run.files[got.name], command);
    }
    // A name refused outright, typed or derived.
    for (const [file, typed, button] of [["plain.txt", "toolongname", "Use the name toolongn"], [".txt", "", "Use the name notes"]]) {
      await page.getByLabel("Variable").fill(typed);
      await pick(page, { [file]: plain });
      assert.equal(await page.locator(".failure").textContent(), "Bad variable name");
      await page.getByRole("button", { name: button, exact: true }).click();
      await settled(page);
      const command = await page.locator(".command code").textContent();
      const args = argsOf(command);
      const got = await download(page);
      assert.deepEqual(got.bytes, runNative(args, { [file]: plain }).files[got.name], command);
    }
    assert.deepEqual(errors, []);
  });

  it("offers exactly the fixes of the run's outcome, and each click gives the bytes of the command line it shows", async () => {
    const ansi = (text) => new Uint8Array([...text].map((c) => ({ "\u201c": 0x93, "\u201d": 0x94, "\u20ac": 0x80 })[c] ?? c.charCodeAt(0)));
    const png = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52, 0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0]);
    const texts = [
      { file: "stray.txt", bytes: new Uint8Array([...utf8("caf\u00e9 r\u00e9sum\u00e9 na\u00efve "), 0xff, 0x0a]), count: 0 },
      { file: "short.txt", bytes: ansi("Caf\u00e9 \u201cquoted\u201d 5\u20ac\r\n"), count: 1 },
      { file: "long.txt", bytes: ansi("\u00c9l\u00e8ve \u00e0 \u00e7a \u00f4t\u00e9 \u201cx\u201d \u20ac\r\n".repeat(4)), count: 1 },
      { file: "\u201cquotes\u201d.txt", bytes: plain, count: 1 },
      { file: "\u2014 notes.txt", bytes: plain, count: 1 },
      { file: "\u{1F600} fun.txt", bytes: plain, count: 1 },
      { file: "my notes.txt", bytes: plain, count: 1 },
      { file: "mixed.txt", bytes: utf8("one\r\ntwo\nthree\r\n"), count: 0 },
      { file: "picture.txt", bytes: png, count: 0 },
      { file: "undefined.txt", bytes: new Uint8Array([...new Array(10).fill(0x80), 0x81, 0x0d, 0x0a]), count: 0 },
    ];
    const { page, errors } = await openPage(browser);
    const buttons = page.locator(".fix button");
    for (const { file, bytes, count } of texts) {
      await pick(page, { [file]: bytes });
      const args = argsOf(await page.locator(".command code").textContent());
      const { fixes } = await runInPage(page, args, { [file]: bytes }, undefined, "convert");
      const shown = await page.locator(".fix code").allTextContents();
      assert.deepEqual(shown, fixes.map((fix) => fix.command), file);
      assert.equal(fixes.length, count, `${file}: ${shown}`);
      for (const [index, fix] of fixes.entries()) {
        if (index > 0) await pick(page, { [file]: bytes });
        await buttons.nth(index).click();
        await settled(page);
        const command = await page.locator(".command code").textContent();
        assert.equal(command, fix.command, file);
        const got = await download(page);
        assert.deepEqual(got.bytes, runNative(fix.args, { [fix.args[1]]: bytes }).files[got.name], command);
      }
    }
    // What -t replaces is listed beside its button.
    await pick(page, { "short.txt": texts[1].bytes });
    assert.equal(await page.locator(".fix .changes").textContent(), "\u201c \u2192 \", \u201d \u2192 \", and \u20ac \u2192 EUR");
    assert.deepEqual(errors, []);
  });

  it("keeps every fix taken when another is taken and when a control changes", async () => {
    const text = new Uint8Array([0x49, 0x74, 0x93, 0x73, 0x94, 0x20, 0xe9, 0x0d, 0x0a]); // It“s” é, Windows-1252
    const { page, errors } = await openPage(browser);
    // Each button is there before it is clicked: no wait for one that never comes.
    const take = async (name) => {
      const button = page.getByRole("button", { name, exact: true });
      assert.equal(await button.count(), 1, await page.locator("#results").textContent());
      await button.click();
      await settled(page);
    };
    await pick(page, { "my notes.txt": text });
    await take("Replace the 2 characters by their nearest");
    await take("Use the name mynotes");
    assert.equal(await page.locator(".command code").textContent(), "mirvex -ic 'my notes.txt' -w -t -v mynotes");
    await page.getByLabel("Folder").fill("work");
    await settled(page);
    const command = await page.locator(".command code").textContent();
    assert.equal(command, "mirvex -ic 'my notes.txt' -w -f work -t -v mynotes");
    const got = await download(page);
    assert.equal(got.name, "mynotes.89t");
    assert.deepEqual(got.bytes, runNative(argsOf(command), { "my notes.txt": text }).files[got.name]);
    assert.deepEqual(errors, []);
  });

  it("quotes each command line as the program quotes it for a shell, and says which argument cannot be typed", async () => {
    const { page, errors } = await openPage(browser);
    const command = () => page.locator(".command").textContent();
    // zsh expands a word that begins with =; a quote is written out.
    await pick(page, { "=ls.txt": plain });
    assert.equal(await command(), "Command line: mirvex -ic '=ls.txt'");
    await page.getByLabel("Description", { exact: true }).fill("it's");
    await settled(page);
    assert.equal(await command(), "Command line: printf '%s\\n' 'it'\\''s' | mirvex -ic '=ls.txt' -d");
    // A tab cannot be typed: no command is shown, and the download is the program's all the same.
    await page.getByLabel("Description", { exact: true }).fill("a\tb");
    await settled(page);
    assert.equal(await page.locator(".command code").count(), 0);
    assert.equal(
      await command(),
      "Command line: the argument 'a?b' holds a control character, which cannot be typed: no command is suggested",
    );
    const got = await download(page);
    assert.deepEqual(got.bytes, nativeOutput(["-ic", "=ls.txt", "-d"], { "=ls.txt": plain }, "=ls.89t", utf8("a\tb")));
    assert.deepEqual(errors, []);
  });

  it("reads names typed beyond ASCII as UTF-8, and shows a description as it is stored", async () => {
    const { page } = await openPage(browser);
    await pick(page, { "plain.txt": plain });
    await page.getByLabel("Description", { exact: true }).fill("Café");
    await page.getByLabel("Variable").fill("résumé");
    await settled(page);
    assert.equal(await page.locator("#description-stored").textContent(), "stored as: Café");
    const command = await page.locator(".command code").textContent();
    assert.equal(command, "printf '%s\\n' 'Café' | mirvex -ic plain.txt -u -v 'résumé' -d");
    assert.match(await page.getByRole("listitem").textContent(), /UTF-8 text on: the text is ASCII, and the names typed/);
    const got = await download(page);
    assert.equal(got.name, "résumé.89t");
    const args = ["-ic", "plain.txt", "-u", "-v", "résumé", "-d"];
    assert.deepEqual(got.bytes, nativeOutput(args, { "plain.txt": plain }, "résumé.89t", utf8("Café")));
    // A UTF-8 text reads them so as well.
    await pick(page, { "notes.txt": notes });
    assert.equal(await page.locator("#description-stored").textContent(), "stored as: Café");
  });

  it("converts Windows texts as the core's advice reads them, and says which it assumed", async () => {
    const utf16 = new Uint8Array([0xff, 0xfe, ...Array.from("Caf\u00e9 \u2264 3\r\n", (c) => [c.charCodeAt(0) & 0xff, c.charCodeAt(0) >> 8]).flat()]);
    const cp1252 = new Uint8Array([0x43, 0x61, 0x66, 0xe9, 0x20, 0xb1, 0x31, 0x0d, 0x0a]); // Café ±1
    const { page } = await openPage(browser);
    for (const [file, bytes, flag, why] of [
      ["unicode.txt", utf16, "-u", "UTF-8 text on: the text is UTF-16 with a byte-order mark"],
      ["ansi.txt", cp1252, "-w", "Windows-1252 text \\(-w\\): the text holds bytes of Windows-1252"],
    ]) {
      await pick(page, { [file]: bytes });
      const command = await page.locator(".command code").textContent();
      assert.equal(command, `mirvex -ic ${file} ${flag}`);
      assert.match(await page.getByRole("listitem").textContent(), new RegExp(why));
      const got = await download(page);
      assert.deepEqual(got.bytes, nativeOutput([`-ic`, file, flag], { [file]: bytes }, got.name));
      assert.match(await page.locator("pre.preview").textContent(), /^Café/);
    }
    // Under -w typed names are UTF-8 too: no -u beside it.
    await page.getByLabel("Variable").fill("caf\u00e9");
    await settled(page);
    assert.equal(await page.locator(".command code").textContent(), "mirvex -ic ansi.txt -w -v 'caf\u00e9'");
    const got = await download(page);
    assert.deepEqual(got.bytes, nativeOutput(["-ic", "ansi.txt", "-w", "-v", "caf\u00e9"], { "ansi.txt": cp1252 }, got.name));
    // A failure's place is marked in the text as Windows-1252 reads it.
    await page.getByLabel("Variable").fill("");
    await pick(page, { "ansi.txt": new Uint8Array([0x43, 0x61, 0x66, 0xe9, 0x20, 0x93, 0x71, 0x94, 0x0d, 0x0a]) });
    assert.deepEqual(await page.locator("mark").allTextContents(), ["\u201c", "\u201d"]);
  });

  it("marks a failure's place in a text whose lines end in a lone CR", async () => {
    const { page } = await openPage(browser);
    await pick(page, { "cr.txt": utf8("First line\rIt\u2019s late\r") });
    assert.equal(
      await page.locator(".failure").textContent(),
      "character U+2019 at line 2, column 3 has no calculator equivalent",
    );
    assert.equal(await page.locator("mark").count(), 1);
    assert.equal(await page.locator("mark").textContent(), "\u2019");
    assert.equal(await page.locator("mark").getAttribute("title"), "line 2, column 3");
  });

  it("gives every converted result in one zip, and counts a mixed batch", async () => {
    const variable = nativeOutput(["-ic", "v.txt", "-u", "-l", "-9"], { "v.txt": notes }, "v.92t");
    const files = { "plain.txt": plain, "notes.txt": notes, "back.92t": variable, "quote.txt": quote };
    const { page } = await openPage(browser);
    await pick(page, files);
    assert.equal(await page.locator("#status").textContent(), "3 converted, 1 failed");
    const got = await download(page, page.getByRole("button", { name: "Download all" }));
    assert.equal(got.name, "mirvex.zip");
    const unzipped = unzipSync(got.bytes);
    assert.deepEqual(Object.keys(unzipped).sort(), ["back.txt", "notes.89t", "plain.89t"]);
    assert.deepEqual(unzipped["plain.89t"], nativeOutput(["-ic", "plain.txt"], files, "plain.89t"));
    assert.deepEqual(unzipped["notes.89t"], nativeOutput(["-ic", "notes.txt", "-u", "-l"], files, "notes.89t"));
    assert.deepEqual(unzipped["back.txt"], nativeOutput(["-ip", "back.92t", "-u", "-l"], files, "back.txt"));
    // Each single download has the name the zip gives it.
    for (let index = 0; index < 3; ++index) {
      const single = await download(page, index);
      assert.deepEqual(single.bytes, unzipped[single.name]);
    }
  });

  it("fails an unreadable file alone, in the page's words, and lets a newer pick win over a slower older one", async () => {
    const { page } = await openPage(browser);
    // The files are read in the worker: there one is offline, and another
    // is read only when the test lets it.
    const worker = await pageWorker(page);
    await worker.evaluate(() => {
      const read = File.prototype.arrayBuffer;
      let release;
      const slow = new Promise((resolve) => (release = resolve));
      self.releaseSlow = release;
      File.prototype.arrayBuffer = function () {
        if (this.name === "gone.txt") return Promise.reject(new DOMException("The file is offline", "NotReadableError"));
        if (this.name === "lost.txt") return Promise.reject(new DOMException("A requested file could not be found", "NotFoundError"));
        if (this.name === "odd.txt") return Promise.reject(new TypeError("Something else"));
        if (this.name === "slow.txt") return (self.slowRead = slow.then(() => read.call(this)));
        return read.call(this);
      };
    });
    await pick(page, { "a.txt": plain, "gone.txt": plain, "b.txt": notes, "lost.txt": plain, "odd.txt": plain });
    const items = page.getByRole("listitem");
    assert.equal(await items.count(), 5);
    const reasons = async () => [1, 3, 4].map((index) => items.nth(index).locator(".failure").textContent());
    assert.deepEqual(await Promise.all(await reasons()), [
      "this file could not be read: the system would not give its bytes (it may be offline, locked by another program, or changed since it was picked)",
      "this file could not be read: it is no longer where it was picked",
      "this file could not be read: the browser gave a reason the page does not know",
    ]);
    assert.equal(await items.nth(0).getByRole("link").textContent(), "Download a.89t");
    assert.equal(await items.nth(2).getByRole("link").textContent(), "Download b.89t");
    assert.equal(await page.locator("#status").textContent(), "2 converted, 3 failed");
    await chooseLanguage(page, "fr");
    assert.deepEqual(await Promise.all(await reasons()), [
      "ce fichier n’a pas pu être lu : le système n’a pas donné ses octets (il est peut-être hors ligne, verrouillé par un autre programme, ou modifié depuis qu’il a été choisi)",
      "ce fichier n’a pas pu être lu : il n’est plus là où il a été choisi",
      "ce fichier n’a pas pu être lu : le navigateur a donné une raison que la page ne connaît pas",
    ]);
    await chooseLanguage(page, "en");

    const input = page.getByLabel("Files to convert");
    const file = (name) => ({ name, mimeType: "text/plain", buffer: Buffer.from(plain) });
    await input.setInputFiles([file("slow.txt")]);
    await input.setInputFiles([file("fast.txt")]);
    // The newer pick's results stand while the older one is still being read.
    await settled(page);
    assert.deepEqual(await items.locator("h3").allTextContents(), ["fast.txt → fast.89t"]);
    assert.equal(await page.locator("#status").textContent(), "1 converted, 0 failed");
    // Once read, the older pick changes nothing: the worker has answered
    // it before it hears of the next change.
    await worker.evaluate(() => {
      self.releaseSlow();
      return self.slowRead.then(() => undefined);
    });
    await page.getByLabel("Folder").fill("later");
    await settled(page);
    assert.deepEqual(await items.locator("h3").allTextContents(), ["fast.txt → fast.89t"]);
    assert.equal(await page.locator(".command code").textContent(), "mirvex -ic fast.txt -f later");
  });

  it("fails a file when the page's own run throws, saying the page is at fault, rather than wait for ever", async () => {
    const { page, errors } = await openPage(browser);
    await pick(page, { "plain.txt": plain });
    // From now on every run of the worker throws.
    const worker = await pageWorker(page);
    await worker.evaluate(() => {
      WebAssembly.Instance = function () {
        throw new Error("no instance can be made");
      };
    });
    await page.getByLabel("Folder").fill("work");
    await settled(page);
    assert.equal(await page.locator(".failure").textContent(), "the page could not run this conversion, a fault of the page itself");
    assert.equal(await page.locator("#status").textContent(), "0 converted, 1 failed");
    assert.equal(await page.locator("pre.preview").textContent(), decode(plain));
    assert.ok(errors.some((error) => error.includes("no instance can be made")), String(errors));
  });

  it("reads a 50 MB text in its worker: the bytes never cross the page's thread", async () => {
    const path = join(directory, "big.txt");
    const line = "The quick brown fox jumps over the lazy dog, again and again.\n";
    const big = line.repeat(Math.ceil((50 * 1024 * 1024) / line.length));
    writeFileSync(path, big);
    const { page } = await openPage(browser, undefined, {
      init: () => {
        // On the page's thread: every read of a Blob's bytes, and the bytes
        // of every message to and from the worker.
        window.readsHere = [];
        for (const name of ["arrayBuffer", "text", "stream", "bytes"]) {
          const own = Blob.prototype[name];
          if (!own) continue;
          Blob.prototype[name] = function (...args) {
            window.readsHere.push([name, this.size]);
            return own.apply(this, args);
          };
        }
        for (const name of ["readAsArrayBuffer", "readAsText", "readAsBinaryString", "readAsDataURL"]) {
          const own = FileReader.prototype[name];
          FileReader.prototype[name] = function (blob, ...args) {
            window.readsHere.push([name, blob.size]);
            return own.call(this, blob, ...args);
          };
        }
        const bytesOf = (value, seen = new Set()) => {
          if (value === null || typeof value !== "object") return typeof value === "string" ? value.length : 0;
          if (seen.has(value)) return 0;
          seen.add(value);
          if (value instanceof ArrayBuffer) return value.byteLength;
          if (ArrayBuffer.isView(value)) return value.byteLength;
          if (value instanceof Blob) return 0; // a handle: its bytes stay where they are
          return Object.values(value).reduce((sum, item) => sum + bytesOf(item, seen), 0);
        };
        window.crossed = { in: [], out: [] }; // the bytes of each message
        const Own = window.Worker;
        window.Worker = class extends Own {
          constructor(...args) {
            super(...args);
            this.addEventListener("message", ({ data }) => window.crossed.in.push(bytesOf(data)));
          }
          postMessage(data, ...rest) {
            if (data?.type !== "module") window.crossed.out.push(bytesOf(data));
            return super.postMessage(data, ...rest);
          }
        };
      },
    });
    const worker = await pageWorker(page);
    await worker.evaluate(() => {
      self.readsThere = [];
      const own = Blob.prototype.arrayBuffer;
      Blob.prototype.arrayBuffer = function () {
        self.readsThere.push(this.size);
        return own.call(this);
      };
    });
    await page.evaluate(() => (window.readsHere = [])); // the page's own module and words
    await page.getByLabel("Files to convert").setInputFiles(path);
    await page.getByLabel("Folder").fill("work");
    await settled(page);
    const item = page.getByRole("listitem");
    assert.equal(await item.locator(".failure").textContent(), "text can not be longer than 65509 characters");
    assert.match(await item.locator(".preview-about").textContent(), /its first 64 KB of 50 MB are shown/);
    assert.equal(await page.locator(".command code").textContent(), "mirvex -ic big.txt -l -f work");
    assert.ok((await item.locator("pre").textContent()).length <= 64 * 1024);
    // The worker read the file; the page's thread read no byte of it, sent
    // none, and was sent the preview and the records alone.
    assert.deepEqual(await worker.evaluate(() => self.readsThere), [big.length]);
    assert.deepEqual(await page.evaluate(() => window.readsHere), []);
    // Each message from the worker holds at most a preview and its records
    // (one for the pick, one for each result), each to it a command line.
    const crossed = await page.evaluate(() => window.crossed);
    assert.ok(crossed.out.every((bytes) => bytes < 1024), `bytes of the messages to the worker: ${crossed.out}`);
    assert.ok(crossed.in.length <= 4 && crossed.in.every((bytes) => bytes <= 64 * 1024 + 4096), `bytes of the messages from the worker: ${crossed.in}`);
    assert.deepEqual(page.workers().map((made) => made.url().slice(0, 5)), ["blob:"]);
  });

  it("remembers the model and the language on this device, and forgets them", async () => {
    const { page } = await openPage(browser);
    await page.getByLabel("Model").selectOption({ label: "TI-92 Plus" });
    await page.getByLabel("Folder").fill("kept"); // not remembered
    await chooseLanguage(page, "de");
    await page.reload();
    await ready(page);
    assert.equal(await page.locator("#model").inputValue(), "-P");
    assert.equal(await page.locator("#language").inputValue(), "de");
    assert.equal(await page.evaluate(() => document.documentElement.lang), "de");
    assert.deepEqual(await page.evaluate(() => Object.keys(localStorage).sort()), ["mirvex.language", "mirvex.model"]);
    await page.locator("#forget").click();
    assert.deepEqual(await page.evaluate(() => Object.keys(localStorage)), []);
    await page.reload();
    await ready(page);
    assert.equal(await page.locator("#model").inputValue(), "");
    assert.equal(await page.locator("#language").inputValue(), "en");
  });

  it("takes the browser's language, and English when it asks for none of the five", async () => {
    for (const [locale, expected] of [["fr-CA", "fr"], ["nl-BE", "nl"], ["ja-JP", "en"]]) {
      const { page, context } = await openPage(browser, undefined, { context: { locale } });
      assert.equal(await page.locator("#language").inputValue(), expected, locale);
      await context.close();
    }
  });

  it("has no horizontal scroll from 320 px, and touch targets of 44 px", async () => {
    const { page } = await openPage(browser, undefined, { context: { viewport: { width: 320, height: 640 } } });
    await pick(page, { "a rather long file name of someone's notes, copy (2).txt": quote, "notes.txt": notes });
    await page.locator("details summary").click();
    for (const code of languages) {
      await chooseLanguage(page, code);
      const width = await page.evaluate(() => document.documentElement.scrollWidth);
      assert.ok(width <= 320, `${code}: the page is ${width} px wide`);
      const small = await page.evaluate(() =>
        Array.from(document.querySelectorAll("button, select, textarea, summary, input:not([type=checkbox]), #results a, .check"))
          .filter((node) => node.offsetParent !== null)
          .map((node) => [node.id || node.textContent.slice(0, 20), node.getBoundingClientRect()])
          .filter(([, box]) => box.height < 44 || box.width < 44)
          .map(([name, box]) => `${name}: ${Math.round(box.width)}x${Math.round(box.height)}`),
      );
      assert.deepEqual(small, [], code);
    }
  });

  it("is clean under axe in every state and language, the dark scheme too", async () => {
    for (const colorScheme of ["light", "dark"]) {
      for (const code of languages) {
        const { page, context } = await openPage(browser, undefined, { context: { colorScheme } });
        await chooseLanguage(page, code);
        const state = (what) => `${colorScheme}, ${code}: ${what}`;
        assert.deepEqual(await axe(page), [], state("empty"));
        // A text, a failure with its fix, a note with its fix, an empty file's result.
        await pick(page, { "notes.txt": notes, "quote.txt": quote, "my notes.txt": plain, "empty.txt": new Uint8Array(0) });
        assert.deepEqual(await axe(page), [], state("results"));
        await page.locator("details summary").click();
        assert.deepEqual(await axe(page), [], state("the licence open"));
        await context.close();
      }
    }
  });

  it("words every language from the same records", async () => {
    const english = JSON.parse(readFileSync(new URL("../messages/en.json", import.meta.url), "utf8"));
    const { page } = await openPage(browser);
    // The English of the records is the program's own words, which the
    // page's catalogue does not repeat.
    const exported = await page.evaluate(() => window.mirvex.words());
    assert.ok(Object.keys(exported).length > 50);
    for (const key of Object.keys(exported)) assert.ok(!(key in english), key);
    await pick(page, { "quote.txt": quote, "lf.txt": utf8("a\nb\n") });
    await page.getByLabel("UTF-8 text").uncheck();
    await page.getByLabel("UTF-8 text").check();
    await page.getByLabel("LF line ends").uncheck();
    await settled(page);
    const shown = async () => ({
      label: await page.locator("label[for=files]").textContent(),
      failures: await page.locator(".failure").allTextContents(),
      hints: await page.locator(".hint").allTextContents(),
      marks: await page.locator("mark").count(),
      status: await page.locator("#status").textContent(),
    });
    const base = await shown();
    assert.equal(base.failures.length, 2);
    assert.equal(base.hints.length, 1); // the LF note of lf.txt
    for (const code of languages.slice(1)) {
      const catalogue = JSON.parse(readFileSync(new URL(`../messages/${code}.json`, import.meta.url), "utf8"));
      assert.deepEqual([...Object.keys(english), ...Object.keys(exported)].filter((key) => !(key in catalogue)), [], `${code} lacks messages`);
      await chooseLanguage(page, code);
      const words = await shown();
      assert.notEqual(words.label, base.label, code);
      assert.equal(words.failures.length, base.failures.length, code);
      assert.equal(words.hints.length, base.hints.length, code);
      assert.equal(words.marks, base.marks, code);
      // The numbers of the records stand in every language.
      for (const [index, line] of words.failures.entries()) {
        for (const field of base.failures[index].match(/U\+[0-9A-F]{4}|\d+/g)) assert.ok(line.includes(field), `${code}: ${line} names ${field}`);
      }
      for (const field of base.status.match(/\d+/g)) assert.ok(words.status.includes(field), `${code}: ${words.status}`);
    }
  });

  it("speaks in one live region, the status line, when what a run ends with changes, not on each key", async () => {
    const { page } = await openPage(browser);
    const live = await page.evaluate(() =>
      Array.from(document.querySelectorAll("[role=status], [role=alert], [role=log], [role=timer], [role=marquee], [aria-live], output"))
        .filter((node) => node.getAttribute("aria-live") !== "off" || node.getAttribute("role") !== null)
        .map((node) => node.id),
    );
    assert.deepEqual(live, ["status"]);
    await pick(page, { "plain.txt": plain });
    await page.evaluate(() => {
      window.spoken = [];
      new MutationObserver(() => window.spoken.push(document.getElementById("status").textContent)).observe(
        document.getElementById("status"),
        { childList: true, characterData: true, subtree: true },
      );
    });
    // Nine keys leave the file converting: the line does not speak. The
    // tenth makes a folder name too long, and a backspace mends it.
    const folder = page.getByLabel("Folder");
    await folder.focus();
    for (const key of "abcdefgh") {
      await page.keyboard.press(key);
      await settled(page);
    }
    await page.keyboard.press("i");
    await settled(page);
    await page.keyboard.press("Backspace");
    await settled(page);
    assert.deepEqual(await page.evaluate(() => window.spoken), ["0 converted, 1 failed", "1 converted, 0 failed"]);
    // 21 keys typed in the notes: once, when their first run ends.
    await page.evaluate(() => (window.spoken = []));
    await page.getByLabel("Or type or paste your notes").focus();
    for (const key of "twenty-one keys typed") {
      await page.keyboard.press(key === " " ? "Space" : key);
      await settled(page);
    }
    assert.deepEqual(await page.evaluate(() => window.spoken), ["2 converted, 0 failed"]);
  });

  it("names typed notes as the program takes a file of that spec, a / in the name too", async () => {
    const { page, errors } = await openPage(browser);
    const text = "dates and halves\n";
    await page.getByLabel("Or type or paste your notes").fill(text);
    for (const [typed, file] of [["12/05", "05.txt"], ["Unit 1/2", "2.txt"], ["C:\\notes\\maths", "maths.txt"]]) {
      await page.getByLabel("File name").fill(typed);
      await settled(page);
      const item = page.getByRole("listitem");
      const output = `${file.slice(0, -4)}.89t`;
      assert.equal(await item.locator("h3").textContent(), `${file} → ${output}`, typed);
      assert.equal(await page.locator(".command code").textContent(), `mirvex -ic ${file} -u -l`);
      const got = await download(page);
      assert.equal(got.name, output);
      assert.deepEqual(got.bytes, nativeOutput(["-ic", file, "-u", "-l"], { [file]: utf8(text) }, output));
    }
    assert.deepEqual(errors, []);
  });

  it("shows a description as a Windows-1252 text's run stores it", async () => {
    const cp1252 = new Uint8Array([0x43, 0x61, 0x66, 0xe9, 0x20, 0xb1, 0x31, 0x0d, 0x0a]); // Café ±1
    const { page } = await openPage(browser);
    await pick(page, { "ansi.txt": cp1252 });
    await page.getByLabel("Description", { exact: true }).fill("Électricité");
    await settled(page);
    assert.equal(await page.locator("#description-stored").textContent(), "stored as: Électricité");
    assert.equal(await page.locator(".command code").textContent(), "printf '%s\\n' 'Électricité' | mirvex -ic ansi.txt -w -d");
    const got = await download(page);
    assert.deepEqual(got.bytes, nativeOutput(["-ic", "ansi.txt", "-w", "-d"], { "ansi.txt": cp1252 }, "ansi.89t", utf8("Électricité")));
  });

  it("drops -w once the UTF-8 box is set, ticked or unticked", async () => {
    const cp1252 = new Uint8Array([0x43, 0x61, 0x66, 0xe9, 0x0d, 0x0a]);
    const { page } = await openPage(browser);
    await pick(page, { "ansi.txt": cp1252 });
    const command = () => page.locator(".command code").textContent();
    assert.equal(await command(), "mirvex -ic ansi.txt -w");
    await page.getByLabel("UTF-8 text").check();
    await settled(page);
    assert.equal(await command(), "mirvex -ic ansi.txt -u");
    await page.getByLabel("UTF-8 text").uncheck();
    await settled(page);
    assert.equal(await command(), "mirvex -ic ansi.txt");
    const got = await download(page);
    assert.deepEqual(got.bytes, nativeOutput(["-ic", "ansi.txt"], { "ansi.txt": cp1252 }, "ansi.89t"));
  });

  it("previews a failed text from two lines before its first place, UTF-16 of either byte order too", async () => {
    const lines = "line one\nline two\nline three\nline four\nIt\u2019s five\nline six\n";
    const utf16 = (text, bigEndian) =>
      new Uint8Array([
        ...(bigEndian ? [0xfe, 0xff] : [0xff, 0xfe]),
        ...Array.from(text, (c) => (bigEndian ? [c.charCodeAt(0) >> 8, c.charCodeAt(0) & 0xff] : [c.charCodeAt(0) & 0xff, c.charCodeAt(0) >> 8])).flat(),
      ]);
    const { page } = await openPage(browser);
    await pick(page, { "five.txt": utf8(lines) });
    assert.equal(await page.locator("pre.preview").textContent(), "line three\nline four\nIt\u2019s five\nline six\n");
    assert.equal(await page.locator("mark").getAttribute("title"), "line 5, column 3");
    // A UTF-16 text's lines are counted as the program counts them too.
    for (const bigEndian of [false, true]) {
      await pick(page, { "wide.txt": utf16(lines, bigEndian) });
      assert.match(await page.locator(".failure").first().textContent(), /U\+2019 at line 5, column 3/);
      const order = bigEndian ? "big-endian" : "little-endian";
      assert.equal(await page.locator("pre.preview").textContent(), "line three\nline four\nIt\u2019s five\nline six\n", order);
      assert.deepEqual([await page.locator("mark").textContent(), await page.locator("mark").getAttribute("title")], ["\u2019", "line 5, column 3"], order);
    }
  });

  it("numbers the names that come twice in Download all from (2)", async () => {
    const { page } = await openPage(browser);
    await pick(page, { "a.txt": plain, "a.md": plain, "a.csv": notes });
    const got = await download(page, page.getByRole("button", { name: "Download all" }));
    const unzipped = unzipSync(got.bytes);
    assert.deepEqual(Object.keys(unzipped).sort(), ["a (2).89t", "a (3).89t", "a.89t"]);
    assert.deepEqual(unzipped["a (3).89t"], nativeOutput(["-ic", "a.csv", "-u", "-l"], { "a.csv": notes }, "a.89t"));
  });

  it("takes a remembered language only when it is one of the five, and counts in each language's plural", async () => {
    const { page } = await openPage(browser, undefined, {
      context: { locale: "es-ES" },
      init: () => window.localStorage.setItem("mirvex.language", "xx"),
    });
    assert.equal(await page.locator("#language").inputValue(), "es");
    const spanish = JSON.parse(readFileSync(new URL("../messages/es.json", import.meta.url), "utf8"));
    assert.equal(await page.title(), spanish.title);
    await pick(page, { "plain.txt": plain });
    assert.equal(await page.locator("#status").textContent(), "1 convertido, 0 fallidos");
    await pick(page, { "plain.txt": plain, "quote.txt": quote });
    assert.equal(await page.locator("#status").textContent(), "1 convertido, 1 fallido");
    assert.equal(await page.getByRole("button", { name: "Reemplazar los 2 caracteres por los más cercanos" }).count(), 1);
    await chooseLanguage(page, "fr");
    assert.equal(await page.locator("#status").textContent(), "1 converti, 1 en échec");
  });

  it("refuses a name holding NUL or naming a directory, and reads the module's pointers past 2 GB as unsigned", async () => {
    const { page } = await openPage(browser, undefined, {
      init: () => {
        // Every instance on this thread takes 2 GB of its memory first
        // (pages never touched), so that what the module allocates for the
        // run lies above it, where JavaScript receives pointers as negative.
        const Instance = WebAssembly.Instance;
        window.pointers = [];
        window.instances = [];
        WebAssembly.Instance = function (module, imports) {
          const instance = new Instance(module, imports);
          const real = instance.exports;
          window.instances.push({ imports, real });
          const exports = {
            ...real,
            _initialize() {
              real._initialize();
              real.mirvex_alloc(2 ** 30);
              real.mirvex_alloc(2 ** 30);
            },
            mirvex_alloc(size) {
              const pointer = real.mirvex_alloc(size);
              window.pointers.push(pointer);
              return pointer;
            },
          };
          return { exports };
        };
      },
    });
    const refused = await page.evaluate(() =>
      [
        () => window.mirvex.run(["-ic", "a\0x"], { a: new Uint8Array([65]) }),
        () => window.mirvex.run(["-ic", "a"], { "a\0x": new Uint8Array([65]) }),
        () => window.mirvex.run(["-ic", "a/b"], { "a/b": new Uint8Array([65]) }),
        () => window.mirvex.run(["-ic", ".."], { "..": new Uint8Array([65]) }),
      ].map((run) => {
        try {
          run();
          return "ran";
        } catch (error) {
          return error.constructor.name;
        }
      }),
    );
    assert.deepEqual(refused, ["TypeError", "TypeError", "TypeError", "TypeError"]);
    // A text of 4 MB, its bytes and the output all read from above 2 GB.
    const text = "Line one\r\nLine two\r\n".repeat(200000);
    const result = await page.evaluate((text) => {
      const run = window.mirvex.convert(["-ic", "n.txt"], { "n.txt": new TextEncoder().encode(text) });
      return { status: run.status, stdout: run.stdout, kept: run.files["n.txt"].length };
    }, text);
    assert.ok(await page.evaluate(() => window.pointers.every((pointer) => pointer < 0)), "pointers past 2 GB");
    assert.deepEqual(result, { status: 2, stdout: runNative(["-ic", "n.txt"], { "n.txt": utf8(text) }).stdout, kept: text.length });
    // The system's write, as the module calls it with a vector and a count
    // of bytes written that lie above 2 GB (the C library keeps them on its
    // stack, below: here they are put above it).
    const wrote = await page.evaluate(() => {
      window.mirvex.kind(new Uint8Array([65])); // the instance that answers, whose output no one reads
      const { imports, real } = window.instances.at(-1);
      const at = real.mirvex_alloc(32); // as the module hands a pointer over: signed
      const view = new DataView(real.memory.buffer);
      const base = (at >>> 0) + 16;
      view.setUint32(at >>> 0, base, true);
      view.setUint32((at >>> 0) + 4, 5, true);
      new Uint8Array(real.memory.buffer, base, 5).set(new TextEncoder().encode("hello"));
      const system = Object.values(imports).find((functions) => "fd_write" in functions);
      const status = system.fd_write(1, at, 1, at + 8);
      return { status, written: view.getUint32((at >>> 0) + 8, true), high: at < 0 };
    });
    assert.deepEqual(wrote, { status: 0, written: 5, high: true });
  });
});
