// The page's mirvex.run against the native program: for each command line,
// the same status, standard output, standard error and files, byte for byte.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { comparable, launch, openPage, runInPage, runNative, utf8 } from "./harness.mjs";

const ascii = utf8("Notes\nline two\n"); // LF line ends
const crlf = utf8("A\r\nB\r\nC\r\n");
const mixed = utf8("one\r\ntwo\nthree\r\n");
const accents = utf8("Café ≤ 3\nπ r² and x\u0305\n"); // UTF-8, LF, an x-bar
const quote = utf8("Line one\nIt\u2019s here\n"); // U+2019 has no calculator equivalent
const latin1 = new Uint8Array([0x43, 0x61, 0x66, 0xe9, 0x0d, 0x0a]); // not UTF-8
const withZero = new Uint8Array([0x41, 0x42, 0x00, 0x43, 0x0d, 0x0a]);
const longest = new Uint8Array(65509).fill(0x61);
const tooLong = new Uint8Array(65510).fill(0x61);
const name79 = `${"n".repeat(75)}.txt`;
// Texts as Windows writes them: Windows-1252 ("ANSI"), and UTF-16 with its mark ("Unicode").
const windows = new Uint8Array([0x43, 0x61, 0x66, 0xe9, 0x20, 0x93, 0x3f, 0x94, 0x20, 0x80, 0x0d, 0x0a]);
const undefinedByte = new Uint8Array([0x61, 0x81, 0x0d, 0x0a]);
function utf16(text, bigEndian) {
  const bytes = [bigEndian ? 0xfe : 0xff, bigEndian ? 0xff : 0xfe];
  for (let i = 0; i < text.length; ++i) {
    const unit = text.charCodeAt(i);
    bytes.push(...(bigEndian ? [unit >> 8, unit & 0xff] : [unit & 0xff, unit >> 8]));
  }
  return new Uint8Array(bytes);
}
const utf16le = utf16("Café ≤ 3\r\n\u{1D5A4} and x\u0305\r\n", false);
const utf16be = utf16("Caf\u00e9\nline two\n", true);
const loneSurrogate = utf16("ab\r\n\udc00", false);

// Calculator files are made by the native program from texts above.
function variable(text, ...options) {
  const made = runNative(["-ic", "v.txt", "-o", "v.89t", ...options], { "v.txt": text });
  assert.equal(made.status, 0);
  return made.files["v.89t"];
}

