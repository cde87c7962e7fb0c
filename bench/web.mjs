// The page's speed, on the longest UTF-8 text a variable holds (65509
// calculator characters with LF line ends): how soon the page is ready, the
// time of mirvex.run both ways, and the WebAssembly core against the native
// core on the same text; and the page's own time from a pick to its
// results, for one text of 64 KB and for 100 texts of 4 KB, beside the
// API's time for the same conversions; and, while a text of 10, 50 and
// 60 MB is picked, read and converted, the time a key typed takes and the
// longest task of the page's thread. Run by bench/web.sh.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launch, openPage, pageUrl, runNative, settled, utf8 } from "../web/tests/harness.mjs";

const [coreWasm, coreNative] = process.argv.slice(2);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Lines of 63 characters: each takes 65 calculator bytes with its CR and
// the next line's mark; the last line fills the text to 65509.
function longestText() {
  const words = ["Café", "crème", "brûlée:", "π·r²", "≤", "3.15", "×", "naïve", "façade;", "Straße", "über", "x=α+β", "¿qué?"];
  const line = (length, seed) => {
    let text = "";
    for (let i = seed; Array.from(text).length < length; ++i) text += `${words[i % words.length]} `;
    return Array.from(text).slice(0, length).join("");
  };
  let text = "";
  let lines = 0;
  for (; (lines + 1) * 65 <= 65509; ++lines) text += `${line(63, lines)}\n`;
  return text + line(65509 - lines * 65, lines);
}

const text = utf8(longestText());
const files = { "notes.txt": text };
const made = runNative(["-ic", "-u", "-l", "notes.txt"], files);
if (made.status !== 0) throw new Error(made.stdout);
const variable = made.files["notes.89t"];

