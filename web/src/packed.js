// What the page carries packed: the module and the message catalogues lie
// in it as base64 of their gzip-compressed bytes.
export async function unpacked(element) {
  const gzipped = Uint8Array.from(atob(element.textContent.trim()), (c) => c.charCodeAt(0));
  const stream = new Blob([gzipped]).stream().pipeThrough(new DecompressionStream("gzip"));
  return new Response(stream).arrayBuffer();
}