const cases = () => {
  const notes89 = variable(accents, "-u", "-l");
  const crlf92 = variable(crlf, "-9");
  const raw89 = variable(accents); // UTF-8 bytes copied: high bytes for -ip
  const voyage = variable(crlf, "-V");
  const files = { "notes.txt": ascii };
  return [
    // The command line itself: usage, bad options, missing parts.
    { args: [], files },
    { args: ["notes.txt"], files },
    { args: ["-ic"], files },
    { args: ["-ic", "missing.txt"], files },
    { args: ["-IC", "notes.txt"], files },
    { args: ["-icx", "notes.txt"], files },
    { args: ["-"], files },
    { args: ["--help"], files },
    { args: ["-ic", "notes.txt", "--version"], files },
    { args: ["-ic", "notes.txt", "-8", "-9"], files },
    { args: ["-ic", "notes.txt", "-u", "-u"], files },
    { args: ["-ic", "notes.txt", "-o", `${name79}`], files },
    { args: ["-ic", name79], files: { [name79]: ascii } },
    { args: ["-ic", "notes.txt", "-v", ""], files },
    { args: ["-ic", "notes.txt", "-v", "ninechars"], files },
    { args: ["-ic", "notes.txt", "-f", ""], files },
    { args: ["-ic", "notes.txt", "-f", "toolongfo"], files },
    { args: ["-ic", "notes.txt", "-p", "0"], files },
    { args: ["-ic", "notes.txt", "-p", "65511"], files },
    { args: ["-ic", "notes.txt", "-p", "x1"], files },
    { args: ["-ic", "notes.txt", "-p", "12ab"], files },
    { args: ["-ic", "notes.txt", "-p"], files },
    { args: ["-ip", "v.89t", "-f", "work"], files: { "v.89t": notes89 } },
    { args: ["-ip", "v.89t", "-p", "2"], files: { "v.89t": notes89 } },
    { args: ["-ip", "v.89t", "-d"], files: { "v.89t": notes89 }, keys: utf8("x\n") },
    { args: ["-ic", ".TXT"], files: { ".TXT": ascii } },
    { args: ["-ic", "notes.txt", "extra.txt", "more"], files },
    // To the calculator: every option.
    { args: ["-ic", "notes.txt"], files },
    { args: ["/ic", "notes.txt", "-l"], files },
    { args: ["-ic", "./notes.txt", "-9"], files },
    { args: ["-ic", ".//notes.txt", "-P", "-v", "memo"], files },
    { args: ["-9", "-ic", "notes.txt", "-f", "work", "-v", "Memo", "-p", "3", "-o", "out.92t"], files },
    { args: ["-ic", "crlf.txt", "-p", "6"], files: { "crlf.txt": crlf } },
    { args: ["-ic", "crlf.txt", "-p", "7"], files: { "crlf.txt": crlf } },
    { args: ["-ic", "mixed.txt"], files: { "mixed.txt": mixed } },
    { args: ["-ic", "mixed.txt", "-l"], files: { "mixed.txt": mixed } },
    { args: ["-ic", "zero.txt"], files: { "zero.txt": withZero } },
    { args: ["-ic", "empty.txt"], files: { "empty.txt": new Uint8Array(0) } },
    { args: ["-ic", "empty.txt", "-p", "1"], files: { "empty.txt": new Uint8Array(0) } },
    { args: ["-ic", "empty.txt", "-p", "2"], files: { "empty.txt": new Uint8Array(0) } },
    { args: ["-ic", "mark.txt", "-u"], files: { "mark.txt": new Uint8Array([0xff, 0xfe]) } },
    { args: ["-ic", "notes.txt", "-V"], files },
    { args: ["/V", "-ic", "notes.txt", "-P"], files },
    { args: ["-ip", "v.v2t", "-u"], files: { "v.v2t": voyage } },
    { args: ["-ic", "max.txt"], files: { "max.txt": longest } },
    { args: ["-ic", "long.txt"], files: { "long.txt": tooLong } },
    // Problems counted up to the input's bound, and in a text within it.
    { args: ["-ic", "ff.txt", "-u"], files: { "ff.txt": new Uint8Array(300000).fill(0xff) } },
    { args: ["-ic", "ff.txt", "-u"], files: { "ff.txt": new Uint8Array(300).fill(0xff) } },
    { args: ["-ic", "C:\\DOCS\\LETTER.TXT"], files: { "C:\\DOCS\\LETTER.TXT": crlf } },
    // -u and -l, and the notes.
    { args: ["-ic", "café.txt"], files: { "café.txt": accents } },
    { args: ["-ic", "-u", "-l", "café.txt"], files: { "café.txt": accents } },
    { args: ["-ic", "café.txt", "-u", "-v", "π"], files: { "café.txt": accents } },
    { args: ["-ic", "-u", "quote.txt"], files: { "quote.txt": quote } },
    { args: ["-ic", "quote.txt", "-u", "-l"], files: { "quote.txt": quote } },
    { args: ["-ic", "latin.txt", "-u"], files: { "latin.txt": latin1 } },
    { args: ["-ic", "latin.txt"], files: { "latin.txt": latin1 } },
    { args: ["-ic", "-u"], files },
    { args: ["-ic", "-u"], files: { "-u": ascii } },
    { args: ["-ic", "-l", "-u", "notes.txt"], files },
    // Windows-1252 (-w) and UTF-16 (-u) texts.
    { args: ["-ic", "win.txt", "-w"], files: { "win.txt": windows } },
    { args: ["-ic", "-w", "win.txt", "-t", "-v", "caf\u00e9"], files: { "win.txt": windows } },
    { args: ["-ic", "win.txt"], files: { "win.txt": windows } },
    { args: ["-ic", "bad.txt", "/w"], files: { "bad.txt": undefinedByte } },
    { args: ["-ic", "win.txt", "-u", "-w"], files: { "win.txt": windows } },
    { args: ["-ip", "v.89t", "-w"], files: { "v.89t": notes89 } },
    { args: ["-ic", "mark.txt", "-w"], files: { "mark.txt": utf16le } },
    { args: ["-ic", "le.txt", "-u"], files: { "le.txt": utf16le } },
    { args: ["-ic", "be.txt", "-u", "-l"], files: { "be.txt": utf16be } },
    { args: ["-ic", "le.txt"], files: { "le.txt": utf16le } },
    { args: ["-ic", "lone.txt", "-t"], files: { "lone.txt": loneSurrogate } },
    // Nearest characters, and a text with many problems (where the command line has them).
    { args: ["-ic", "quote.txt", "-t"], files: { "quote.txt": quote } },
    { args: ["-ic", "-t", "-l", "quote.txt", "-v", "q"], files: { "quote.txt": quote } },
    { args: ["-ic", "many.txt", "-u"], files: { "many.txt": utf8("\u2019\u2014\u201C\r\n".repeat(8)) } },
    { args: ["-ip", "v.89t", "-t"], files: { "v.89t": notes89 } },
    // Back to the PC.
    { args: ["-ip", "v.89t"], files: { "v.89t": notes89 } },
    { args: ["-ip", "v.89t", "-u", "-l"], files: { "v.89t": notes89 } },
    { args: ["-ip", "-u", "v.92t", "-o", "back.txt"], files: { "v.92t": crlf92 } },
    { args: ["-ip", "raw.89t"], files: { "raw.89t": raw89 } },
    { args: ["-ip", "notes.txt", "-o", "out.txt"], files },
    { args: ["-ip", "short.89t"], files: { "short.89t": new Uint8Array(40) } },
    // The output: the overwrite question, the input itself, directories.
    { args: ["-ic", "notes.txt"], files: { ...files, "notes.89t": crlf }, keys: utf8("y") },
    { args: ["-ic", "notes.txt"], files: { ...files, "notes.89t": crlf }, keys: utf8("Y") },
    { args: ["-ic", "notes.txt"], files: { ...files, "notes.89t": crlf }, keys: utf8("n") },
    { args: ["-ic", "notes.txt"], files: { ...files, "notes.89t": crlf } },
    { args: ["-ip", "v.89t", "-o", "notes.txt"], files: { ...files, "v.89t": notes89 }, keys: utf8("yes") },
    { args: ["-ic", "notes.txt", "-o", "notes.txt"], files, keys: utf8("y") },
    { args: ["-ic", "notes.txt", "-o", "./notes.txt"], files },
    { args: ["-ip", "notes.txt"], files, keys: utf8("y") },
    { args: ["-ic", "notes.txt", "-o", "."], files },
    { args: ["-ic", "notes.txt", "-o", "./"], files },
    { args: ["-ic", "notes.txt", "-o", ".."], files },
    { args: ["-ic", "notes.txt", "-o", ""], files },
    { args: ["-ic", "notes.txt", "-o", "notes.txt/"], files },
    { args: ["-ic", "notes.txt", "-o", "sub/notes.89t"], files },
    { args: ["-ic", "sub/notes.txt"], files },
    { args: ["-ic", "notes.txt/"], files },
    { args: ["-ic", "notes.txt/x"], files },
    { args: ["-ic", "sub/"], files },
    { args: ["-ic", "notes.txt", "-o", "notes.txt/x.89t"], files },
    { args: ["-ic", "notes.txt", "-o", "sub/"], files },
    { args: ["-ic", "notes.txt", "-o", "./sub/../x.89t"], files },
    { args: ["-ic", "."], files },
    { args: ["-ic", ".."], files },
    // The description editor, keys piped.
    { args: ["-ic", "notes.txt", "-d"], files, keys: utf8("Chapter 3\n") },
    { args: ["-ic", "notes.txt", "-d"], files },
    { args: ["-ic", "notes.txt", "-d"], files, keys: utf8("My File!\"#$%&'()\n") },
    { args: ["-ic", "notes.txt", "-d"], files, keys: utf8("ABC\x1bignored") },
    { args: ["-ic", "notes.txt", "-d"], files, keys: utf8("AB\x08\x08\x08CD\n") },
    { args: ["-ic", "notes.txt", "-d"], files, keys: utf8(`${"0123456789".repeat(4)}XYZ\x08\n`) },
    { args: ["-ic", "notes.txt", "-d", "-u"], files, keys: utf8("Café x\u0305 \u2019\n") },
    { args: ["-ic", "notes.txt", "-d"], files, keys: utf8("Café\n") },
    { args: ["-ic", "notes.txt", "-d"], files: { ...files, "notes.89t": crlf }, keys: utf8("Memo\ny") },
    { args: ["-ic", "notes.txt", "-d"], files: { ...files, "notes.89t": crlf }, keys: utf8("Memo\n") },
  ];
};

