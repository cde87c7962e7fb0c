// The page's worker (or, where no worker can be made, the same code beside
// the page): it reads the files picked, keeps their bytes, and converts them
// one at a time, newest request first. Only what the page shows crosses
// back: each file's kind, the results, and previews of at most 64 KB.
import { converter } from "./converter.js";

const previewLimit = 64 * 1024; // bytes of a text shown at most

// A text is shown in the encoding it is read in: UTF-8, Windows-1252
// under -w, UTF-16 by its mark.
function decoderFor(bytes, encoding) {
  if (encoding === "utf16") return new TextDecoder(bytes[0] === 0xfe ? "utf-16be" : "utf-16le");
  return new TextDecoder(encoding === "windows1252" ? "windows-1252" : "utf-8");
}

// A text for the preview: at most previewLimit bytes of it, from a line.
function head(bytes, firstLine = 1, from = 0, encoding = "utf8") {
  const shown = bytes.subarray(from, Math.min(bytes.length, from + previewLimit));
  const text = decoderFor(bytes, encoding).decode(shown, { stream: true });
  return { text, firstLine, from, shown: shown.length, total: bytes.length };
}

// The lines around the places a failure names, from two lines before the
// first (lines end at LF, CR LF and a lone CR, as the program counts them).
function around(bytes, places, encoding) {
  const first = Math.max(1, Math.min(...places.map((place) => place.line)) - 2);
  let line = 1;
  let start = first === 1 ? 0 : bytes.length;
  for (let i = 0; i < bytes.length && line < first; ++i) {
    if (bytes[i] !== 10 && bytes[i] !== 13) continue;
    if (bytes[i] === 13 && bytes[i + 1] === 10) ++i;
    if (++line === first) start = i + 1;
  }
  return head(bytes, first, start, encoding);
}

export function serve(scope) {
  let mirvex = null;
  const files = new Map(); // the bytes of the files kept, by id
  let pick = 0; // the pick whose files are kept
  let latest = 0;
  let queue = [];
  let scheduled = false;

  // The text of a variable file as the calculator holds it, in UTF-8.
  const calculatorText = (variable) => {
    const back = mirvex.run(["-ip", "v", "-u", "-l", "-o", "t"], { v: variable });
    return head(back.files.t ?? new Uint8Array(0));
  };

  // One job's result, and the buffers it hands over. A run that throws is a
  // fault of the page: the file gets a failed result, not one that waits
  // for ever.
  function work(job) {
    try {
      return run(job);
    } catch (error) {
      console.error(error);
      const preview = head(files.get(job.id) ?? new Uint8Array(0));
      return { done: { id: job.id, status: null, failure: { kind: "page" }, notes: [], output: null, preview }, buffers: [] };
    }
  }

  function run(job) {
    const bytes = files.get(job.id);
    const result = mirvex.convert(job.args, { [job.runName]: bytes }, job.keys ?? undefined);
    let preview;
    const places = result.failure?.problems ?? [];
    if (job.kind === "variable") preview = calculatorText(bytes);
    else if (result.output) preview = calculatorText(result.output.bytes);
    else if (places.length > 0 && job.encoding !== "utf16") preview = around(bytes, places, job.encoding);
    else preview = head(bytes, 1, 0, job.encoding);
    const output = result.output && { name: result.output.name, bytes: result.output.bytes };
    const done = { id: job.id, status: result.status, failure: result.failure, notes: result.notes, output, preview };
    return { done, buffers: output ? [output.bytes.buffer] : [] };
  }

  // Jobs run for a few milliseconds at a time, their results sent
  // together; between two slices a newer request is heard and the older
  // jobs dropped.
  const slice = 8;
  const channel = new MessageChannel();
  function step() {
    scheduled = false;
    queue = queue.filter((job) => job.request === latest);
    const results = [];
    const buffers = [];
    const start = performance.now();
    while (queue.length > 0 && performance.now() - start < slice) {
      const { done, buffers: handed } = work(queue.shift());
      results.push(done);
      buffers.push(...handed);
    }
    if (results.length > 0) scope.postMessage({ type: "results", request: latest, results }, buffers);
    if (queue.length > 0) schedule();
  }
  function schedule() {
    if (scheduled) return;
    scheduled = true;
    channel.port2.postMessage(null);
  }
  channel.port1.onmessage = step;

  // What the page is told of a file it handed over.
  const known = (id, bytes) => {
    files.set(id, bytes);
    const kind = mirvex.kind(bytes);
    return { id, kind, advice: kind === "text" ? mirvex.textOptions(bytes) : null, unreadable: null };
  };

  // A pick's files are read here, never on the page's thread; the typed
  // notes come as their bytes. A newer pick supersedes an older one whose
  // files are still being read: those are not kept.
  async function take({ pick: number, replace, files: given }) {
    if (replace) {
      files.clear();
      pick = number;
    }
    const typed = given.filter((file) => file.bytes);
    const info = typed.map(({ id, bytes }) => known(id, bytes));
    const read = await Promise.all(
      given
        .filter((file) => !file.bytes)
        .map(async ({ id, file }) => {
          try {
            const bytes = new Uint8Array(await file.arrayBuffer());
            return number === pick ? known(id, bytes) : { id, kind: null, advice: null, unreadable: null };
          } catch (error) {
            // The reason by its name, which the page words in its language.
            return { id, kind: null, advice: null, unreadable: error?.name || "Error" };
          }
        }),
    );
    scope.postMessage({ type: "files", pick: number, info: [...read, ...info] });
  }

  scope.onmessage = ({ data }) => {
    if (data.type === "module") {
      mirvex = converter(data.module);
    } else if (data.type === "files") {
      take(data);
    } else if (data.type === "convert") {
      latest = data.request;
      queue = data.jobs.map((job) => ({ ...job, request: data.request }));
      schedule();
    }
  };
}
