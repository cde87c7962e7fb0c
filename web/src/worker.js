// The page's worker (or, where no worker can be made, the same code beside
// the page): it reads the files picked, keeps their bytes, and converts them
// one at a time, newest request first. Only what the page shows crosses
// back: each file's kind, the results, and previews of at most 64 KB, as
// the program shows a text.
import { converter } from "./converter.js";

export function serve(scope) {
  let mirvex = null;
  const files = new Map(); // the bytes of the files kept, by id
  let pick = 0; // the pick whose files are kept
  let latest = 0;
  let queue = [];
  let scheduled = false;

  // What the page shows of a text the calculator holds, in UTF-8.
  const utf8Text = (text) => mirvex.preview(text, ["-ic", "t", "-u"]);

  // The text of a variable file as the calculator holds it.
  const calculatorText = (variable) => {
    const back = mirvex.run(["-ip", "v", "-u", "-l", "-o", "t"], { v: variable });
    return back.files.t ? utf8Text(back.files.t) : null;
  };

  // Each text of a group the run wrote, with its text as the calculator
  // holds it: the texts of the group in UTF-8 come in the same order.
  const groupTexts = (result, group) => {
    const back = mirvex.convert(["-ip", "v", "-u", "-l"], { v: group }).group;
    return result.group.texts
      .map((text, index) => ({ ...text, preview: utf8Text(back?.texts[index]?.bytes ?? new Uint8Array(0)) }))
      .filter((text) => !text.kept)
      .map(({ variable, file, bytes, preview }) => ({ variable, name: file, bytes, preview }));
  };

  // One job's result, and the buffers it hands over. A run that throws is a
  // fault of the page: the file gets a failed result, not one that waits
  // for ever.
  function work(job) {
    try {
      return run(job);
    } catch (error) {
      console.error(error);
      const preview = job.members ? null : mirvex.preview(files.get(job.id) ?? new Uint8Array(0), job.args);
      return { done: { id: job.id, status: null, failure: { kind: "page" }, notes: [], fixes: [], output: null, preview }, buffers: [] };
    }
  }

  // The texts of the batch as one group, under the names they ran with.
  function runGroup(job) {
    const given = Object.fromEntries(job.members.map(({ id, runName }) => [runName, files.get(id)]));
    const result = mirvex.convert(job.args, given, job.keys ?? undefined);
    const output = result.output && { name: result.output.name, bytes: result.output.bytes };
    const { status, failure, notes, fixes, variables } = result;
    return { done: { id: job.id, status, failure, notes, fixes, output, variables }, buffers: output ? [output.bytes.buffer] : [] };
  }

  function run(job) {
    if (job.members) return runGroup(job);
    const bytes = files.get(job.id);
    const result = mirvex.convert(job.args, { [job.runName]: bytes }, job.keys ?? undefined);
    let preview;
    let texts = null;
    if (result.group) texts = groupTexts(result, bytes);
    if (job.kind === "variable") preview = texts ? null : calculatorText(bytes);
    else if (result.output) preview = calculatorText(result.output.bytes);
    else preview = mirvex.preview(bytes, job.args, result.failure?.problems ?? []);
    const output = result.output && { name: result.output.name, bytes: result.output.bytes };
    const { status, failure, notes, fixes, variables } = result;
    const done = { id: job.id, status, failure, notes, fixes, output, preview, texts, variables };
    const buffers = [output, ...(texts ?? [])].filter(Boolean).map((made) => made.bytes.buffer);
    return { done, buffers };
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
