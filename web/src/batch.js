// The batch's downloads. "Download all": one .zip of every converted
// result, under the names of their downloads; a name that comes twice gets
// " (2)", " (3)"... before its extension, as a browser names a second
// download. "Download as one group": the group file the program wrote of
// every converted text.
import { zipSync } from "fflate";
import { element } from "./dom.js";
import { state } from "./state.js";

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

// The files a result gives: its output, or each text of a group.
export const outputsOf = (outcome) => (outcome?.output ? [outcome.output] : (outcome?.texts ?? []));

function save(blob, name) {
  const url = URL.createObjectURL(blob);
  const link = element("a");
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

export function downloadAll(outcomes) {
  const outputs = [...outcomes].flatMap(outputsOf);
  const names = zipNames(outputs);
  const files = Object.fromEntries(outputs.map((output, index) => [names[index], [output.bytes, { level: 0 }]]));
  save(new Blob([zipSync(files)], { type: "application/zip" }), "mirvex.zip");
}

export function downloadGroup() {
  const output = state.group?.outcome?.output;
  if (output) save(new Blob([output.bytes], { type: "application/octet-stream" }), output.name);
}
