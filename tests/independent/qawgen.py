#!/usr/bin/python3
"""Q&A Write documents as another program might write them, from the file format alone (none
of the project's writer or code): any bytes in every field a reader discards, the layout area
before, between or after the texts, slack before each window's texts and at the end, windows
in any order, a start record past 0, high bits in the record count, any scale, and the text
language's codes (attributes, selectors, spacing, alignment, indents, tabs, page breaks,
codes with parameter bytes). Each document comes with the text a reader gives of it: UTF-8,
a newline at every paragraph end, a tab as \\t, a page break as \\f, bytes by code page 437
with the screen's glyphs for 0x01 to 0x1F and 0x7F.

Usage: qawgen.py OUT_DIR [SEED]   writes NAME.qaw, NAME.txt (its text), NAME.all (the text of
all its records, from record 0) and shapes.json"""
import json
import os
import random
import struct
import sys

HEADER_SIZE = 38
ENTRY_SIZE = 11
WINDOW = 50
LAYOUT_SIZE = 347  # S .. S + 346: the page layout at S + 4, the index info at S + 339

# The screen's glyphs for the control bytes, which a text conversion shows.
LOW_GLYPHS = ("\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a"
              "\u266b\u263c\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192"
              "\u2190\u221f\u2194\u25b2\u25bc")


def decode(byte):
    if 1 <= byte <= 0x1F:
        return LOW_GLYPHS[byte - 1]
    if byte == 0x7F:
        return "\u2302"
    return bytes([byte]).decode("cp437")


WORDS = ("Northern sales rose in the second quarter while costs held steady "
         "minutes of the meeting agenda item budget report letter dear sir").split()
ATTR_ON = (0x80, 0x81, 0x83, 0x84, 0x85, 0x86)
NO_EFFECT = [0x00, 0x02, 0x03] + list(range(0x05, 0x20)) + list(range(0x43, 0x80)) + \
    [0x82, 0x87, 0x92] + list(range(0x97, 0x100))
WITH_PARAMS = [0x20, 0x23] + list(range(0x25, 0x40))


class Record:
    """One record's text bytes and what a reader gives of them."""

    def __init__(self):
        self.data = bytearray()
        self.text = []
        self.open_paragraph = False  # the text stops inside a paragraph


