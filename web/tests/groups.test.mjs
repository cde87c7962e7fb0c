// The page with group files: a group picked lists each of its texts as a
// result with its own download, and says what each other variable is; a
// batch is shown with the names its texts take on the calculator, clashes
// and all, and comes as one group that the program writes, byte for byte
// the native program's group of the command line shown.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import AxeBuilder from "@axe-core/playwright";
import { unzipSync } from "fflate";
import { argsOf, decode, download, groupOf, launch, nativeOutput, openPage, pick, runNative, settled, utf8 } from "./harness.mjs";

const plain = utf8("Line one\r\nLine two\r\n"); // ASCII with CR LF
const notes = utf8("Shopping: café, crème brûlée\nπ ≤ 3.15\n"); // UTF-8 with LF
const cp1252 = new Uint8Array([0x43, 0x61, 0x66, 0xe9, 0x0d, 0x0a]); // Café in Windows-1252

// A variable file as mirvex -ic writes it.
const variable = (text, ...options) => nativeOutput(["-ic", "n.txt", "-o", "n.89t", ...options], { "n.txt": text }, "n.89t");

describe("the page with group files", () => {
  let browser;
  before(async () => {
    browser = await launch();
  });
  after(async () => browser?.close());

  it("lists each text of a picked group as a result with its own download, and what each other variable is", async () => {
    const backup = groupOf([
      { bytes: variable(notes, "-u", "-l", "-f", "school", "-v", "notes") },
      { bytes: variable(plain, "-f", "home", "-v", "notes") },
      { bytes: variable(plain, "-f", "home", "-v", "fig"), type: 0x0e },
      { bytes: variable(plain, "-v", "prog"), type: 0x12 },
      { bytes: variable(plain, "-v", "odd"), type: 0x1c },
    ]);
    const files = { "backup.89g": backup, "plain.txt": plain };
    const native = runNative(["-ip", "backup.89g", "-u", "-l"], files);
    assert.equal(native.status, 0, native.stdout);
    const { page, errors } = await openPage(browser);
    await pick(page, files);
    const group = page.locator("#results > li").first();
    assert.equal(await group.locator("h3").textContent(), "backup.89g → 2 texts");
    const texts = group.locator("li");
    assert.deepEqual(await texts.locator("h4").allTextContents(), ["school\\notes → school.notes.txt", "home\\notes → home.notes.txt"]);
    for (const index of [0, 1]) {
      const got = await download(page, texts.nth(index).getByRole("link"));
      assert.deepEqual(got.bytes, native.files[got.name], got.name);
      // Its preview is the text as the calculator holds it.
      assert.equal(await texts.nth(index).locator("pre.preview").textContent(), decode(native.files[got.name]));
    }
    // Each other variable in the program's words: a figure, a program, one of a type without a name.
    const passed = native.stderr.split("\n").filter((line) => line.endsWith("not a text: passed over"));
    assert.equal(passed.length, 3);
    assert.deepEqual(await group.locator(".other").allTextContents(), passed.map((line) => line.replace("mirvex: note: ", "")));
    assert.equal(await group.locator(".command code").textContent(), "mirvex -ip backup.89g -u -l");
    assert.equal(await page.locator("#status").textContent(), "3 converted, 0 failed");
    const zip = await download(page, page.getByRole("button", { name: "Download all" }));
    assert.deepEqual(Object.keys(unzipSync(zip.bytes)).sort(), ["home.notes.txt", "plain.89t", "school.notes.txt"]);
    const axe = await new AxeBuilder({ page }).analyze();
    assert.deepEqual(axe.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(" ")}`), []);
    assert.deepEqual(errors, []);
  });

  it("fails a group that holds no text, or whose table is damaged, with the program's message", async () => {
    const both = groupOf([{ bytes: variable(plain, "-v", "a") }, { bytes: variable(plain, "-v", "b") }]);
    // The groups of these tests are laid out as the program lays out its own.
    assert.deepEqual(both, nativeOutput(["-ic", "a.txt", "b.txt", "-o", "g.89g"], { "a.txt": plain, "b.txt": plain }, "g.89g"));
    const figures = groupOf([{ bytes: variable(plain, "-v", "a"), type: 0x0e }, { bytes: variable(plain, "-v", "b"), type: 0x0e }]);
    const marker = both.slice();
    marker[60 + 16 * both[58] + 5] = 0;
    const { page } = await openPage(browser);
    for (const [name, bytes] of [["figures.89g", figures], ["cut.89g", both.subarray(0, 100)], ["marker.89g", marker]]) {
      const native = runNative(["-ip", name, "-u", "-l"], { [name]: bytes });
      assert.equal(native.status, 14, name);
      await pick(page, { [name]: bytes });
      assert.equal(await page.locator(".failure").textContent(), native.stdout.split("\n").at(-2).slice(2), name);
      assert.equal(await page.locator("#status").textContent(), "0 converted, 1 failed");
    }
  });

  it("shows on the results where texts of the batch are one variable, before any download, and gives them as one group", async () => {
    const files = { "Chapter 1 notes.txt": plain, "Chapter 2 notes.txt": utf8("Two\r\n"), "chapter 3 notes.txt": notes };
    const { page, errors } = await openPage(browser);
    await pick(page, files);
    const items = page.locator("#results > li");
    assert.deepEqual(await items.locator(".clash").allTextContents(), [
      "main\\Chapter  is also the variable of Chapter 2 notes.txt and chapter 3 notes.txt: on the calculator, each one sent replaces the one sent before it",
      "main\\Chapter  is also the variable of Chapter 1 notes.txt and chapter 3 notes.txt: on the calculator, each one sent replaces the one sent before it",
      "main\\chapter  is also the variable of Chapter 1 notes.txt and Chapter 2 notes.txt: on the calculator, each one sent replaces the one sent before it",
    ]);
    // The names the program gives them in one group.
    const inGroup = async () => items.locator("p").filter({ hasText: /^In one group/ }).allTextContents();
    assert.deepEqual(await inGroup(), ["In one group: main\\Chapter.", "In one group: main\\Chapter1.", "In one group: main\\chapter2."]);
    // One group reads every text with the options any of them was read with.
    const command = await page.locator("#group-about .command code").textContent();
    assert.equal(command, "mirvex -ic 'Chapter 1 notes.txt' 'Chapter 2 notes.txt' 'chapter 3 notes.txt' -u -l -o mirvex.89g");
    const group = await download(page, page.getByRole("button", { name: "Download as one group" }));
    assert.equal(group.name, "mirvex.89g");
    assert.deepEqual(group.bytes, nativeOutput(argsOf(command), files, "mirvex.89g"));
    // Each text's own download stays the one of its own command line.
    const single = await download(page, items.nth(0).getByRole("link"));
    assert.deepEqual(single.bytes, nativeOutput(["-ic", "Chapter 1 notes.txt"], files, "Chapter .89t"));

    // The model names the group's extension, and the description its comment.
    await page.getByLabel("Model").selectOption({ label: "Voyage 200" });
    await page.getByLabel("Description", { exact: true }).fill("Unit 4");
    await settled(page);
    const voyage = await page.locator("#group-about .command code").textContent();
    assert.equal(voyage, "printf '%s\\n' 'Unit 4' | mirvex -ic 'Chapter 1 notes.txt' 'Chapter 2 notes.txt' 'chapter 3 notes.txt' -u -l -V -o mirvex.v2g -d");
    const second = await download(page, page.getByRole("button", { name: "Download as one group" }));
    assert.equal(second.name, "mirvex.v2g");
    assert.deepEqual(second.bytes, nativeOutput(argsOf(voyage.split(" | ")[1]), files, "mirvex.v2g", utf8("Unit 4")));

    // A variable name for every file: each is the same variable, and a
    // group, which names one for each, is refused by the program.
    await page.getByLabel("Variable").fill("memo");
    await settled(page);
    assert.equal(await items.locator(".clash").count(), 3);
    assert.match(await items.locator(".clash").first().textContent(), /^main\\memo is also the variable of/);
    assert.equal(await page.getByRole("button", { name: "Download as one group" }).isVisible(), false);
    assert.deepEqual(await page.locator("#group-about .failure, #group-about .why").allTextContents(), [
      "Bad Option: -v",
      "-v is for one variable, and the group holds one for each file, named after it",
    ]);
    assert.equal(await page.locator("#status").textContent(), "3 converted, 0 failed");
    assert.deepEqual(errors, []);
  });

  it("makes no group of texts read in two encodings, or of two texts of one name, and says why", async () => {
    const { page } = await openPage(browser);
    await pick(page, { "notes.txt": notes, "ansi.txt": cp1252 });
    assert.equal(await items(page).locator(".clash").count(), 0);
    assert.deepEqual(await page.locator("#group-about .failure, #group-about .why").allTextContents(), [
      "Bad Option: -w",
      "-w is a second way of reading the texts: one group reads all its texts alike, so set the UTF-8 text box for all of them",
    ]);
    // Set for all, they make one group, and the program's notes on it are shown.
    await page.getByLabel("UTF-8 text").check();
    await settled(page);
    await page.getByLabel("UTF-8 text").uncheck();
    await settled(page);
    const raw = await page.locator("#group-about .command code").textContent();
    assert.equal(raw, "mirvex -ic notes.txt ansi.txt -l -o mirvex.89g");
    const files = { "notes.txt": notes, "ansi.txt": cp1252 };
    const got = await download(page, page.getByRole("button", { name: "Download as one group" }));
    assert.deepEqual(got.bytes, nativeOutput(argsOf(raw), files, "mirvex.89g"));
    assert.deepEqual(await page.locator("#group-about .hint").allTextContents(), [
      "this text holds UTF-8 characters, copied byte for byte; -u converts them",
    ]);

    const input = page.getByLabel("Files to convert");
    await input.setInputFiles(["a", "b"].map((folder) => ({ name: "notes.txt", mimeType: "text/plain", buffer: Buffer.from(`${folder}\r\n`) })));
    await settled(page);
    assert.deepEqual(await page.locator("#group-about").textContent(),
      "No group: two texts are named notes.txt, and one group cannot hold both under one name; rename one");
    assert.equal(await items(page).locator(".clash").count(), 2);
  });
});

const items = (page) => page.locator("#results > li");
