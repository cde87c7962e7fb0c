// What the page holds between two events: the files picked, the typed
// notes, the boxes the user set, and the request whose results are shown.
export const state = {
  ui: null, // the controls (dom.js)
  worker: null,
  pickNumber: 0, // the pick whose files are shown
  request: 0, // the conversion whose results are shown
  nextId: 1,
  entries: [], // the picked files: {id, name, size, kind, advice, defaults, unreadable, fix}
  pasted: null, // the typed notes, as an entry of their own
  chosen: { utf8: null, lf: null }, // set once the user changes a checkbox
  links: [], // object URLs of the current downloads
  handing: 0, // messages of the current pick's files to the worker, not yet answered
  focusAfter: false, // a new pick, drop or paste moves focus to the results
  waiting: new Map(), // commands of the current request still converting, by entry id
  finished: new Map(), // outcomes of the current request, by entry id
  group: null, // the batch as one group: {command, members, outcome} or {problem}
};

// Nothing is being read or converted: the results shown are complete.
export const idle = () => state.handing === 0 && state.waiting.size === 0;

// The entries shown, the typed notes last.
export const shownEntries = () => (state.pasted ? [...state.entries, state.pasted] : state.entries);

// The files that are known and readable, the typed notes among them.
export const convertible = () => shownEntries().filter((entry) => entry.kind && !entry.unreadable);