describe("mirvex.run gives what the native program gives", () => {
  let browser;
  let session;
  before(async () => {
    browser = await launch();
    session = await openPage(browser);
  });
  after(async () => browser?.close());

  it("on every command line of the table", async () => {
    const table = cases();
    const statuses = new Set();
    for (const { args, files, keys } of table) {
      const native = runNative(args, files, keys);
      const page = await runInPage(session.page, args, files, keys);
      assert.deepEqual(comparable(page), comparable(native), `mirvex ${JSON.stringify(args)}`);
      statuses.add(native.status);
    }
    // Every status the program has is reached.
    assert.deepEqual([...statuses].sort((a, b) => a - b), [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13]);
    assert.deepEqual(session.errors, []);
  });

  it("hands over the records that its messages and notes are printed from", async () => {
    const kinds = new Set();
    for (const { args, files, keys } of cases()) {
      const what = `mirvex ${JSON.stringify(args)}`;
      const run = await runInPage(session.page, args, files, keys);
      const outcome = await runInPage(session.page, args, files, keys, "convert");
      const { failure, notes, output, fixes, text, ...printed } = outcome;
      assert.deepEqual(comparable(printed), comparable(run), what);
      // A failure for every status but 0, and one line on standard output for each problem named.
      assert.equal(failure === null, run.status === 0, what);
      if (failure) kinds.add(failure.kind);
      const placed = run.stdout.split("\n").filter((line) => / at line \d+, column \d+/.test(line));
      assert.deepEqual(
        placed.map((line) => / at line (\d+), column (\d+)/.exec(line).slice(1).map(Number)),
        (failure?.problems ?? []).filter((problem) => problem.kind !== "foreign_mark").map((problem) => [problem.line, problem.column]),
        what,
      );
      // The count of the rest says whether it stopped at the bound.
      if (failure?.kind === "not_calculator_text")
        assert.equal(failure.atLeast, run.stdout.includes("  and at least "), what);
      for (const problem of failure?.problems ?? []) {
        if (problem.kind === "no_equivalent")
          assert.ok(run.stdout.includes(`U+${problem.character.toString(16).toUpperCase().padStart(4, "0")}`), what);
      }
      // One note a line of standard error that begins so, and at most one
      // more: the advisor's next step, worded from the fixes.
      const noteLines = run.stderr.split("\n").filter((line) => line.startsWith("mirvex: note: ")).length;
      assert.ok(noteLines - notes.length === 0 || noteLines - notes.length === 1, what);
      assert.ok(Array.isArray(fixes) && typeof text === "boolean", what);
      // The output is the file the run made, under its name.
      if (output) assert.deepEqual(output.bytes, run.files[output.name], what);
      else assert.ok(run.status !== 0 || Object.keys(run.files).every((name) => name in files), what);
    }
    assert.equal(kinds.size, 13); // every failure has its record
  });

  it("fails a name in any other directory as a missing directory", async () => {
    const files = { "notes.txt": ascii };
    for (const [args, status] of [
      [["-ic", "../notes.txt"], 1],
      [["-ic", "/notes.txt"], 1],
      [["-ic", "./../notes.txt"], 1],
      [["-ic", "notes.txt", "-o", "../notes.89t"], 3],
      [["-ic", "notes.txt", "-o", "/tmp/notes.89t"], 3],
      [["-ic", "notes.txt", "-o", "/dev/stdout"], 3],
    ]) {
      const run = await runInPage(session.page, args, files);
      assert.equal(run.status, status, JSON.stringify(args));
      assert.deepEqual(Object.keys(run.files), ["notes.txt"]);
    }
  });

  it("lists the options of the native help, and makes the names the calculator takes as it does", async () => {
    const options = await session.page.evaluate(() => window.mirvex.options());
    const help = runNative(["--help"], {}).stdout;
    for (const option of options) {
      assert.ok(help.includes(`-${option.letters}`), option.letters);
      for (const line of option.help.split("\n").filter(Boolean)) assert.ok(help.includes(` ${line}\n`), line);
    }
    assert.deepEqual(
      options.filter((option) => option.group === "model").map((option) => option.letters),
      ["8", "9", "P", "V"],
    );
    const forCalcAlone = options.filter((option) => !option.toPc && option.group !== "input");
    assert.ok(help.includes(`; ${forCalcAlone.map((option) => `-${option.letters}`).join(", ").replace(/, (?!.*, )/, " and ")} are only for -ic.`));
    const given = [
      ["\u201cquotes\u201d", true, "quotes"],
      ["2nd law", true, "n2ndlaw"],
      ["\u03b4\u03b5\u03bb\u03c4\u03b1", true, "\u03b4\u03b5\u03bb\u03c4\u03b1"],
      ["\u{1F600} fun", true, "fun"],
      ["my notes", false, "mynotes"],
    ];
    const taken = await session.page.evaluate(
      (given) => given.map(([name, utf8]) => window.mirvex.nameTheCalculatorTakes(name, utf8)),
      given,
    );
    assert.deepEqual(taken, given.map(([, , name]) => name));
    for (const [, utf8, name] of given) {
      const args = ["-ic", "n.txt", "-v", name, ...(utf8 ? ["-u"] : [])];
      const run = runNative(args, { "n.txt": crlf });
      assert.equal(run.status, 0, JSON.stringify(args));
      assert.equal(run.stderr, "", JSON.stringify(args)); // no note: the calculator takes it
    }
  });

  it("starts every run afresh", async () => {
    const files = { "notes.txt": ascii };
    const first = await runInPage(session.page, ["-ic", "notes.txt"], files);
    const second = await runInPage(session.page, ["-ic", "notes.txt"], files);
    assert.deepEqual(comparable(second), comparable(first));
    assert.equal(first.stdout.endsWith("  Done"), true); // the last line, unended, is there
  });
});
