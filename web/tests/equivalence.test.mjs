// The page's mirvex.run against the native program: for each command line,
// the same status, standard output, standard error and files, byte for byte.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { argsOf, comparable, groupOf, launch, openPage, runInPage, runNative, utf8 } from "./harness.mjs";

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
// Texts whose runs get fixes: as Notepad's "ANSI" writes them (short, and
// more than ten accented bytes), UTF-8 with one stray byte, a picture
// renamed .txt, and bytes that Windows-1252 does not define after ten it does.
const ansi = (text) =>
  new Uint8Array([...text].map((c) => ({ "\u201c": 0x93, "\u201d": 0x94, "\u20ac": 0x80, "\u2014": 0x97 })[c] ?? c.charCodeAt(0)));
const ansiShort = ansi("Caf\u00e9 \u201cquoted\u201d 5\u20ac\r\n");
const ansiLong = ansi("\u00c9l\u00e8ve \u00e0 \u00e7a \u00f4t\u00e9 \u00ee \u00f9 \u2014 \u201cx\u201d\r\n".repeat(3));
const stray = new Uint8Array([...utf8("caf\u00e9 r\u00e9sum\u00e9 na\u00efve "), 0xff, 0x0a]);
const strayPower = new Uint8Array([...utf8("x\u00b2 \u2264 4, 30\u00b0 "), 0xe9, 0x0a]);
const picture = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52, 0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0]);
const undefinedLast = new Uint8Array([...new Array(10).fill(0x80), 0x81, 0x0d, 0x0a]);
const euro = utf8("Caf\u00e9 : 5 \u20ac\n");

// Calculator files are made by the native program from texts above.
function variable(text, ...options) {
  const made = runNative(["-ic", "v.txt", "-o", "v.89t", ...options], { "v.txt": text });
  assert.equal(made.status, 0);
  return made.files["v.89t"];
}

// Group files: of texts in two folders, one named as in the other, with
// a figure and a program among them; a text's checksum spoilt; damaged
// tables; and one of no text.
function groups() {
  const school = variable(accents, "-u", "-l", "-f", "school", "-v", "notes");
  const home = variable(crlf, "-f", "home", "-v", "notes");
  const other = variable(ascii, "-f", "home", "-v", "fig");
  const both = groupOf([{ bytes: school }, { bytes: home }, { bytes: other, type: 0x0e }, { bytes: variable(crlf, "-v", "Con"), type: 0x12 }]);
  const spoilt = groupOf([{ bytes: school }, { bytes: variable(mixed, "-v", "Memo") }]);
  spoilt[spoilt.length - 1] ^= 1;
  const changed = (at, bytes) => {
    const copy = both.slice();
    copy.set(bytes, at);
    return copy;
  };
  const entry = (index) => 60 + 16 * index; // folder school, notes, folder home, notes, fig, folder main, Con
  return {
    both,
    spoilt,
    noText: groupOf([{ bytes: school, type: 0x0e }, { bytes: home, type: 0x04 }]),
    cut: both.subarray(0, 100),
    noMarker: changed(entry(both[58]) + 4, [0xa5, 0xa5]),
    overlap: changed(entry(3), both.subarray(entry(1), entry(1) + 4)),
  };
}

