// Finding text: every match of a query, without regard to case, inside one paragraph.

// `text` is every paragraph's text one after another; ends[i] where paragraph i's ends.
// Returns { paragraph, start, length } for each match, start in cells of its paragraph.
export function findAll(text, ends, query) {
  const matches = [];
  const needle = String(query ?? '').toLowerCase();
  if (needle === '') return matches;
  const all = text.toLowerCase();
  let paragraph = 0;
  for (let at = all.indexOf(needle); at >= 0; at = all.indexOf(needle, at + needle.length)) {
    while (ends[paragraph] <= at) paragraph += 1;
    const start = paragraph > 0 ? ends[paragraph - 1] : 0;
    if (at + needle.length > ends[paragraph]) continue;  // across paragraphs
    matches.push({ paragraph, start: at - start, length: needle.length });
  }
  return matches;
}
