// "Download all": one .zip of every converted result, under the names of
// their downloads; a name that comes twice gets " (2)", " (3)"... before
// its extension, as a browser names a second download.
import { zipSync } from "fflate";
import { element } from "./dom.js";

export function zipNames(outputs) {
  const names = [];
  const taken = new Set();
  for (const { name: given } of outputs) {
    const dot = given.lastIndexOf(".");
    let name = given;
    for (let n = 2; taken.has(name); ++n) name = `${given.slice(0, dot)} (${n})${given.slice(dot)}`;
    taken.add(name);
    names.push(name);
  }
  return names;
}

export function downloadAll(outcomes) {
  const outputs = [...outcomes].filter((outcome) => outcome.output).map((outcome) => outcome.output);
  const names = zipNames(outputs);
  const files = Object.fromEntries(outputs.map((output, index) => [names[index], [output.bytes, { level: 0 }]]));
  const url = URL.createObjectURL(new Blob([zipSync(files)], { type: "application/zip" }));
  const link = element("a");
  link.href = url;
  link.download = "mirvex.zip";
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}