class TextMaker:
    """Record texts in the text language, with the reader's effect of each code."""

    def __init__(self, rng, left_margin):
        self.rng = rng
        self.left_margin = left_margin

    def characters(self, rec, n):
        rng = self.rng
        for _ in range(n):
            roll = rng.random()
            if roll < 0.75:
                word = rng.choice(WORDS).encode()
                for b in word:
                    rec.data.append(b)
                    rec.text.append(decode(b))
                rec.data.append(0x20)
                rec.text.append(" ")
            else:
                b = rng.choice([rng.randrange(1, 0x20), 0x7F, rng.randrange(0x80, 0xFF),
                                rng.randrange(0x21, 0x7F)])
                rec.data.append(b)
                rec.text.append(decode(b))

    def skip_spaces(self, rec, limit, spaces):
        """Spaces after a code, and the word after them (so that the skip ends in the record):
        the reader consumes up to limit - 1 of them."""
        limit &= 0xFFFF
        run = b" " * spaces + b"x"
        count = 0
        for b in run:
            count += 1
            if not (b == 0x20 and count < limit):
                break
        consumed = count - 1
        rec.data += run
        rec.text.append(" " * (spaces - consumed) + "x")

    def code(self, rec, first_column):
        """One escape sequence; returns the paragraph's first column after it."""
        rng = self.rng
        kind = rng.randrange(11)
        if kind == 0:  # attribute on or off
            rec.data += bytes([0xFF, rng.choice(ATTR_ON) + rng.choice((0, 0x10))])
        elif kind == 1:  # selector
            rec.data += bytes([0xFF, rng.randrange(0x88, 0x90)])
        elif kind == 2:  # line spacing, any p1 and p2
            rec.data += bytes([0xFF, 0x24, rng.choice((0x31, 0x32, 0x33, 0x39, 0x30, 0x41,
                                                       rng.randrange(256))), rng.randrange(256)])
        elif kind == 3:  # alignment, spaces after it
            rec.data += bytes([0xFF, rng.choice((0x41, 0x42))])
            self.skip_spaces(rec, 250, rng.choice((0, 3, 40, 260)))
        elif kind == 4:  # left and first indents, spaces after them
            p1, p2 = rng.randrange(256), rng.randrange(256)
            rec.data += bytes([0xFF, 0x21, p1, p2])
            first_column = (self.left_margin + p2) & 0xFFFF
            self.skip_spaces(rec, first_column, rng.choice((0, 2, 9, 30)))
        elif kind == 5:  # right indent, spaces after it only when the first column is known
            rec.data += bytes([0xFF, 0x22, rng.randrange(256), rng.randrange(256)])
            if first_column is not None:
                self.skip_spaces(rec, first_column, rng.choice((0, 4, 12)))
        elif kind == 6:
            rec.data += b"\xff\x04"
            rec.text.append("\t")
        elif kind == 7:
            rec.data += b"\xff\x40"
            rec.text.append("\f")
        elif kind == 8:  # a code that takes two parameter bytes, any of them
            rec.data += bytes([0xFF, rng.choice(WITH_PARAMS), rng.randrange(256),
                               rng.randrange(256)])
        elif kind == 9:
            rec.data += bytes([0xFF, rng.choice(NO_EFFECT)])
        else:
            rec.data += b"\xff\xff"
        return first_column

    def record(self, ends_paragraph, empty):
        rec = Record()
        if empty:
            return rec
        rng = self.rng
        first_column = None  # unknown until an indent code sets it in this record
        for _ in range(rng.randrange(1, 4)):
            for _ in range(rng.randrange(0, 4)):
                self.characters(rec, rng.randrange(0, 6))
                first_column = self.code(rec, first_column)
            self.characters(rec, rng.randrange(1, 8))
            rec.data += b"\xff\x01"
            rec.text.append("\n")
            first_column = None
        if not ends_paragraph:
            self.characters(rec, rng.randrange(1, 5))
            rec.open_paragraph = True
        return rec


def scaled(raw, scale):
    product = raw * scale
    q = abs(product) // 1000
    q = -q if product < 0 else q
    q &= 0xFFFF
    return q - 0x10000 if q >= 0x8000 else q


def noise(rng, n, kind):
    if kind == "zero":
        return bytes(n)
    if kind == "ff":
        return b"\xff" * n
    return bytes(rng.randrange(256) for _ in range(n))


