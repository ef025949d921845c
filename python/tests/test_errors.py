"""Bad input from Python: the verdicts of qaw check, each exception with its reason and the
file name, outputs left whole, and salvage as qaw salvages."""

import io
import json
import os
import struct

import pytest

import qawfilter
from conftest import qaw_check, run_qaw


def damaged_variants(good: bytes):
    """Broken copies of a sound document, as failed copies and disks leave them."""
    entry_offset = 38 + 11 * 2 + 6  # record 2's text offset
    stray = bytearray(good)
    stray[entry_offset:entry_offset + 4] = struct.pack("<I", len(good) * 4)
    half = len(good) // 2
    return {
        "cut in the header": good[:30],
        "cut in the index": good[:60],
        "cut in the text": good[:half],
        "zero-filled tail": good[:half] + bytes(len(good) - half),
        "cut before the layout": good[:len(good) - 200],
        "stray text offset": bytes(stray),
        "not a document": b"Dear Sir, this is plain text.\n" * 4,
        "empty": b"",
        "signature reversed": good[:2] + b"PW" + good[4:],
    }


@pytest.fixture(scope="module")
def broken(documents, tmp_path_factory):
    folder = tmp_path_factory.mktemp("broken")
    files = {}
    for name, data in damaged_variants(documents["report"].read_bytes()).items():
        path = folder / (name.replace(" ", "-") + ".qaw")
        path.write_bytes(data)
        files[name] = path
    return files


def test_what_is_not_a_regular_file_is_unreadable_with_qaws_reason(tmp_path):
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    for path in [tmp_path, fifo, tmp_path / "missing.qaw"]:
        line = run_qaw("check", "--json", path, check=False).stdout
        with pytest.raises(qawfilter.Unreadable) as raised:
            qawfilter.open(path)  # never blocks on the FIFO
        assert isinstance(raised.value, OSError) and raised.value.filename == str(path)
        assert f'"reason":"{raised.value.reason}"'.encode() in line
        with pytest.raises(qawfilter.Unreadable):
            qawfilter.check(path)


def test_wrong_arguments_are_errors_of_their_own(documents):
    path = documents["letter"]
    with pytest.raises(ValueError, match=r"^no output format pdf \(text, html, odt or events\)$"):
        qawfilter.convert(path, to="pdf")
    with pytest.raises(TypeError):
        qawfilter.open(12)
    with pytest.raises(TypeError):
        qawfilter.open(io.StringIO("text"))
    with qawfilter.open(path) as doc:
        with pytest.raises(ValueError, match="refuses the place"):
            list(doc.paragraphs(start=qawfilter.Place(b"\xff" * 24, 1 << 30)))
        with pytest.raises(ValueError):
            list(doc.paragraphs(start=qawfilter.Place(b"short", 0)))


def test_a_failed_conversion_leaves_an_earlier_output_whole(broken, documents, tmp_path):
    target = tmp_path / "out.txt"
    target.write_bytes(b"earlier output")
    with pytest.raises(qawfilter.Damaged):
        qawfilter.convert(broken["cut in the text"], to="text", out=target)
    out = io.BytesIO()
    with pytest.raises(qawfilter.Damaged):
        qawfilter.convert(broken["cut in the text"], out=out)
    assert target.read_bytes() == b"earlier output" and out.getvalue() == b""
    assert sorted(p.name for p in tmp_path.iterdir()) == ["out.txt"]
    with pytest.raises(OSError):
        qawfilter.convert(documents["letter"], out=tmp_path / "no-such-folder" / "out.txt")
