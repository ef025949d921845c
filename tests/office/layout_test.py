#!/usr/bin/env python3
"""The one model of a paragraph's format in our ODT, measured in the PDF LibreOffice makes
of it (pdftotext -bbox, points): single lines a sixth of an inch apart, double ones twice
that with the text at the top of each slot (a double-spaced paragraph starts right under the
one before), raised and lowered text within its line's own text, the text after a page break
on a new sheet at the paragraph's left indent. Indents the page cannot hold (INDENTS_DOCUMENT)
leave every word on the page, each line ten columns at least.

layout_test.py QAW LAYOUT_DOCUMENT INDENTS_DOCUMENT WORK_DIR

Courier New is measured in its metric twin Liberation Mono (fonts-liberation2), which
LibreOffice takes for it: the ODT's wider spacings are proportional to that face's line.
"""
import html
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

QAW, DOCUMENT, INDENTS, WORK = (Path(a).resolve() for a in sys.argv[1:5])
del sys.argv[1:5]
SOFFICE_SECONDS = 300
COLUMN = 7.2  # points: ten columns an inch
WORD = re.compile(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">'
                  r'([^<]*)</word>')


def run(args, seconds=120):
    return subprocess.run([str(a) for a in args], capture_output=True, timeout=seconds,
                          check=False)


def pdf_words(document, name):
    """The document's ODT as LibreOffice prints it: its words by page, (x, top, bottom, text,
    right), and the fonts of the PDF."""
    WORK.mkdir(parents=True, exist_ok=True)
    odt = WORK / f"{name}.odt"
    done = run([QAW, "convert", document, "--to", "odt", "-o", odt])
    assert done.returncode == 0, done.stderr
    with tempfile.TemporaryDirectory(prefix="qaw-office-profile-") as profile:
        done = run(["timeout", "-k", "10", str(SOFFICE_SECONDS), "soffice",
                    f"-env:UserInstallation=file://{profile}", "--headless", "--norestore",
                    "--nologo", "--convert-to", "pdf", "--outdir", WORK, odt],
                   seconds=SOFFICE_SECONDS + 30)
    pdf = WORK / f"{name}.pdf"
    assert pdf.exists(), done.stderr
    run(["pdftoppm", "-png", "-r", "72", "-f", "1", "-l", "2", pdf, WORK / name])
    xml = run(["pdftotext", "-bbox", pdf, "-"]).stdout.decode()
    pages = [[(float(m[1]), float(m[2]), float(m[4]), html.unescape(m[5]), float(m[3]))
              for m in WORD.finditer(page)] for page in xml.split("<page ")[1:]]
    return pages, run(["pdffonts", pdf]).stdout.decode()


