// The page as a download carries it (MIRVEX_PAGE names the copy unpacked or
// installed from a package): opened from file://, it converts the bundled
// examples/notes.txt, by its own choice of options, into the very bytes of
// mirvex -ic -u -l.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, describe, it } from "node:test";
import { download, launch, openPage, outside, pageUrl, pick, runNative } from "./harness.mjs";

const notes = new Uint8Array(readFileSync(new URL("../../examples/notes.txt", import.meta.url)));

describe("the packaged page", () => {
  let browser;
  before(async () => {
    browser = await launch();
  });
  after(async () => {
    await browser?.close();
  });

  it("converts examples/notes.txt from file:// as mirvex -ic -u -l does", async () => {
    assert.match(pageUrl, /^file:/);
    const { page, errors, requests } = await openPage(browser);
    await pick(page, { "notes.txt": notes });
    const got = await download(page);
    const native = runNative(["-ic", "-u", "-l", "notes.txt"], { "notes.txt": notes });
    assert.equal(native.status, 0, native.stdout);
    assert.equal(got.name, "notes.89t");
    assert.deepEqual(Buffer.from(got.bytes), Buffer.from(native.files["notes.89t"]));
    assert.deepEqual(errors, []);
    // The page itself is the only request, beside its own worker (a blob: URL).
    assert.deepEqual(outside(requests), [pageUrl]);
  });
});