def test_check_gives_the_verdict_of_qaw_check_and_reading_raises_it(broken):
    seen = set()
    for name, path in broken.items():
        word, reason = qaw_check(path)
        verdict = qawfilter.check(path)
        assert (verdict.word, verdict.reason) == (word, reason), name
        seen.add(word)
        for source in [path, path.read_bytes(), open(path, "rb")]:
            if word == "document":
                assert qawfilter.check(source)
                continue
            expected = qawfilter.Damaged if word == "damaged" else qawfilter.NotADocument
            with pytest.raises(expected) as raised:
                with qawfilter.open(source) as doc:
                    list(doc)
                    doc.text()
            assert raised.value.reason == reason and raised.value.verdict == word, name
            assert raised.value.filename == (str(path) if source is path else
                                              getattr(source, "name", "<bytes>"))
            assert str(path if source is path else raised.value.filename) in str(raised.value)
            with pytest.raises(expected):
                qawfilter.convert(source if not hasattr(source, "seek") else open(path, "rb"))
    assert seen == {"damaged", "not-a-document"} or seen == {"damaged", "not-a-document",
                                                             "document"}


def test_salvage_equals_qaws_and_a_salvaged_conversion_too(broken, tmp_path):
    for name, path in broken.items():
        word, _ = qaw_check(path)
        if word != "damaged":
            continue
        done = run_qaw("salvage", path, "-o", tmp_path / "qaw.qaw", check=False)
        if not (tmp_path / "qaw.qaw").exists():
            with pytest.raises((qawfilter.Damaged, qawfilter.NotADocument)) as raised:
                qawfilter.salvage(path)
            assert raised.value.reason.startswith("salvage recovers"), name
            assert raised.value.reason in done.stderr.decode(), name
            continue
        salvaged = qawfilter.salvage(path)
        assert salvaged.data == (tmp_path / "qaw.qaw").read_bytes(), name
        assert salvaged.report.description in done.stderr.decode(), name
        qawfilter.salvage(path, out=tmp_path / "python.qaw")
        assert (tmp_path / "python.qaw").read_bytes() == salvaged.data
        assert qawfilter.check(salvaged.data)
        (tmp_path / "qaw.qaw").unlink()

        # Into a file: what qaw writes to standard output of a document it refuses stays there.
        run_qaw("convert", "--salvage", path, "--to", "text", "-o", tmp_path / "qaw.txt",
                check=False)
        expected = (tmp_path / "qaw.txt").read_bytes()
        conversion = qawfilter.convert(path, to="text", salvage=True)
        assert conversion.data == expected, name
        assert conversion.salvage == salvaged.report and conversion.damage == qaw_check(path)[1]


def without_text(records: int) -> bytes:
    """A document no writer of ours makes: records of empty texts, as a zero-filled or cut
    tail can leave one; the layout area after the index."""
    index_end = 38 + 11 * records
    head = bytearray(38)
    head[2:4] = b"WP"
    head[27:31] = struct.pack("<I", index_end)
    entry = bytearray(11)
    entry[6:10] = struct.pack("<I", index_end - 38)
    layout = bytearray(347)
    for at, value in ((4, 850), (6, 100), (8, 100), (26, 100)):
        layout[at:at + 2] = struct.pack("<H", value)
    layout[343:347] = struct.pack("<I", records)
    return bytes(head) + bytes(entry) * records + bytes(layout)


def test_a_document_without_text_is_warned_of_as_qaw_warns(tmp_path):
    # Above qaw's size for the warning and below it, where an empty document is no surprise.
    for records, warned in [(40, True), (2, False)]:
        path = tmp_path / f"empty-{records}.qaw"
        path.write_bytes(without_text(records))
        report = tmp_path / f"report-{records}.jsonl"
        done = run_qaw("convert", path, "-o", tmp_path / "qaw.txt", "--report", report)
        expected = json.loads(report.read_text())["warnings"]
        assert bool(expected) == warned and all("no text" in w for w in expected), records
        for source in [path, path.read_bytes()]:
            conversion = qawfilter.convert(source)
            assert list(conversion.warnings) == expected, records
            assert conversion.data == b"" == (tmp_path / "qaw.txt").read_bytes()
            assert list(qawfilter.check(source).warnings) == expected, records
        with qawfilter.open(path) as doc:
            assert list(doc.verdict.warnings) == expected and doc.text() == ""
        checked = json.loads(run_qaw("check", "--json", path).stdout)
        assert checked["warnings"] == expected
        assert all(f"warning: {w}" in done.stderr.decode() for w in expected)
