"""Reading documents: the text, every paragraph property against the event trace, every
kind of source, resuming from a pickled place, and conversions equal to qaw's."""

import io
import pickle
import zipfile

import pytest

import qawfilter
import trace
from conftest import run_qaw


def as_dict(paragraph):
    return {"text": paragraph.text,
            "runs": [(r.text, r.attributes, r.font) for r in paragraph.runs],
            "alignment": paragraph.alignment,
            "indents": (paragraph.indents.left, paragraph.indents.right, paragraph.indents.first),
            "spacing": paragraph.spacing, "page_breaks_before": paragraph.page_breaks_before,
            "ended": paragraph.ended}


SOURCES = {
    "path": lambda path: path,
    "str": str,
    "bytes": lambda path: path.read_bytes(),
    "bytearray": lambda path: bytearray(path.read_bytes()),
    "file object": lambda path: open(path, "rb"),
    "BytesIO": lambda path: io.BytesIO(path.read_bytes()),
}


@pytest.mark.parametrize("kind", SOURCES)
def test_every_source_reads_the_text_and_paragraphs_of_the_trace(documents, kind):
    for name, path in documents.items():
        expected_text = run_qaw("convert", path, "--to", "text", "-o", "-").stdout.decode()
        expected = trace.paragraphs(run_qaw("convert", path, "--to", "events", "-o", "-").stdout)
        with qawfilter.open(SOURCES[kind](path)) as doc:
            assert doc.text() == expected_text, name
            got = list(doc)
        assert [as_dict(p) for p in got] == expected, name
        # The paragraphs are the text: each one's text and its newline.
        assert "".join(p.text + ("\n" if p.ended else "") for p in got) == expected_text, name


def test_page_breaks_and_formatting_are_where_the_markup_puts_them(documents):
    with qawfilter.open(documents["breaks"]) as doc:
        paragraphs = list(doc)
    begins_page = [p.text for p in paragraphs if p.page_breaks_before]
    assert begins_page[:3] == ["Second page.", "\fThird page, the break at the paragraph's start.",
                               "\f\f"]
    assert [p.page_breaks_before for p in paragraphs if p.page_breaks_before][:4] == [1, 1, 2, 2]
    middle = next(p for p in paragraphs if p.text.startswith("Text"))
    assert middle.page_breaks_before == 0 and "\f" in middle.text
    assert ("bold\ttab", frozenset({"bold"}), 1) in [(r.text, r.attributes, r.font)
                                                     for r in middle.runs]
    right = next(p for p in paragraphs if p.text == "in one record")
    assert right.alignment == "right"
    indented = next(p for p in paragraphs if p.text.startswith("Indented"))
    assert indented.spacing == 3 * 240
    # The code's columns count from the page's left margin of 6; the record's indents (3 on
    # the left, 2 on the right) hold where no code says otherwise.
    column = 144
    assert indented.indents == qawfilter.Indents((6 + 4) * column, 2 * column, (6 + 2) * column)
    assert paragraphs[-1].indents == qawfilter.Indents((6 + 3) * column, 2 * column,
                                                       (6 + 3) * column)
    assert {r.font for r in paragraphs[-1].runs} == {5, 1}