def make(rng, name, records=12, start=0, layout="after", slack=0, shuffle=False,
         count_high=0, noise_kind="random", empty_before_start=False, split_sum=False,
         trailing=0, lead=0):
    """One document; returns (bytes, text, facts)."""
    scale = rng.choice((1000, 100, 10, 2500, -1000, 0, rng.randrange(-32768, 32768)))
    raw = [rng.randrange(-32768, 32768) for _ in range(3)]
    if rng.random() < 0.5:
        raw = [rng.randrange(600, 1300), rng.randrange(0, 200), rng.randrange(0, 200)]
    left_margin = scaled(raw[1], scale)
    maker = TextMaker(rng, left_margin)
    recs = []
    for n in range(records):
        empty = (empty_before_start and n < start) or rng.random() < 0.08
        recs.append(maker.record(ends_paragraph=rng.random() < 0.8 or n == records - 1,
                                 empty=empty))
    # Place the texts: each window's texts follow one another; windows may come in any order,
    # with slack before each, and the layout area before, between or after them.
    windows = [list(range(w, min(w + WINDOW, records))) for w in range(0, records, WINDOW)]
    order = list(range(len(windows)))
    if shuffle:
        rng.shuffle(order)
    index_end = HEADER_SIZE + ENTRY_SIZE * records
    body = bytearray()
    position = index_end
    layout_at = None
    text_position = [0] * records

    def put(chunk):
        nonlocal position
        body.extend(chunk)
        position += len(chunk)

    def put_layout():
        nonlocal layout_at
        put(noise(rng, lead, noise_kind))
        layout_at = position
        put(bytes(LAYOUT_SIZE))
    if layout == "before":
        put_layout()
    middle = rng.randrange(1, len(order)) if len(order) > 1 else None
    for k, w in enumerate(order):
        if layout == "between" and k == middle:
            put_layout()
        put(noise(rng, slack, noise_kind))
        for n in windows[w]:
            text_position[n] = position
            put(recs[n].data)
    if layout in ("after", "between") and layout_at is None:
        put_layout()
    put(noise(rng, trailing, noise_kind))
    data = bytearray(noise(rng, HEADER_SIZE, noise_kind)) + bytearray(ENTRY_SIZE * records) + body
    data[2:4] = b"WP"
    s = layout_at
    if split_sum:
        a = rng.randrange(1 << 32)
        b = (s - a) & 0xFFFFFFFF
    else:
        a = rng.randrange(s + 1)
        b = s - a
    struct.pack_into("<II", data, 27, a, b)
    for n, rec in enumerate(recs):
        at = HEADER_SIZE + ENTRY_SIZE * n
        flags = rng.randrange(256)
        struct.pack_into("<2sbbHIB", data, at, noise(rng, 2, noise_kind),
                         rng.randrange(-20, 21), rng.randrange(-20, 21), len(rec.data),
                         text_position[n] - HEADER_SIZE, flags)
    area = bytearray(noise(rng, LAYOUT_SIZE, noise_kind))
    struct.pack_into("<hhh", area, 4, *raw)
    struct.pack_into("<h", area, 26, scale)
    struct.pack_into("<HhI", area, 339, rng.randrange(1 << 16), start,
                     records | (count_high << 16))
    data[s:s + LAYOUT_SIZE] = area
    text = "".join("".join(r.text) for r in recs[start:])
    whole = "".join("".join(r.text) for r in recs)
    unread = sum(len(r.data) for r in recs[:start])
    # A reader cannot tell bytes after a text that stops inside its paragraph from text its
    # length left out: a warning there is the format's due.
    # So can an empty text whose offset points at bytes of no record.
    slack_after_open = False
    for n, rec in enumerate(recs):
        if rec.open_paragraph or not rec.data:
            end = text_position[n] + len(rec.data)
            others = [p for m, p in enumerate(text_position) if m != n] + [s, len(data)]
            following = min(p for p in others if p >= end)
            slack_after_open |= any(data[end:following])
    may_warn = (start > 0 and unread > 0) or slack_after_open
    facts = {"name": name, "records": records, "start": start, "layout": layout,
             "layout_offset": s, "index_end": index_end, "slack": slack, "shuffle": shuffle,
             "count_high": count_high, "noise": noise_kind, "scale": scale,
             "unread_bytes": unread, "size": len(data), "may_warn": may_warn,
             "text_positions": text_position,
             "text_lengths": [len(r.data) for r in recs]}
    return bytes(data), text, whole, facts


# The shapes: several windows, layouts, slack, start records, count high bits, noise.
SHAPES = [
    ("plain", dict(records=12)),
    ("before", dict(records=30, layout="before", lead=17)),
    ("windows", dict(records=120, layout="between", slack=23, shuffle=True)),
    ("high", dict(records=51, count_high=0xBEEF, split_sum=True, trailing=40)),
    ("ff", dict(records=60, noise_kind="ff", slack=5, layout="before")),
    ("zeros", dict(records=20, noise_kind="zero", trailing=100)),
    ("start", dict(records=70, start=55, slack=9)),
    ("startempty", dict(records=20, start=3, empty_before_start=True)),
    ("hundred", dict(records=100, layout="between", slack=1, shuffle=True, count_high=1)),
    ("one", dict(records=1, trailing=3)),
    ("none", dict(records=0)),
]


def generate(out, seed=1):
    os.makedirs(out, exist_ok=True)
    rng = random.Random(seed)
    all_facts = []
    for name, options in SHAPES:
        data, text, whole, facts = make(rng, name, **options)
        with open(os.path.join(out, name + ".qaw"), "wb") as f:
            f.write(data)
        with open(os.path.join(out, name + ".txt"), "wb") as f:
            f.write(text.encode())
        with open(os.path.join(out, name + ".all"), "wb") as f:  # read from record 0
            f.write(whole.encode())
        all_facts.append(facts)
    with open(os.path.join(out, "shapes.json"), "w") as f:
        json.dump(all_facts, f)
    return all_facts


if __name__ == "__main__":
    generate(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 1)
