// The converter of the page: the command-line program compiled to
// WebAssembly, run in a fresh instance of the module for every call. This
// script only moves bytes in and out of the module; what a run does, and
// every answer the page asks for, comes from the program itself.
//
// window.mirvex is defined once the module is compiled. Its run is
// synchronous:
//   mirvex.run(args, files, keys) -> {status, stdout, stderr, files}
//     args:  the command line without the program's name, an array of strings
//     files: {name: Uint8Array}, the directory the run sees as its current one
//     keys:  optional Uint8Array (or null), read as keys piped on standard input
//   stdout and stderr are decoded as new TextDecoder("utf-8") decodes them;
//   files is the directory after the run.
"use strict";

(() => {
  const encoder = new TextEncoder();
  const decode = (bytes) => new TextDecoder("utf-8").decode(bytes);

  // The module lies in the page as base64 of its gzip-compressed bytes.
  async function compile() {
    const packed = document.getElementById("mirvex-module").textContent.trim();
    const gzipped = Uint8Array.from(atob(packed), (c) => c.charCodeAt(0));
    const stream = new Blob([gzipped]).stream().pipeThrough(new DecompressionStream("gzip"));
    return WebAssembly.compile(await new Response(stream).arrayBuffer());
  }

  const EBADF = 8;
  const ENOSYS = 52;
  const ESPIPE = 70;

  // An instance whose standard output and standard error are collected;
  // there are no other descriptors, and nothing else the system offers.
  function instantiate(module) {
    const streams = { 1: [], 2: [] };
    let memory = null;
    const system = {
      fd_write(fd, iovs, count, written) {
        const stream = streams[fd];
        if (!stream) return EBADF;
        const view = new DataView(memory.buffer);
        let total = 0;
        for (let i = 0; i < count; ++i) {
          const base = view.getUint32(iovs + 8 * i, true);
          const length = view.getUint32(iovs + 8 * i + 4, true);
          stream.push(new Uint8Array(memory.buffer, base, length).slice());
          total += length;
        }
        view.setUint32(written, total, true);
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
    const bytes = (pointer, size) => new Uint8Array(memory.buffer, pointer, size);
    // Hands bytes to an entry of the module, in memory of its own.
    const lend = (data, use) => {
      const pointer = exports.mirvex_alloc(data.length);
      bytes(pointer, data.length).set(data);
      try {
        return use(pointer, data.length);
      } finally {
        exports.mirvex_free(pointer);
      }
    };
    const joined = (parts) => {
      const all = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
      let at = 0;
      for (const part of parts) {
        all.set(part, at);
        at += part.length;
      }
      return all;
    };
    return { exports, bytes, lend, output: () => [joined(streams[1]), joined(streams[2])] };
  }

  function checkBytes(value, what) {
    if (!(value instanceof Uint8Array)) throw new TypeError(`${what} must be a Uint8Array`);
  }

  function makeApi(module) {
    function run(args, files, keys) {
      if (!Array.isArray(args) || args.some((arg) => typeof arg !== "string"))
        throw new TypeError("args must be an array of strings");
      if (files === null || typeof files !== "object") throw new TypeError("files must be an object");
      for (const [name, data] of Object.entries(files)) {
        if (name === "" || name === "." || name === ".." || name.includes("/"))
          throw new TypeError(`a file name holds no "/" and names no directory: ${name}`);
        checkBytes(data, `the file ${name}`);
      }
      if (keys !== undefined && keys !== null) checkBytes(keys, "keys");

      const { exports, bytes, lend, output } = instantiate(module);
      for (const arg of args) lend(encoder.encode(arg), exports.mirvex_argument);
      for (const [name, data] of Object.entries(files)) {
        const encoded = encoder.encode(name);
        lend(encoded, (namePointer) =>
          lend(data, (dataPointer) =>
            exports.mirvex_file(namePointer, encoded.length, dataPointer, data.length)));
      }
      if (keys !== undefined && keys !== null) lend(keys, exports.mirvex_keys);
      const status = exports.mirvex_run();
      const after = {};
      const count = exports.mirvex_files();
      for (let i = 0; i < count; ++i) {
        const name = decode(bytes(exports.mirvex_file_name(i), exports.mirvex_file_name_size(i)));
        after[name] = bytes(exports.mirvex_file_data(i), exports.mirvex_file_size(i)).slice();
      }
      const [stdout, stderr] = output();
      return { status, stdout: decode(stdout), stderr: decode(stderr), files: after };
    }

    // "variable" for a calculator variable file (it converts to the PC),
    // "text" for a PC text.
    function kind(data) {
      checkBytes(data, "data");
      const { exports, lend } = instantiate(module);
      return lend(data, exports.mirvex_kind) === 1 ? "variable" : "text";
    }

    // The -u and -l that the notes of a run would suggest for a PC text.
    function textOptions(data) {
      checkBytes(data, "data");
      const { exports, lend } = instantiate(module);
      const options = lend(data, exports.mirvex_text_options);
      const encodings = ["ascii", "utf8", "utf16", "windows1252"];
      return {
        utf8: (options & 1) !== 0,
        lfLineEnds: (options & 2) !== 0,
        windows1252: (options & 4) !== 0,
        encoding: encodings[options >> 4],
      };
    }

    // The 40 characters -d stores when the text is typed, with -u or without.
    function description(typed, utf8) {
      const { exports, bytes, lend } = instantiate(module);
      const size = lend(encoder.encode(typed), (pointer, length) =>
        exports.mirvex_description(pointer, length, utf8 ? 1 : 0));
      return decode(bytes(exports.mirvex_answer(), size));
    }

    return Object.freeze({ run, kind, textOptions, description });
  }

  compile().then(
    (module) => {
      window.mirvex = makeApi(module);
      window.dispatchEvent(new Event("mirvex-ready"));
    },
    (error) => {
      window.dispatchEvent(new CustomEvent("mirvex-failed", { detail: error }));
    },
  );
})();
