// The converter of the page: the command-line program compiled to
// WebAssembly, run in a fresh instance of the module for every call. This
// code only moves bytes in and out of the module; what a run does, and
// every answer the page asks for, comes from the program itself.
//
// window.mirvex is the converter of the page's module, defined once the
// module is compiled; the page's worker makes its own. Its run is
// synchronous:
//   mirvex.run(args, files, keys) -> {status, stdout, stderr, files}
//     args:  the command line without the program's name, an array of strings
//     files: {name: Uint8Array}, the directory the run sees as its current one
//     keys:  optional Uint8Array (or null), read as keys piped on standard input
//   stdout and stderr are decoded as new TextDecoder("utf-8") decodes them;
//   files is the directory after the run.
//   mirvex.convert(args, files, keys, shell) -> the same, and the run's
//     outcome as data: failure (null, or {kind, and its fields}), notes
//     ([{kind, count, line, column, name, suggestion, character, route: the
//     key of the words of a {route}, command}]), fixes ([{kind, edits
//     ([{action: "add", "remove" or "replace", option, value, was}]), args,
//     command, changes, answers}]: each tried, best first; command quoted
//     for shell, "cmd" on Windows or "posix", the default, and null where it
//     cannot be typed safely), text (false for a file that does not look
//     like a text), output (null, or {name, bytes}), group (after -ip of a
//     group: {written, kept, passedOver, texts: [{variable, file, kept,
//     bytes}]}, else null) and variables (after a conversion to the
//     calculator: [{file, folder, name, form}], the variable of each file,
//     two of one form being one on the calculator; else null). The messages
//     and notes printed are worded from these same records.
//   mirvex.groupExtension(args) -> the extension of a group file for the
//     model of the command line (".89g", ".92g", ".9xg" or ".v2g").
//   mirvex.mostText() -> the most calculator characters a text may hold.
//   mirvex.namesCallForUtf8(encoding, names) -> whether the names typed call
//     for -u beside a text whose bytes show it to be encoding ("ascii",
//     "utf8", "utf16" or "windows1252", as textOptions gives it).
//   mirvex.typed(args, keys) -> {text} (the command line as typed at a
//     POSIX shell, the keys piped in by printf, quoted by the program's
//     rules), or {untypable, name}: the note's kind, and the argument that
//     no quoting lets one type.
//   mirvex.preview(text, args, places) -> what a page shows of a text, as
//     the run of args reads it: {firstLine, from, shown, total, parts:
//     [{text, and line and column where it is a place marked}]}, from two
//     lines before the first of the places ([{line, column}]) and at most
//     64 KB of it.
//   mirvex.words() -> {key: English}, every row of the program's words
//     (src/core/words.hpp), as the module's export mirvex_words gives it:
//     the notes (note_<topic>), the failures (failure_<status>,
//     problem_<cause>, name_<cause>, file_<cause>) and the fixes (fix...).
//     A placeholder is a field's name in braces ({count}); a key ending in
//     _one is the singular of the key without it. The page's build puts
//     them in its English catalogue.
//   mirvex.options() -> [{letters, value, group, toCalc, toPc, text, help}]:
//     the options of the command line, one for each row of the program's
//     table of them: its letters after - or /, the name of its value ("" for
//     none), its group ("", "input", "model" or "encoding": one of a group
//     at most), the directions it is for, whether it says how the text is
//     read, and its help (lines after the first indented under it).
// The converter made from a compiled module.
export function converter(module) {
  const encoder = new TextEncoder();
  const decode = (bytes) => new TextDecoder("utf-8").decode(bytes);
  const EBADF = 8;
  const ENOSYS = 52;
  const ESPIPE = 70;
  // The module's pointers and sizes are unsigned 32-bit numbers, which
  // JavaScript receives as signed ones.
  const unsigned = (value) => value >>> 0;

  // An instance whose standard output and standard error are collected;
  // there are no other descriptors, and nothing else the system offers.
  function instantiate() {
    const streams = { 1: [], 2: [] };
    let memory = null;
    const system = {
      fd_write(fd, iovs, count, written) {
        const stream = streams[fd];
        if (!stream) return EBADF;
        const view = new DataView(memory.buffer);
        let total = 0;
        for (let i = 0; i < unsigned(count); ++i) {
          const base = view.getUint32(unsigned(iovs) + 8 * i, true);
          const length = view.getUint32(unsigned(iovs) + 8 * i + 4, true);
          stream.push(new Uint8Array(memory.buffer, base, length).slice());
          total += length;
        }
        view.setUint32(unsigned(written), total, true);
        return 0;
      },
      fd_close: () => 0,
      fd_seek: () => ESPIPE,
      fd_fdstat_get: () => EBADF,
    };
    const imports = {};
    for (const { module: from, name } of WebAssembly.Module.imports(module)) {
      imports[from] ??= {};
      imports[from][name] = system[name] ?? (() => ENOSYS);
    }
    const instance = new WebAssembly.Instance(module, imports);
    const exports = instance.exports;
    memory = exports.memory;
    exports._initialize();
    const bytes = (pointer, size) => new Uint8Array(memory.buffer, unsigned(pointer), unsigned(size));
    // Hands bytes to an entry of the module, in memory of its own.
    const lend = (data, use) => {
      const pointer = unsigned(exports.mirvex_alloc(data.length));
      bytes(pointer, data.length).set(data);
      try {
        return use(pointer, data.length);
      } finally {
        exports.mirvex_free(pointer);
      }
    };
    const answer = (size) => decode(bytes(exports.mirvex_answer(), size));
    const joined = (parts) => {
      const all = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
      let at = 0;
      for (const part of parts) {
        all.set(part, at);
        at += part.length;
      }
      return all;
    };
    return { exports, bytes, lend, answer, output: () => [joined(streams[1]), joined(streams[2])] };
  }

  function checkBytes(value, what) {
    if (!(value instanceof Uint8Array)) throw new TypeError(`${what} must be a Uint8Array`);
  }

  // A command line cannot hold a zero byte: the program would see the
  // name end there.
  const noZero = (text, what) => {
    if (text.includes("\0")) throw new TypeError(`${what} holds a NUL character: ${JSON.stringify(text)}`);
  };

  function started(args, files, keys, shell) {
    if (!Array.isArray(args) || args.some((arg) => typeof arg !== "string"))
      throw new TypeError("args must be an array of strings");
    for (const arg of args) noZero(arg, "an argument");
    if (files === null || typeof files !== "object") throw new TypeError("files must be an object");
    for (const [name, data] of Object.entries(files)) {
      noZero(name, "a file name");
      if (name === "" || name === "." || name === ".." || name.includes("/"))
        throw new TypeError(`a file name holds no "/" and names no directory: ${name}`);
      checkBytes(data, `the file ${name}`);
    }
    if (keys !== undefined && keys !== null) checkBytes(keys, "keys");
    if (shell !== undefined && shell !== "posix" && shell !== "cmd") throw new TypeError('shell must be "posix" or "cmd"');

    const instance = instantiate();
    const { exports, lend } = instance;
    for (const arg of args) lend(encoder.encode(arg), exports.mirvex_argument);
    for (const [name, data] of Object.entries(files)) {
      const encoded = encoder.encode(name);
      lend(encoded, (namePointer) =>
        lend(data, (dataPointer) => exports.mirvex_file(namePointer, encoded.length, dataPointer, data.length)));
    }
    if (keys !== undefined && keys !== null) lend(keys, exports.mirvex_keys);
    exports.mirvex_shell(shell === "cmd" ? 1 : 0);
    const status = exports.mirvex_run();
    const after = {};
    const count = unsigned(exports.mirvex_files());
    for (let i = 0; i < count; ++i) {
      const name = decode(instance.bytes(exports.mirvex_file_name(i), exports.mirvex_file_name_size(i)));
      after[name] = instance.bytes(exports.mirvex_file_data(i), exports.mirvex_file_size(i)).slice();
    }
    const [stdout, stderr] = instance.output();
    return { instance, result: { status, stdout: decode(stdout), stderr: decode(stderr), files: after } };
  }

  // The entries that answer from a file's bytes alone keep nothing between
  // calls, and share one instance; every run has a fresh one.
  let adviser = null;
  const answering = () => (adviser ??= instantiate());

  function run(args, files, keys) {
    return started(args, files, keys).result;
  }

  function convert(args, files, keys, shell) {
    const { instance, result } = started(args, files, keys, shell);
    const outcome = JSON.parse(instance.answer(instance.exports.mirvex_outcome()));
    const output = outcome.output === null ? null : { name: outcome.output, bytes: result.files[outcome.output] };
    const group = outcome.group && {
      ...outcome.group,
      texts: outcome.group.texts.map((text) => ({ ...text, bytes: text.kept ? null : result.files[text.file] })),
    };
    const { failure, notes, fixes, text, variables } = outcome;
    return { ...result, failure, notes, fixes, text, output, group: group ?? null, variables: variables ?? null };
  }

  // The entries that read a command line have it handed over first.
  const withArgs = (args) => {
    const instance = answering();
    for (const arg of args) instance.lend(encoder.encode(arg), instance.exports.mirvex_argument);
    return instance;
  };

  // Whether names typed (the file's, the folder's, the variable's, the
  // description) call for -u beside a text whose bytes show it to be
  // encoding (as textOptions names it).
  function namesCallForUtf8(encoding, names) {
    const { exports } = withArgs(names);
    return exports.mirvex_names_call_for_utf8(textEncodings.indexOf(encoding)) !== 0;
  }

  function groupExtension(args) {
    const { exports, answer } = withArgs(args);
    return answer(exports.mirvex_group_extension());
  }

  function typed(args, keys) {
    const { exports, lend, answer } = withArgs(args);
    return JSON.parse(answer(lend(keys ?? new Uint8Array(0), exports.mirvex_typed_command)));
  }

  function preview(text, args, places = []) {
    checkBytes(text, "text");
    const { exports, lend, answer } = withArgs(args);
    const pairs = new Uint8Array(Uint32Array.from(places.flatMap(({ line, column }) => [line, column])).buffer);
    return JSON.parse(
      answer(lend(text, (at, size) => lend(pairs, (pointer) => exports.mirvex_preview(at, size, pointer, places.length)))),
    );
  }

  // "variable" for a calculator variable file (it converts to the PC),
  // "text" for a PC text.
  function kind(data) {
    checkBytes(data, "data");
    const { exports, lend } = answering();
    return lend(data, exports.mirvex_kind) === 1 ? "variable" : "text";
  }

  // The -u, -l and -w that the notes of a run would suggest for a PC
  // text, and what its bytes show it to be (ASCII, which -u leaves as it
  // is, UTF-8, UTF-16 with its mark, or Windows-1252).
  const textEncodings = ["ascii", "utf8", "utf16", "windows1252"];
  function textOptions(data) {
    checkBytes(data, "data");
    const { exports, lend } = answering();
    const options = lend(data, exports.mirvex_text_options);
    const encoding = textEncodings[(options >> 4) & 3];
    return {
      utf8: (options & 1) !== 0,
      lfLineEnds: (options & 2) !== 0,
      windows1252: (options & 4) !== 0,
      text: (options & 8) === 0,
      strayBytes: (options & 64) !== 0,
      encoding,
      ascii: encoding === "ascii",
      utf16: encoding === "utf16",
    };
  }

  // The 40 characters -d stores when the text is typed, under the command
  // line given, as the program reads it (-u and -w read the keys as UTF-8).
  function description(typed, args) {
    const { exports, lend, answer } = withArgs(args);
    return answer(lend(encoder.encode(typed), exports.mirvex_stored_description));
  }

  // The calculator characters of a UTF-8 text with LF line ends, as -u -l
  // (and -t with nearest) count them; above mostText() only says it is longer.
  function textLength(data, nearest) {
    checkBytes(data, "data");
    const { exports, lend } = answering();
    return unsigned(lend(data, (pointer, length) => exports.mirvex_text_length(pointer, length, nearest ? 1 : 0)));
  }

  // The most calculator characters a text may hold.
  function mostText() {
    return unsigned(answering().exports.mirvex_most_text());
  }

  // A name the calculator takes, by the program's rule: with utf8 (-u)
  // the calculator's letters in it are kept, Greek and accented ones too;
  // without, it is read as bytes.
  function nameTheCalculatorTakes(name, utf8) {
    const { exports, lend, answer } = answering();
    return answer(
      lend(encoder.encode(name), (pointer, length) => exports.mirvex_name_the_calculator_takes(pointer, length, utf8 ? 1 : 0)),
    );
  }

  // The English of every record, key by key.
  function words() {
    const { exports, answer } = answering();
    return JSON.parse(answer(exports.mirvex_words()));
  }

  // The options of the command line, from the program's table of them.
  function options() {
    const { exports, answer } = answering();
    return JSON.parse(answer(exports.mirvex_options()));
  }

  // The file a path names, as the program takes it: the part after its
  // last directory separator.
  function fileNameOf(spec) {
    const { exports, lend, answer } = answering();
    return answer(lend(encoder.encode(spec), exports.mirvex_file_name_of));
  }

  return Object.freeze({
    run,
    convert,
    kind,
    textOptions,
    description,
    textLength,
    mostText,
    nameTheCalculatorTakes,
    namesCallForUtf8,
    fileNameOf,
    options,
    groupExtension,
    typed,
    preview,
    words,
  });
}