const browser = await launch();
const figures = {};
try {
  // Ready: from the start of the navigation to window.mirvex, and to the
  // page taking files, over ten openings.
  const ready = [];
  const started = [];
  for (let i = 0; i < 10; ++i) {
    const { page, context } = await openPage(browser, pageUrl, {
      init: () => window.addEventListener("mirvex-ready", () => (window.readyAt = performance.now())),
    });
    ready.push(await page.evaluate(() => window.readyAt));
    started.push(await page.evaluate(() => performance.now()));
    await context.close();
  }
  figures["page ready (window.mirvex), ms (median of 10 openings)"] = median(ready).toFixed(1);
  figures["page ready for files (seen by the test, an upper bound), ms (median of 10)"] = median(started).toFixed(1);

  // The page's time from a pick (its change event) to the results drawn
  // (the list no longer busy), beside mirvex.convert's own time for the
  // same files, in the page, one after the other.
  const texts = (count, bytes) => {
    const line = `${"Notes on waves and optics, with the formulas of the unit. ".repeat(2).slice(0, 98)}\r\n`;
    return Object.fromEntries(
      Array.from({ length: count }, (_, i) => [`notes${i}.txt`, utf8(line.repeat(Math.floor(bytes / line.length)))]),
    );
  };
  const timePick = async (given) => {
    const { page, context } = await openPage(browser, pageUrl, {
      init: () => {
        window.addEventListener("change", () => (window.pickedAt = performance.now()), true);
        new MutationObserver(() => {
          const busy = document.getElementById("results")?.getAttribute("aria-busy");
          if (busy === "false" && window.pickedAt !== undefined) window.drawnAt ??= performance.now();
        }).observe(document, { subtree: true, attributes: true, attributeFilter: ["aria-busy"] });
      },
    });
    const ui = [];
    for (let round = 0; round < 5; ++round) {
      await page.evaluate(() => {
        window.pickedAt = undefined;
        window.drawnAt = undefined;
      });
      await page.locator("#files").setInputFiles(
        Object.entries(given).map(([name, data]) => ({ name, mimeType: "text/plain", buffer: Buffer.from(data) })),
      );
      await page.waitForFunction(() => window.drawnAt !== undefined);
      ui.push(await page.evaluate(() => window.drawnAt - window.pickedAt));
    }
    const api = await page.evaluate((given) => {
      const files = Object.entries(given).map(([name, data]) => [name, Uint8Array.from(atob(data), (c) => c.charCodeAt(0))]);
      const times = [];
      for (let round = 0; round < 5; ++round) {
        const start = performance.now();
        for (const [name, bytes] of files) {
          const result = window.mirvex.convert(["-ic", name], { [name]: bytes });
          if (result.status !== 0) throw new Error(result.stdout);
        }
        times.push(performance.now() - start);
      }
      return times;
    }, Object.fromEntries(Object.entries(given).map(([n, d]) => [n, Buffer.from(d).toString("base64")])));
    await context.close();
    return { ui: median(ui), api: median(api) };
  };
  for (const [what, given] of [["one text of 64 KB", texts(1, 65500)], ["100 texts of 4 KB", texts(100, 4096)]]) {
    const { ui, api } = await timePick(given);
    figures[`pick to results, ${what}: page / mirvex.convert alone, ms (median of 5)`] = `${ui.toFixed(1)} / ${api.toFixed(1)}`;
    if (what.startsWith("one")) figures["pick to results, one file: within 2 x the API + 16 ms"] = ui <= 2 * api + 16 ? "yes" : "NO";
  }

  // A big text picked: four keys typed into Folder meanwhile, each timed
  // from the press to its being taken, and the page thread's longest task
  // (a PerformanceObserver of "longtask", which sees tasks over 50 ms) from
  // the pick to the results; on this machine, and with the page's CPU
  // slowed 8 times (Chromium's throttling), as on a loaded machine or an
  // old Chromebook.
  const big = mkdtempSync(join(tmpdir(), "mirvex-bench-big-"));
  try {
    const line = "The quick brown fox jumps over the lazy dog, again and again.\n";
    for (const [megabytes, slowed] of [10, 50, 60].flatMap((size) => [[size, 1], [size, 8]])) {
      const path = join(big, `big${megabytes}.txt`);
      writeFileSync(path, line.repeat(Math.ceil((megabytes * 1024 * 1024) / line.length)));
      const keys = [];
      const longest = [];
      for (let round = 0; round < 3; ++round) {
        const { page, context } = await openPage(browser, pageUrl, {
          init: () => {
            window.longTasks = [];
            new PerformanceObserver((list) => window.longTasks.push(...list.getEntries().map((entry) => entry.duration))).observe({
              type: "longtask",
            });
          },
        });
        if (slowed > 1) await (await context.newCDPSession(page)).send("Emulation.setCPUThrottlingRate", { rate: slowed });
        await page.evaluate(() => (window.longTasks = [])); // those of the page's start
        await page.locator("#files").setInputFiles(path);
        await page.locator("#folder").focus();
        for (const key of "work") {
          const start = Date.now();
          await page.keyboard.press(key);
          keys.push(Date.now() - start);
        }
        await settled(page);
        longest.push(await page.evaluate(() => Math.max(0, ...window.longTasks)));
        await context.close();
      }
      const slowest = Math.max(...keys);
      const how = `${megabytes} MB text picked${slowed > 1 ? `, CPU slowed ${slowed} times` : ""}`;
      figures[`${how}: slowest of 12 keys typed meanwhile, ms (within 100 ms)`] = `${slowest} (${slowest < 100 ? "yes" : "NO"})`;
      figures[`${how}: longest task of the page's thread, ms (0: none over 50 ms; median of 3)`] = median(longest).toFixed(0);
    }
  } finally {
    rmSync(big, { recursive: true, force: true });
  }

  const { page } = await openPage(browser);
  const time = (args, given, rounds) =>
    page.evaluate(
      ([args, given, rounds]) => {
        const bytes = Object.fromEntries(
          Object.entries(given).map(([name, data]) => [name, Uint8Array.from(atob(data), (c) => c.charCodeAt(0))]),
        );
        // The clock of a page ticks in tenths of a millisecond: the mean of many runs.
        const start = performance.now();
        for (let i = 0; i < rounds; ++i) {
          const result = window.mirvex.run(args, bytes);
          if (result.status !== 0) throw new Error(result.stdout);
        }
        return (performance.now() - start) / rounds;
      },
      [args, Object.fromEntries(Object.entries(given).map(([n, d]) => [n, Buffer.from(d).toString("base64")])), rounds],
    );
  figures["mirvex.run -ic -u -l, ms (mean of 200)"] = (await time(["-ic", "-u", "-l", "notes.txt"], files, 200)).toFixed(3);
  figures["mirvex.run -ip -u -l, ms (mean of 200)"] = (await time(["-ip", "-u", "-l", "notes.89t"], { "notes.89t": variable }, 200)).toFixed(3);

  // The core alone, rounds at a time, in the browser and natively.
  const rounds = 200;
  const inBrowser = await page.evaluate(
    async ([module, data, rounds]) => {
      const bytes = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
      const compiled = await WebAssembly.compile(bytes(module));
      const imports = {};
      for (const { module: from, name } of WebAssembly.Module.imports(compiled)) {
        imports[from] ??= {};
        imports[from][name] = () => 52;
      }
      const instance = await WebAssembly.instantiate(compiled, imports);
      const exports = instance.exports;
      exports._initialize();
      const text = bytes(data);
      const pointer = exports.bench_alloc(text.length);
      new Uint8Array(exports.memory.buffer, pointer, text.length).set(text);
      // The engine compiles hot functions again, optimised, after a while:
      // the best of several batches is the optimised code's time.
      const result = [];
      for (const direction of [0, 1]) {
        let best = Infinity;
        for (let batch = 0; batch < 8; ++batch) {
          const start = performance.now();
          exports.bench_rounds(pointer, text.length, direction, rounds);
          best = Math.min(best, (1000 * (performance.now() - start)) / rounds);
        }
        result.push(best);
      }
      return result;
    },
    [readFileSync(coreWasm).toString("base64"), Buffer.from(text).toString("base64"), rounds],
  );
  const directory = mkdtempSync(join(tmpdir(), "mirvex-bench-"));
  let native;
  try {
    writeFileSync(join(directory, "notes.txt"), text);
    const run = spawnSync(coreNative, [join(directory, "notes.txt"), String(rounds)], { encoding: "utf8" });
    native = run.stdout.trim().split("\n").map((line) => Number(line.split(" ")[2]));
  } finally {
    rmSync(directory, { recursive: true, force: true });
  }
  const megabytes = (microseconds) => (text.length / microseconds).toFixed(0);
  for (const [index, direction] of ["to the calculator (-ic -u -l)", "to the PC (-ip -u -l)"].entries()) {
    figures[`core ${direction}: WebAssembly, µs / MB/s`] = `${inBrowser[index].toFixed(1)} / ${megabytes(inBrowser[index])}`;
    figures[`core ${direction}: native, µs / MB/s`] = `${native[index].toFixed(1)} / ${megabytes(native[index])}`;
    figures[`core ${direction}: WebAssembly throughput / native`] = (native[index] / inBrowser[index]).toFixed(2);
  }
} finally {
  await browser.close();
}
console.log(`text: ${text.length} bytes of UTF-8, 65509 calculator characters`);
for (const [what, figure] of Object.entries(figures)) console.log(`${what}: ${figure}`);
