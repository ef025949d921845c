// How the viewer reads the document it shows (`view`: its state's document, the first
// paragraph of each page, and whether a page was drawn): on at once until the page asked
// for is laid out for good, the rest in turns between frames, so that the page stays live.
const SOME_PARAGRAPHS = 16;  // paragraphs read at a time while a page waits for them
const TURN_MS = 8;           // time the reading of the rest takes from the page at a time

// A page is laid out for good once a page follows it or the document is read through:
// reads on now until page n is, calling paginate() as the pages grow.
export function readUntilLaidOut(view, n, paginate) {
  const doc = view.document;
  if (doc.indexed || (n + 1 < view.starts.length && doc.paragraphCount > 0)) return;
  while (!doc.indexStep(SOME_PARAGRAPHS)) {
    paginate();
    if (n + 1 < view.starts.length) return;
  }
  paginate();
}

// Reads the rest of doc in turns of a few milliseconds, calling turned() after each (the
// page count grows as it goes). Resolves true once it is read through, false as soon as
// another document is shown.
export function readInTurns(view, doc, turned) {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    // A page drawn is painted before the reading goes on, which would keep the frame
    // waiting (a hidden page has no frames: there the reading goes on a little later).
    const next = () => {
      const drawn = view.drawn;
      view.drawn = false;
      Promise.race([drawn && new Promise(requestAnimationFrame),
        drawn && new Promise((wake) => setTimeout(wake, 100))])
        .then(() => channel.port2.postMessage(0));
    };
    channel.port1.onmessage = () => {
      if (view.document !== doc) {
        channel.port1.close();
        resolve(false);
        return;
      }
      const until = performance.now() + TURN_MS;
      while (!doc.indexed && performance.now() < until) doc.indexStep();
      turned();
      if (doc.indexed) {
        channel.port1.close();
        resolve(true);
      } else {
        next();
      }
    };
    next();
  });
}