def test_resuming_at_any_paragraph_from_a_pickled_place_equals_a_straight_read(long_document,
                                                                               documents):
    for path in [long_document, documents["breaks"], documents["records"]]:
        with qawfilter.open(path) as doc:
            straight = list(doc)
        assert len(straight) >= 5
        places = [pickle.loads(pickle.dumps(p.place)) for p in straight]
        step = max(1, len(straight) // 60)
        with qawfilter.open(path.read_bytes()) as doc:
            for k in list(range(0, len(straight), step)) + [len(straight) - 1]:
                resumed = doc.paragraphs(start=places[k])
                assert [next(resumed) for _ in range(min(3, len(straight) - k))] == \
                    straight[k:k + 3], (path.name, k)
            assert list(doc.paragraphs(start=places[len(straight) // 2])) == \
                straight[len(straight) // 2:]


def test_conversions_equal_qaw_convert_into_memory_a_path_and_a_file_object(documents, tmp_path):
    path = documents["report"]
    for to in ["text", "html", "events", "odt"]:
        expected = run_qaw("convert", path, "--to", to, "-o", "-").stdout
        into_memory = qawfilter.convert(path, to=to)
        target = tmp_path / f"out.{to}"
        assert qawfilter.convert(path, to=to, out=target).data is None
        out = io.BytesIO()
        qawfilter.convert(open(path, "rb"), to=to, out=out)
        if to == "odt":
            # The package's parts: the same but for nothing (no time stamps are written).
            def parts(data):
                with zipfile.ZipFile(io.BytesIO(data)) as package:
                    return {n: package.read(n) for n in package.namelist()}
            assert parts(into_memory.data) == parts(expected) == parts(target.read_bytes())
            continue
        assert into_memory.data == expected == target.read_bytes(), to
        if to != "html":  # the title of a file object's HTML is its name's, of bytes none
            assert out.getvalue() == expected, to
    assert not [p for p in tmp_path.iterdir() if ".qaw-tmp-" in p.name]


def test_the_code_page_is_an_argument(documents):
    path = documents["fidelity"]
    for page in ["CP850", "ISO-8859-1"]:
        expected = run_qaw("convert", path, "--to", "text", "--codepage", page, "-o", "-").stdout
        with qawfilter.open(path, codepage=page) as doc:
            assert doc.text() == expected.decode()
            assert "".join(p.text + "\n" for p in doc) == expected.decode()
        conversion = qawfilter.convert(path, codepage=page)
        assert conversion.data == expected
        # Bytes that stand for no character under the page are said so, as qaw says it.
        stderr = run_qaw("convert", path, "--to", "text", "--codepage", page, "-o", "-").stderr
        assert [w for w in conversion.warnings if w in stderr.decode()] == list(conversion.warnings)
        assert conversion.warnings
    for bad in ["", "NO-SUCH-PAGE", "UTF-16"]:
        with pytest.raises(ValueError):
            qawfilter.open(path, codepage=bad)
        with pytest.raises(ValueError):
            qawfilter.convert(path, codepage=bad)


def test_a_document_is_read_again_and_again_and_closes(documents):
    doc = qawfilter.open(documents["letter"])
    first = list(doc)
    assert list(doc) == first and doc.text() == doc.text()
    assert doc.verdict and str(doc.verdict) == "document"
    doc.close()
    with pytest.raises(ValueError):
        doc.text()


def test_help_reads_as_a_manual():
    text = qawfilter.__doc__
    for name in ["open", "convert", "salvage", "check", "NotADocument", "Damaged", "place",
                 "codepage", "page_breaks_before"]:
        assert name in text
    for public in qawfilter.__all__:
        item = getattr(qawfilter, public)
        if callable(item):
            assert item.__doc__, public
    assert qawfilter.__version__ == run_qaw("--version").stdout.decode().split()[1]


def test_the_layout_values_are_the_layout_areas(documents):
    expected = {
        "breaks": dict(page_width=72, left_margin=6, right_margin=4, scale=1000, start_record=0),
        "scaled": dict(page_width=85, left_margin=12, right_margin=-1, raw_page_width=850,
                       raw_left_margin=120, raw_right_margin=-15, scale=100),
        "records": dict(start_record=1, record_count=6),
    }
    for name, values in expected.items():
        for variant in [name, name + "-foreign"]:
            with qawfilter.open(documents[variant]) as doc:
                layout = doc.layout
            assert {key: getattr(layout, key) for key in values} == values, variant
    with qawfilter.open(documents["letter"]) as doc:
        # The paragraphs' left indents stand on the layout's left margin.
        assert min(p.indents.left for p in doc) == doc.layout.left_margin * 144
