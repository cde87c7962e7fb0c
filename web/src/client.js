// The worker's client: the worker is made from the page's own script (a
// blob: URL of its text, which starts the worker's side when it finds no
// document), and given the compiled module. Where a worker cannot be made,
// the same code answers beside the page, through the same messages.
import { serve } from "./worker.js";

export function startWorker(module, source, received) {
  try {
    const url = URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
    const worker = new Worker(url);
    worker.onmessage = ({ data }) => received(data);
    worker.postMessage({ type: "module", module });
    return worker;
  } catch {
    let beside = null;
    serve({
      postMessage: (data) => setTimeout(() => received(data), 0),
      set onmessage(handler) {
        beside = handler;
      },
    });
    const post = (data) => setTimeout(() => beside({ data }), 0);
    post({ type: "module", module });
    return { postMessage: post };
  }
}
