// What the viewer says of a document it opens: why it could not, or what is wrong with
// what it shows, in qaw check's words made sentences.
export function sentence(message) {
  return `${message.charAt(0).toUpperCase()}${message.slice(1)}.`;
}

// A file the viewer could not open: the reason, and for a damaged one the judge's.
export function refusalMessage(error) {
  const reason = error.verdict?.kind === 'damaged' ? ` ${sentence(error.verdict.reason)}` : '';
  return sentence(error.message) + reason;
}

// [message, kind] for a document read through, or null when there is nothing to say.
// damaged: the verdict's or a read's.
export function verdictMessage(doc, verdict, damaged) {
  if (damaged) {
    const read = doc.paragraphCount;
    const kept = !doc.damaged ? 'what the module reads of it is shown' :
      read === 0 ? 'none of its paragraphs could be read' :
      read === 1 ? 'only its first paragraph could be read' :
      `only its first ${read} paragraphs could be read`;
    return [`The document is damaged: ${verdict.reason || 'a read of the module fails'}; ` +
      `${kept} (qaw salvage recovers what it still holds).`, 'error'];
  }
  if (doc.paragraphCount === 0) return ['The document holds no text.', 'note'];
  // Sound, but holding what the module leaves out, as qaw check warns.
  if (verdict.warnings.length > 0) return [verdict.warnings.map(sentence).join(' '), 'note'];
  return null;
}
