"""LibreOffice's text export of our ODT, as qaw --to text predicts it."""


def expected_office_text(text):
    """qaw's text as LibreOffice shows the ODT: a page break (\\f in the text) starts a new
    paragraph with the text after it; a break that no text follows before the next break or
    the end makes an empty paragraph for its blank page. Text after the last line end (a
    document whose last paragraph was cut off) is a paragraph too."""
    paragraphs = []
    pending = False
    lines = text.split("\n")
    if lines[-1] == "":
        lines.pop()
    for line in lines:
        pieces = line.split("\f")
        if len(pieces) == 1:
            paragraphs.append(line)
            pending = False
            continue
        for index, piece in enumerate(pieces):
            if index > 0:
                if pending:
                    paragraphs.append("")
                pending = True
            if piece:
                paragraphs.append(piece)
                pending = False
    # A text document always holds a paragraph, so an empty one exports as one empty line.
    if pending or not paragraphs:
        paragraphs.append("")
    return "".join(p + "\n" for p in paragraphs)