const cases = () => {
  const notes89 = variable(accents, "-u", "-l");
  const crlf92 = variable(crlf, "-9");
  const raw89 = variable(accents); // UTF-8 bytes copied: high bytes for -ip
  const voyage = variable(crlf, "-V");
  const files = { "notes.txt": ascii };
  const chapters = { "Chapter 1 notes.txt": crlf, "Chapter 2 notes.txt": ascii, "chapter 3 notes.txt": mixed };
  const texts = { "a.txt": crlf, "b b.txt": ascii, "2nd.txt": mixed, "quote.txt": quote, "café.txt": accents };
  const group = groups();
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
    // Several texts into a group, named as the calculator takes them.
    { args: ["-ic", "Chapter 1 notes.txt", "Chapter 2 notes.txt", "chapter 3 notes.txt", "-o", "mirvex.89g"], files: chapters },
    { args: ["-ic", "a.txt", "b b.txt", "2nd.txt", "-o", "notes.89g"], files: texts },
    { args: ["-ic", "a.txt", "b b.txt", "-9", "-o", "notes.92g"], files: texts },
    { args: ["-ic", "a.txt", "b b.txt", "-o", "NOTES.9XG", "-l"], files: texts },
    { args: ["-ic", "café.txt", "a.txt", "-u", "-l", "-f", "work", "-o", "n.v2g", "-d"], files: texts, keys: utf8("Unit 4\n") },
    { args: ["-ic", "café.txt", "quote.txt", "-t", "-o", "n.89g"], files: texts },
    { args: ["-ic", "a.txt", "-o", "one.89g"], files: texts },
    { args: ["-ic", "a.txt", "b b.txt", "-9", "-o", "n.89g"], files: texts },
    { args: ["-ic", "a.txt", "b b.txt", "-v", "x", "-o", "n.89g"], files: texts },
    { args: ["-ic", "a.txt", "b b.txt", "-o", "n.89g", "-p", "2"], files: texts },
    { args: ["-ic", "a.txt", "quote.txt", "café.txt", "-u", "-o", "n.89g"], files: texts },
    { args: ["-ic", "a.txt", "missing.txt", "-o", "n.89g"], files: texts },
    { args: ["-ic", "a.txt", "n.89g", "-o", "n.89g"], files: { ...texts, "n.89g": crlf }, keys: utf8("y") },
    { args: ["-ic", "a.txt", "b b.txt", "-o", "n.89g"], files: { ...texts, "n.89g": crlf }, keys: utf8("n") },
    { args: ["-ic", "a.txt", "b b.txt", "-o", "n.89g"], files: { ...texts, "n.89g": crlf }, keys: utf8("y") },
    // The texts of a group back to the PC, each in a file of its own.
    { args: ["-ip", "g.89g"], files: { "g.89g": group.both } },
    { args: ["-ip", "g.89g", "-u", "-l"], files: { "g.89g": group.both } },
    { args: ["-ip", "g.89g", "-u", "-o", "."], files: { "g.89g": group.both } },
    { args: ["-ip", "g.89g", "-o", "notes.txt"], files: { "g.89g": group.both, "notes.txt": ascii } },
    { args: ["-ip", "g.89g", "-u"], files: { "g.89g": group.both, "home.notes.txt": ascii }, keys: utf8("n") },
    { args: ["-ip", "g.89g", "-l"], files: { "g.89g": group.spoilt } },
    { args: ["-ip", "g.89g"], files: { "g.89g": group.noText } },
    { args: ["-ip", "g.89g"], files: { "g.89g": group.cut } },
    { args: ["-ip", "g.89g"], files: { "g.89g": group.noMarker } },
    { args: ["-ip", "g.89g"], files: { "g.89g": group.overlap } },
    // What the advisor fixes, and where no fix converts (the kinds of the
    // fixes offered, best first).
    { args: ["-ic", "w.txt", "-u"], files: { "w.txt": ansiShort }, fixes: ["nearest"] },
    { args: ["-ic", "w.txt", "-t"], files: { "w.txt": ansiShort }, fixes: ["windows1252"] },
    { args: ["-ic", "w.txt", "-u"], files: { "w.txt": ansiLong }, fixes: ["nearest"] },
    { args: ["-ic", "w.txt", "-w", "-v", "my text"], files: { "w.txt": ansiLong }, fixes: ["nearest"] },
    { args: ["-ic", "s.txt", "-u"], files: { "s.txt": stray }, fixes: [] },
    { args: ["-ic", "s.txt", "-w"], files: { "s.txt": stray }, fixes: [] },
    { args: ["-ic", "x.txt", "-w"], files: { "x.txt": strayPower }, fixes: [] },
    { args: ["-ic", "e.txt", "-w"], files: { "e.txt": undefinedLast }, fixes: [] },
    { args: ["-ic", "p.txt", "-u"], files: { "p.txt": picture }, fixes: [] },
    { args: ["-ic", "p.txt", "-t"], files: { "p.txt": picture }, fixes: [] },
    { args: ["-ic", "c.txt", "-w"], files: { "c.txt": euro }, fixes: ["nearest"] },
    { args: ["-ic", "c.txt", "-w", "-t"], files: { "c.txt": euro }, fixes: ["utf8"] },
    { args: ["-ic", "\u201cquotes\u201d.txt", "-u"], files: { "\u201cquotes\u201d.txt": crlf }, fixes: ["variable_name"] },
    { args: ["-ic", "\u2014 notes.txt", "-u", "-l"], files: { "\u2014 notes.txt": crlf }, fixes: ["variable_name"] },
    { args: ["-ic", "\u{1F600} fun.txt"], files: { "\u{1F600} fun.txt": crlf }, fixes: ["variable_name"] },
    { args: ["-ic", "my notes.txt", "-d"], files: { "my notes.txt": crlf }, keys: utf8("Unit 4\n"), fixes: ["variable_name"] },
    { args: ["-ic", "crlf.txt", "-f", "my work"], files: { "crlf.txt": crlf }, fixes: ["folder_name"] },
    { args: ["-ip", "v.89t", "-w", "-l"], files: { "v.89t": variable(crlf) }, fixes: ["without"] },
    { args: ["-ic", name79, "-l"], files: { [name79]: ascii }, fixes: ["fits"] },
    { args: ["-ic", name79], files: { [name79]: mixed }, fixes: ["fits"] },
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
    assert.deepEqual([...statuses].sort((a, b) => a - b), [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14]);
    assert.deepEqual(session.errors, []);
  });

  it("hands over the records that its messages and notes are printed from", async () => {
    const kinds = new Set();
    for (const { args, files, keys } of cases()) {
      const what = `mirvex ${JSON.stringify(args)}`;
      const run = await runInPage(session.page, args, files, keys);
      const outcome = await runInPage(session.page, args, files, keys, "convert");
      const { failure, notes, output, fixes, text, group, variables, ...printed } = outcome;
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
      else assert.ok(run.status !== 0 || group || Object.keys(run.files).every((name) => name in files), what);
      // Each text of a group is a file the run wrote, in the order it said
      // so, and the counts are those of its last line.
      if (group) {
        const said = Array.from(run.stdout.matchAll(/^Converting from \S+ \((.*)\) to (.*)$/gm), (line) => line.slice(1));
        assert.deepEqual(group.texts.map((text) => [text.variable, text.file]), said, what);
        for (const text of group.texts) assert.deepEqual(text.bytes, text.kept ? null : run.files[text.file], what);
        const [, written, kept, passedOver] = /(\d+) texts? written, (\d+) kept, (\d+) other/.exec(run.stdout).map(Number);
        assert.deepEqual([group.written, group.kept, group.passedOver], [written, kept, passedOver], what);
        assert.equal(group.texts.filter((text) => text.kept).length, kept, what);
      }
      // The variables written are those of the output's header or table
      // (the calculator's characters, as -u -f -v store them), each of its
      // own form.
      assert.equal(variables !== null, output !== null && args.some((arg) => /^[-/]ic$/.test(arg)), what);
      if (variables) {
        const hex = (bytes) => Buffer.from(bytes).toString("hex");
        const bytes = output.bytes;
        const table = bytes[58] > 1 ? Array.from({ length: bytes[58] }, (_, index) => bytes.subarray(60 + 16 * index)) : [];
        const stored = table.length === 0
          ? [[bytes.subarray(10, 18), bytes.subarray(64, 72)]]
          : table.filter((entry) => entry[12] !== 0x1f).map((entry) => [table[0].subarray(4, 12), entry.subarray(4, 12)]);
        const named = variables.map(({ folder, name }) => {
          const one = runNative(["-ic", "n.txt", "-u", "-f", folder, "-v", name], { "n.txt": ascii });
          const [, file] = Object.entries(one.files).find(([made]) => made !== "n.txt");
          return [file.subarray(10, 18), file.subarray(64, 72)];
        });
        assert.deepEqual(named.map((pair) => pair.map(hex)), stored.map((pair) => pair.map(hex)), what);
        assert.equal(new Set(variables.map((one) => one.form)).size, variables.length, what);
      }
    }
    assert.equal(kinds.size, 14); // every failure has its record
  });

  it("converts with every fix its outcome hands over, as the native program does with the fix's arguments", async () => {
    const kinds = new Set();
    for (const { args, files, keys, fixes: expected } of cases()) {
      const { fixes } = await runInPage(session.page, args, files, keys, "convert");
      const what = `mirvex ${JSON.stringify(args)}`;
      if (expected) assert.deepEqual(fixes.map((fix) => fix.kind), expected, what);
      for (const fix of fixes) {
        kinds.add(fix.kind);
        const fixed = `${what} fixed: ${JSON.stringify(fix.args)}`;
        // A fix that puts the input under a name that fits finds it there.
        const renamed = fix.changes.renamesInput ? fix.edits.find((edit) => edit.was in files) : null;
        const given = renamed ? { [renamed.value]: files[renamed.was] } : files;
        const native = runNative(fix.args, given, keys);
        assert.equal(native.status, 0, `${fixed}: ${native.stdout}`);
        assert.deepEqual(comparable(await runInPage(session.page, fix.args, given, keys)), comparable(native), fixed);
        if (fix.command !== null) assert.deepEqual(argsOf(fix.command), fix.args, fixed);
        // What -t replaces is what the run tells.
        if (fix.kind === "nearest") assert.ok(fix.changes.replaced > 0 && fix.changes.replacements.length > 0, fixed);
      }
    }
    assert.deepEqual([...kinds].sort(), ["direction", "fits", "folder_name", "help", "line_ends", "nearest", "utf8", "variable_name", "windows1252", "without"]);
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