class Layout(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        pages, cls.fonts = pdf_words(DOCUMENT, "layout")
        cls.pages = [[w[:4] for w in page] for page in pages]  # (x, top, bottom, text)
        cls.lines = cls.paragraph_lines()

    @classmethod
    def paragraph_lines(cls):
        """The lines of text at the paragraphs' own size, by the word they start with."""
        lines = {}
        current = None
        for number, words in enumerate(cls.pages):
            size = max(bottom - top for _, top, bottom, _ in words)
            tops = sorted({round(top, 1) for _, top, bottom, _ in words
                           if abs(bottom - top - size) < 0.1})
            for top in tops:
                line = sorted(w for w in words if abs(w[1] - top) < 0.05)
                first = line[0][3]
                if first in ("Single:", "Double:", "Scripts:", "Indented:", "after"):
                    current = first
                    lines[current] = []
                lines[current].append({"page": number, "top": top, "left": line[0][0],
                                       "bottom": line[0][2]})
        return lines

    def word(self, text):
        return next(w for page in self.pages for w in page if w[3] == text)

    def test_the_face_is_courier_news_metric_twin(self):
        self.assertIn("LiberationMono", self.fonts)

    def test_lines_stand_a_slot_of_their_spacing_apart_with_the_text_at_its_top(self):
        single, double, scripts = (self.lines[n] for n in ("Single:", "Double:", "Scripts:"))
        cases = [
            ("single lines", single[1]["top"] - single[0]["top"], 12),
            ("double lines", double[1]["top"] - double[0]["top"], 24),
            ("a double-spaced paragraph under a single one", double[0]["top"] - single[-1]["top"], 12),
            ("the paragraph after a double-spaced one", scripts[0]["top"] - double[-1]["top"], 24),
        ]
        for name, got, want in cases:
            with self.subTest(name):
                self.assertAlmostEqual(got, want, delta=0.5)
        print(", ".join(f"{name} {got:.2f}pt apart" for name, got, _ in cases))

    def test_raised_and_lowered_text_stays_within_its_line(self):
        line = self.lines["Scripts:"][0]
        low, high = self.word("low"), self.word("high")
        self.assertLessEqual(low[2], line["bottom"] + 0.2)
        self.assertGreaterEqual(high[1], line["top"] - 0.2)
        self.assertLess(low[2], self.lines["Scripts:"][1]["top"] + 4)  # lowered, not dropped
        print(f"subscript bottom {line['bottom'] - low[2]:.2f}pt over its line's, superscript "
              f"top {high[1] - line['top']:.2f}pt under it")

    def test_the_text_after_a_page_break_starts_a_sheet_at_the_left_indent(self):
        indented, after = self.lines["Indented:"][0], self.lines["after"][0]
        # Indents count from the page's left margin, ten columns from the paper's edge.
        self.assertAlmostEqual(indented["left"], 22 * COLUMN, delta=0.5)
        self.assertEqual(after["page"], indented["page"] + 1)
        self.assertAlmostEqual(after["left"], 18 * COLUMN, delta=0.5)
        print(f"first line at {indented['left'] / COLUMN - 10:.2f} columns, after the break "
              f"on sheet {after['page'] + 1} at {after['left'] / COLUMN - 10:.2f}")


class Indents(unittest.TestCase):
    """Each paragraph: where its first and other lines start, the furthest they may reach,
    in columns from the paper's edge (the page's left margin is 0, its text 75 wide), and the
    most lines it takes when its text fills that width, give or take a word."""
    CASES = [
        ("Far:", 0, 0, 75, 2),         # a left indent far off the paper: at its edge
        ("Wide:", 10, 10, 20, 12),     # a right indent wider than the page: ten columns kept
        ("Crossed:", 55, 50, 65, 9),   # crossing indents: the right one gives way
        ("Beyond:", 65, 65, 75, 10),   # both past the right margin: ten columns before it
    ]

    @classmethod
    def setUpClass(cls):
        cls.pages, _ = pdf_words(INDENTS, "indents")

    def lines(self):
        """(left, right) of each line, in columns, by the paragraph it belongs to."""
        starts = {case[0] for case in self.CASES}
        lines, current = {}, None
        for words in self.pages:
            for top in sorted({round(w[1], 1) for w in words}):
                line = sorted(w for w in words if abs(w[1] - top) < 0.05)
                if line[0][3] in starts:
                    current = lines.setdefault(line[0][3], [])
                if current is not None:
                    current.append((line[0][0] / COLUMN, max(w[4] for w in line) / COLUMN))
        return lines

    def test_every_word_is_on_the_page(self):
        words = [w for page in self.pages for w in page]
        text = run([QAW, "convert", INDENTS, "--to", "text", "-o", "-"]).stdout.decode()
        # All the text, in order (a word broken at a line's end is two in the PDF).
        self.assertEqual("".join(w[3] for w in words), "".join(text.split()))
        for x, _, _, word, right in words:
            with self.subTest(word):
                self.assertGreaterEqual(x, -0.1)
                self.assertLessEqual(right, 75 * COLUMN + 0.1)

    def test_indents_stay_on_the_page_and_lines_keep_ten_columns(self):
        lines = self.lines()
        for start, first, others, reach, most in self.CASES:
            with self.subTest(start):
                mine = lines.get(start, [])
                self.assertIn(len(mine), range(2, most + 1))
                self.assertAlmostEqual(mine[0][0], first, delta=0.1)
                for left, right in mine[1:]:
                    self.assertAlmostEqual(left, others, delta=0.1)
                self.assertLessEqual(max(right for _, right in mine), reach + 0.1)
                print(f"{start} {len(mine)} lines from column {mine[0][0]:.2f}, then "
                      f"{mine[-1][0]:.2f}, reaching {max(r for _, r in mine):.2f}")


if __name__ == "__main__":
    unittest.main(verbosity=2)
