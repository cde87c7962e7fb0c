// What the page carries packed: the module, the message catalogues and the
// notices of the libraries in the module lie in it as base64 of their
// gzip-compressed bytes.
export async function unpacked(element) {
  const gzipped = Uint8Array.from(atob(element.textContent.trim()), (c) => c.charCodeAt(0));
  const stream = new Blob([gzipped]).stream().pipeThrough(new DecompressionStream("gzip"));
  return new Response(stream).arrayBuffer();
}

// The notices, each under the name of its library.
export async function showNotices(element, into) {
  const notices = JSON.parse(new TextDecoder().decode(await unpacked(element)));
  for (const [name, text] of Object.entries(notices)) {
    const heading = document.createElement("h3");
    heading.textContent = name;
    const pre = document.createElement("pre");
    pre.textContent = text;
    into.append(heading, pre);
  }
}
