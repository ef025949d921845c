"""The paragraphs a document's event trace (qaw convert --to events) describes, worked out
here from the calls alone, apart from the package's own reading."""

import json

# Code page 437 as the screen showed it: glyphs for 0x01-0x1F and 0x7F, 0x00 for none.
_LOW = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
GLYPHS = ["\ufffd"] + list(_LOW) + [bytes([b]).decode("cp437") for b in range(0x20, 0x100)]
GLYPHS[0x7F] = "⌂"
ATTRIBUTES = {2: "bold", 3: "underline", 4: "italic", 10: "superscript", 11: "subscript",
              12: "strike"}
ALIGNMENTS = {1: "left", 2: "right", 3: "center"}


def paragraphs(trace: bytes):
    """Dicts of text, runs ((text, attributes, font) each), alignment, indents, spacing,
    page_breaks_before and ended, in order."""
    attributes, font = set(), 1
    alignment, indents, spacing = "left", (0, 0, 0), 240
    runs, breaks, pending, out = [], [], 0, []

    def put(text):
        key = (frozenset(attributes), font)
        if runs and (runs[-1][1], runs[-1][2]) == key:
            runs[-1][0] += text
        else:
            runs.append([text, *key])

    def close(ended):
        nonlocal runs, breaks, pending
        leading = 0
        for kind in breaks:
            if kind != "break":
                break
            leading += 1
        has_text = any(kind == "text" for kind in breaks)
        trailing = 0
        for kind in reversed(breaks):
            if kind != "break":
                break
            trailing += 1
        out.append({"text": "".join(r[0] for r in runs),
                    "runs": [(r[0], r[1], r[2]) for r in runs], "alignment": alignment,
                    "indents": indents, "spacing": spacing,
                    "page_breaks_before": pending + leading, "ended": ended})
        pending = trailing if has_text else 0
        runs, breaks = [], []

    for line in trace.splitlines():
        call = json.loads(line)
        routine, args = call["routine"], call["args"]
        if routine == 1:
            put(GLYPHS[args[0]])
            breaks.append("text")
        elif routine == 2 and args[0] == 3:
            put("\t")
            breaks.append("text")
        elif routine == 2 and args[0] == 4:
            put("\f")
            breaks.append("break")
        elif routine == 5 and args[0] == 1:
            close(True)
        elif routine == 5 and args[0] == 2:
            if runs:
                close(False)
        elif routine == 31:
            font = args[0]
        elif routine == 33 and args[0] == 3:
            spacing = args[1]
        elif routine == 99 and args[0] == 8:
            (attributes.add if args[2] else attributes.discard)(ATTRIBUTES[args[1]])
        elif routine == 99 and args[0] == 12:
            alignment = ALIGNMENTS[args[1]]
        elif routine == 99 and args[0] == 13:
            indents = tuple(args[1:4])
    return out
