// The page as its users see it: files picked by their label, controls
// changed, each download compared byte for byte with the native program's
// output; failures, notes, the network, file:// and http://, axe-core.
import assert from "node:assert/strict";
import { readFileSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { after, before, describe, it } from "node:test";
import AxeBuilder from "@axe-core/playwright";
import { decode, download, launch, nativeOutput, openPage, outside, pagePath, pageUrl, pick, runNative, settled, utf8 } from "./harness.mjs";

const notes = utf8("Shopping: café, crème brûlée\nπ ≤ 3.15\n"); // UTF-8 with LF line ends
const plain = utf8("Line one\r\nLine two\r\n"); // ASCII with CR LF
const quote = utf8("First line\nIt\u2019s late\n"); // U+2019 at line 2, column 3

describe("the page", () => {
  let browser;
  before(async () => {
    browser = await launch();
  });
  after(async () => browser?.close());

  it("converts a UTF-8 text with LF line ends as mirvex -ic -u -l does, from file://", async () => {
    const { page, errors, requests } = await openPage(browser);
    assert.equal(await page.getByLabel("Files to convert").count(), 1);
    await pick(page, { "notes.txt": notes });
    const got = await download(page);
    assert.equal(got.name, "notes.89t");
    assert.deepEqual(got.bytes, nativeOutput(["-ic", "-u", "-l", "notes.txt"], { "notes.txt": notes }, "notes.89t"));
    assert.equal(await page.getByLabel("UTF-8 text").isChecked(), true);
    assert.equal(await page.getByLabel("LF line ends").isChecked(), true);
    const item = page.getByRole("listitem");
    assert.match(await item.textContent(), /UTF-8 text on: the text holds UTF-8 characters beyond ASCII/);
    assert.match(await item.textContent(), /LF line ends on: at least one of its lines ends in LF alone/);
    // The preview shows the text as the calculator holds it.
    assert.equal(await page.locator("pre.preview").textContent(), decode(notes));
    assert.deepEqual(errors, []);
    assert.deepEqual(outside(requests), [pageUrl]);
  });

  it("converts files dropped on it", async () => {
    const { page, errors } = await openPage(browser);
    await page.evaluate(([text]) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([text], "dropped.txt"));
      const zone = document.getElementById("drop");
      zone.dispatchEvent(new DragEvent("dragover", { dataTransfer: transfer, bubbles: true, cancelable: true }));
      zone.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, [decode(notes)]);
    await settled(page);
    const got = await download(page);
    assert.equal(got.name, "dropped.89t");
    assert.deepEqual(got.bytes, nativeOutput(["-ic", "-u", "-l", "dropped.txt"], { "dropped.txt": notes }, "dropped.89t"));
    assert.deepEqual(errors, []);
  });

  it("gives every control to the command line", async () => {
    const { page, errors } = await openPage(browser);
    await pick(page, { "plain.txt": plain });
    assert.equal(await page.getByLabel("UTF-8 text").isChecked(), false);
    assert.equal(await page.getByLabel("LF line ends").isChecked(), false);
    let got = await download(page);
    assert.equal(got.name, "plain.89t");
    assert.deepEqual(got.bytes, nativeOutput(["-ic", "plain.txt"], { "plain.txt": plain }, "plain.89t"));

    await page.getByLabel("Model").selectOption({ label: "TI-92 Plus" });
    await page.getByLabel("Folder").fill("work");
    await page.getByLabel("Variable").fill("memo");
    await page.getByLabel("Cursor position").fill("5");
    await page.getByLabel("Description", { exact: true }).fill("My list!");
    await settled(page);
    assert.equal(await page.locator("#description-stored").textContent(), "stored as: Mylist");
    got = await download(page);
    assert.equal(got.name, "memo.9xt");
    const args = ["-ic", "plain.txt", "-P", "-f", "work", "-v", "memo", "-p", "5", "-d"];
    assert.deepEqual(got.bytes, nativeOutput(args, { "plain.txt": plain }, "memo.9xt", utf8("My list!")));
    // The result says how to do the same at a shell.
    assert.equal(
      await page.locator(".command code").textContent(),
      "printf '%s\\n' 'My list!' | mirvex -ic plain.txt -P -f work -v memo -p 5 -d",
    );

    await page.getByLabel("Model").selectOption({ label: "TI-92" });
    await page.getByLabel("Variable").fill("");
    await page.getByLabel("UTF-8 text").check();
    await page.getByLabel("LF line ends").check();
    got = await download(page);
    assert.equal(got.name, "plain.92t");
    const more = ["-ic", "plain.txt", "-u", "-l", "-9", "-f", "work", "-p", "5", "-d"];
    assert.deepEqual(got.bytes, nativeOutput(more, { "plain.txt": plain }, "plain.92t", utf8("My list!")));

    await page.getByLabel("Model").selectOption({ label: "Voyage 200" });
    got = await download(page);
    assert.equal(got.name, "plain.v2t");
    const voyage = ["-ic", "plain.txt", "-u", "-l", "-V", "-f", "work", "-p", "5", "-d"];
    assert.deepEqual(got.bytes, nativeOutput(voyage, { "plain.txt": plain }, "plain.v2t", utf8("My list!")));
    assert.deepEqual(errors, []);
  });

  it("brings calculator files back by their signature, whatever their name", async () => {
    const variable = nativeOutput(["-ic", "-u", "-l", "n.txt", "-9"], { "n.txt": notes }, "n.92t");
    const { page } = await openPage(browser);
    await pick(page, { "notes.dat": variable, "plain.txt": plain });
    assert.equal(await page.getByRole("listitem").count(), 2);
    const back = await download(page, 0);
    assert.equal(back.name, "notes.txt");
    assert.deepEqual(back.bytes, nativeOutput(["-ip", "notes.dat", "-u", "-l"], { "notes.dat": variable }, "notes.txt"));
    const text = await download(page, 1);
    assert.equal(text.name, "plain.89t");
    // The files disagree on UTF-8: the box shows no single value.
    assert.equal(await page.getByLabel("UTF-8 text").evaluate((box) => box.indeterminate), true);
    // Once set by the user, it holds for both.
    await page.getByLabel("UTF-8 text").click();
    assert.equal(await page.getByLabel("UTF-8 text").isChecked(), true);
    const encoded = await download(page, 1);
    assert.deepEqual(encoded.bytes, nativeOutput(["-ic", "plain.txt", "-u"], { "plain.txt": plain }, "plain.89t"));
    await page.getByLabel("UTF-8 text").uncheck();
    const raw = await download(page, 0);
    assert.deepEqual(raw.bytes, nativeOutput(["-ip", "notes.dat", "-l"], { "notes.dat": variable }, "notes.txt"));
  });

  it("comes back with CR LF line ends on Windows", async () => {
    const variable = nativeOutput(["-ic", "n.txt"], { "n.txt": plain }, "n.89t");
    const { page } = await openPage(browser, pageUrl, {
      init: () => {
        Object.defineProperty(navigator, "platform", { get: () => "Win32" });
        Object.defineProperty(navigator, "userAgentData", { get: () => ({ platform: "Windows" }) });
      },
    });
    await pick(page, { "n.89t": variable });
    assert.equal(await page.getByLabel("LF line ends").isChecked(), false);
    assert.equal(await page.getByLabel("UTF-8 text").isChecked(), true);
    const back = await download(page);
    assert.deepEqual(back.bytes, nativeOutput(["-ip", "n.89t", "-u"], { "n.89t": variable }, "n.txt"));
  });

  it("shows a failure's message and marks its place; notes as hints", async () => {
    const { page, errors } = await openPage(browser);
    await pick(page, { "quote.txt": quote });
    const item = page.getByRole("listitem");
    assert.equal(await item.getByRole("link").count(), 0);
    assert.equal(
      await item.locator(".failure").textContent(),
      "character U+2019 at line 2, column 3 has no calculator equivalent",
    );
    assert.equal(await item.locator("mark").textContent(), "\u2019");
    // Without -u the text converts byte for byte, and the note says why -u helps.
    await page.getByLabel("UTF-8 text").uncheck();
    await page.getByLabel("LF line ends").uncheck();
    await settled(page);
    assert.equal(await item.getByRole("link").count(), 1);
    const hints = await item.locator(".hint").allTextContents();
    assert.deepEqual(hints, [
      "the lines of this text end in LF alone and become one calculator line; -l keeps them",
      "this text holds UTF-8 characters, copied byte for byte; -u converts them",
    ]);
    assert.equal(await page.locator("#status").textContent(), "1 converted, 0 failed");
    await page.getByLabel("Cursor position").fill("0");
    await settled(page);
    assert.equal(await item.locator(".failure").textContent(), "Bad position (must be between 1 and 65510)");
    // The status line tells what a control did.
    assert.equal(await page.locator("#status").textContent(), "0 converted, 1 failed");
    assert.deepEqual(errors, []);
  });

  it("shows every problem the program names, and marks each place", async () => {
    const text = utf8("a\u2019b\r\nok \u201Cquoted\u201D\r\n\u2014\r\n");
    const native = runNative(["-ic", "q.txt", "-u"], { "q.txt": text });
    assert.equal(native.status, 13);
    const named = native.stdout.split("\n").filter((line) => / at line \d+, column \d+ /.test(line));
    const { page } = await openPage(browser);
    await pick(page, { "q.txt": text });
    const failures = await page.locator(".failure").allTextContents();
    for (const line of named) assert.ok(failures.includes(line.slice(2)), `${line} is shown`);
    assert.equal(await page.locator("mark").count(), named.length);
    assert.equal(await page.locator("mark").first().textContent(), "\u2019");
  });

  it("offers Nearest characters once the command line has -t, and passes it", async () => {
    const { page } = await openPage(browser);
    const nearest = page.getByLabel("Nearest characters");
    if (runNative(["-t"], {}).status === 5) {
      assert.equal(await nearest.isVisible(), false); // not an option of this program yet
      return;
    }
    assert.equal(await nearest.isChecked(), false);
    await pick(page, { "quote.txt": quote });
    await nearest.check();
    const got = await download(page);
    assert.deepEqual(got.bytes, nativeOutput(["-ic", "quote.txt", "-u", "-l", "-t"], { "quote.txt": quote }, "quote.89t"));
  });

  it("is used with the keyboard alone", async () => {
    const { page } = await openPage(browser);
    await pick(page, { "plain.txt": plain });
    await page.locator("body").focus();
    const reached = [];
    for (let i = 0; i < 20; ++i) {
      await page.keyboard.press("Tab");
      reached.push(await page.evaluate(() => document.activeElement?.id || document.activeElement?.tagName));
    }
    for (const id of ["files", "model", "folder", "variable", "description", "position", "utf8", "lf"])
      assert.ok(reached.includes(id), `${id} is reached by Tab: ${reached}`);
    await page.getByLabel("Model").focus();
    await page.keyboard.press("ArrowDown");
    assert.equal((await download(page)).name, "plain.92t");
    await page.getByLabel("LF line ends").focus();
    await page.keyboard.press("Space");
    const lf = await download(page);
    assert.deepEqual(lf.bytes, nativeOutput(["-ic", "plain.txt", "-l", "-9"], { "plain.txt": plain }, "plain.92t"));
  });

  it("has no accessibility violations, with results shown", async () => {
    const { page } = await openPage(browser);
    await pick(page, { "notes.txt": notes, "quote.txt": quote });
    await page.locator("details summary").click();
    const results = await new AxeBuilder({ page }).analyze();
    assert.deepEqual(results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(" ")}`), []);
  });

  it("holds the licences, forbids connections and fits in 200 KB", async () => {
    const html = readFileSync(pagePath, "utf8");
    assert.ok(statSync(pagePath).size <= 204800, `${statSync(pagePath).size} bytes`);
    assert.match(html, /<meta http-equiv="Content-Security-Policy" content="default-src 'none';[^"]*connect-src 'none'/);
    // The one source beyond the page's own scripts: its worker, from a blob: URL.
    const policy = /Content-Security-Policy" content="([^"]*)"/.exec(html)[1].split("; ");
    assert.deepEqual(policy.filter((part) => /blob:|child-src|frame-src/.test(part)), ["worker-src blob:"]);
    const { page } = await openPage(browser);
    const licence = readFileSync(new URL("../../LICENSE", import.meta.url), "utf8");
    assert.equal(await page.locator("details pre").first().textContent(), licence);
    // The notices of the C and C++ libraries built into the module, as
    // their Debian packages give them.
    assert.deepEqual(await page.locator("details h3").allTextContents(), ["wasi-libc", "libc++"]);
    const notices = await page.locator("details h3 + pre").allTextContents();
    assert.match(notices[0], /^Format: .*\nUpstream-Name: wasi-libc\n[\s\S]*Rich Felker/);
    assert.match(notices[1], /^Format: .*\nUpstream-Name: LLVM[\s\S]*LLVM Exceptions to the Apache 2.0 License/);
    // A connection the page tried would be refused and seen.
    const refused = await page.evaluate(async () => {
      try {
        await fetch("http://127.0.0.1:9/");
        return false;
      } catch {
        return true;
      }
    });
    assert.equal(refused, true);
  });

  it("works served over HTTP, and asks nothing more of the server", async () => {
    const served = [];
    const server = createServer((request, response) => {
      served.push(request.url);
      response.writeHead(200, { "content-type": "text/html; charset=utf-8" });
      response.end(readFileSync(pagePath));
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    try {
      const url = `http://127.0.0.1:${server.address().port}/mirvex.html`;
      const { page, errors, requests } = await openPage(browser, url);
      await pick(page, { "notes.txt": notes });
      const got = await download(page);
      assert.deepEqual(got.bytes, nativeOutput(["-ic", "-u", "-l", "notes.txt"], { "notes.txt": notes }, "notes.89t"));
      assert.deepEqual(outside(requests), [url]);
      assert.deepEqual(served, ["/mirvex.html"]);
      assert.deepEqual(errors, []);
    } finally {
      server.close();
    }
  });
});
