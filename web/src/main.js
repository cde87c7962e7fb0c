// The page's one script. In the page it compiles the module, defines
// window.mirvex and starts the page, whose worker is made of this same
// script; in that worker, where there is no document, it serves the page.
import { converter } from "./converter.js";
import { showNotices, unpacked } from "./packed.js";
import { failed, start } from "./page.js";
import { serve } from "./worker.js";
import { readCatalogues } from "./words.js";

if (typeof document === "undefined") {
  serve(self);
} else {
  const source = document.currentScript.textContent;
  const byId = (id) => document.getElementById(id);
  const words = Promise.all([readCatalogues(byId("mirvex-messages")), showNotices(byId("mirvex-notices"), byId("library-notices"))]);
  unpacked(byId("mirvex-module"))
    .then((bytes) => WebAssembly.compile(bytes))
    .then(
      async (module) => {
        window.mirvex = converter(module);
        window.dispatchEvent(new CustomEvent("mirvex-ready", { detail: { module } }));
        await words;
        start(module, source);
      },
      async (error) => {
        window.dispatchEvent(new CustomEvent("mirvex-failed", { detail: error }));
        await words;
        failed();
      },
    );
}
