// The page's controls, by their ids, and the elements the results are drawn with.
export const byId = (id) => document.getElementById(id);

export function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

export function controls() {
  const ids = {
    files: "files",
    drop: "drop",
    paste: "paste",
    pasteName: "paste-name",
    pasteCount: "paste-count",
    model: "model",
    folder: "folder",
    variable: "variable",
    description: "description",
    stored: "description-stored",
    position: "position",
    utf8: "utf8",
    lf: "lf",
    nearest: "nearest",
    status: "status",
    busy: "busy",
    heading: "results-heading",
    results: "results",
    downloadAll: "download-all",
    downloadGroup: "download-group",
    groupAbout: "group-about",
    language: "language",
    forget: "forget",
  };
  return Object.fromEntries(Object.entries(ids).map(([name, id]) => [name, byId(id)]));
}
