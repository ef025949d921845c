"""Read "Q&A Write" word-processor documents: text, paragraphs, HTML, ODT, salvage.

qawfilter loads the project's document filter (``libqawfilter.so``, carried in this
package) and reads documents in the same process, with the GIL released while a document
is read, so threads reading different documents run at once.

A document comes as a path (``str`` or ``os.PathLike``), as its bytes (``bytes``,
``bytearray`` or ``memoryview``) or as a binary file object (anything with ``read()``; it
is read whole).

Reading::

    import qawfilter

    with qawfilter.open("letter.qaw") as doc:
        print(doc.text())                   # the text, as qaw convert --to text writes it
        for paragraph in doc:               # every paragraph, with its formatting
            print(paragraph.alignment, paragraph.indents, paragraph.text)
        print(doc.verdict)                  # "document", or "damaged" with its reason

Each ``Paragraph`` has ``text`` (tabs as ``\\t``, hard page breaks as ``\\f`` where they
stand), ``runs`` (pieces of text in one set of ``attributes`` and one ``font``),
``alignment`` (``"left"``, ``"right"`` or ``"center"``), ``indents`` (left, right and
first-line position, in twips), ``spacing`` (line spacing in twips: 240 single, 480
double), ``page_breaks_before`` (hard page breaks between the previous paragraph's last
text and this one's first: more than 0 means it begins a page), ``ended`` (False only for
text after the last paragraph end) and ``place``. ``doc.layout`` gives the page it was
laid out on (width and margins in columns, the scale) and its start record and record
count.

Stopping and going on later: a paragraph's ``place`` is where it begins. Places pickle,
so a reading can stop anywhere and go on in another process::

    with qawfilter.open(path) as doc:
        for paragraph in doc:
            ...                                 # stop whenever
            saved = pickle.dumps(paragraph.place)
    with qawfilter.open(path) as doc:
        for paragraph in doc.paragraphs(start=pickle.loads(saved)):
            ...                                 # the same paragraphs as read straight on

Converting, like ``qaw convert``::

    qawfilter.convert("report.qaw", to="html", out="report.html")
    odt = qawfilter.convert("report.qaw", to="odt").data          # bytes
    with open("old.txt", "wb") as out:
        qawfilter.convert(data, to="text", out=out, codepage="CP850")

``to`` is ``"text"``, ``"html"``, ``"odt"`` or ``"events"`` (one JSON line per call of an
output routine). An output path is written to a temporary file that is renamed into
place once whole: a failed conversion leaves no partial file and an earlier one whole. A
file object is written to only once the conversion succeeded. ``codepage`` is any iconv
name; IBM437 (the default) shows bytes 0x01-0x1F and 0x7F as the screen's glyphs.

Damaged documents: ``check(source)`` gives the verdict of ``qaw check``;
``convert(..., salvage=True)`` converts what a damaged document still holds (the result's
``salvaged_from`` says whether salvage's image or the module's own read, ``salvage`` how
much salvage recovered), and ``salvage(source, out=...)`` writes it as a sound
document.

Errors are exceptions of this package, each with ``reason`` and ``filename``:
``NotADocument`` (not the format at all), ``Damaged`` (begins as a document, but the module
refuses it or a read fails) and ``Unreadable`` (not a readable regular file; also an
``OSError``). A code page iconv does not know, or one in which a byte alone is no
character, is a ``ValueError``. Bad input never crashes the interpreter.

Threads: a ``Document`` is used by one thread at a time (calls from several are taken in
turn); different documents may be read on different threads at once.
"""

from __future__ import annotations

import io
import os
import tempfile
import threading
from dataclasses import dataclass, field
from typing import BinaryIO, Iterator, List, Optional, Tuple, Union

from . import _qawfilter
from ._errors import Damaged, Error, NotADocument, Unreadable

__version__: str = _qawfilter.__version__

__all__ = [
    "open", "convert", "salvage", "check", "extension",
    "Document", "Paragraph", "Run", "Indents", "Place", "Layout", "Verdict", "Conversion",
    "Salvage", "SalvageReport", "Error", "NotADocument", "Damaged", "Unreadable",
    "DEFAULT_CODEPAGE", "FORMATS", "ATTRIBUTES", "__version__",
]

DEFAULT_CODEPAGE = "IBM437"
FORMATS = ("text", "html", "odt", "events")
# The character attributes by the number of their bit in a run's attribute set.
_ATTRIBUTE_BITS = {2: "bold", 3: "underline", 4: "italic", 10: "superscript",
                   11: "subscript", 12: "strike"}
ATTRIBUTES = tuple(_ATTRIBUTE_BITS.values())
_ALIGNMENTS = {1: "left", 2: "right", 3: "center"}
_BATCH = 64  # paragraphs read in one call with the GIL released

_here = os.path.dirname(os.path.abspath(__file__))
_qawfilter.load(os.environ.get("QAW_FILTER_MODULE") or os.path.join(_here, "libqawfilter.so"))

Source = Union[str, bytes, bytearray, memoryview, "os.PathLike[str]", BinaryIO, "Document"]


@dataclass(frozen=True)
class Place:
    """Where a paragraph begins: the module's save record and position, and the hard page
    breaks pending before it. Opaque; pickles; good for the document it was taken from."""

    record: bytes
    position: int
    pending_page_breaks: int = 0


@dataclass(frozen=True)
class Indents:
    """A paragraph's indents in twips (1/1440 inch; a column is 144): its left margin, its
    right margin and the position of its first line."""

    left: int = 0
    right: int = 0
    first: int = 0


@dataclass(frozen=True)
class Run:
    """Text in one set of character attributes (names of ``ATTRIBUTES``) and one font
    (1 to 8 of the document's list)."""

    text: str
    attributes: frozenset = field(default_factory=frozenset)
    font: int = 1


@dataclass(frozen=True)
class Paragraph:
    """One paragraph, its text and its formatting (see the package's manual)."""

    text: str
    runs: Tuple[Run, ...]
    alignment: str
    indents: Indents
    spacing: int
    page_breaks_before: int
    ended: bool
    place: Place


@dataclass(frozen=True)
class Layout:
    """The page a document was laid out on, and its index's facts, from its layout area:
    the page width and margins in columns (the raw values x scale / 1000, as the module
    scales them; a column is 144 twips), the raw values and the scale (thousandths), the
    record reading starts at and the number of records."""

    page_width: int
    left_margin: int
    right_margin: int
    raw_page_width: int
    raw_left_margin: int
    raw_right_margin: int
    scale: int
    start_record: int
    record_count: int


@dataclass(frozen=True)
class Verdict:
    """What a file is, as ``qaw check`` says: ``word`` is ``"document"``, ``"damaged"``
    or ``"not-a-document"``, and ``reason`` says why it is not a document."""

    word: str
    reason: str = ""
    # of a document: what the module leaves out of it, that it yields no text
    warnings: Tuple[str, ...] = ()

    def __str__(self) -> str:
        return f"{self.word}: {self.reason}" if self.reason else self.word

    def __bool__(self) -> bool:
        return self.word == "document"


@dataclass(frozen=True)
class SalvageReport:
    """What salvage recovered of a damaged document, and what it supplied and dropped."""

    description: str
    records_recovered: int
    records_known: int
    records_cut: int
    text_bytes_recovered: int
    text_bytes_known: int
    supplied: Tuple[str, ...]
    dropped: Tuple[str, ...]
    damaged: bool


@dataclass(frozen=True)
class Conversion:
    """The result of ``convert()``: the output's bytes when no ``out`` was given, the
    warnings (as ``qaw`` gives them), and for a salvaged document which read was written
    (``salvaged_from``: ``"salvage"``, the image salvage rebuilt, or ``"module"``, the
    module's own read, as salvage recovers no more; ``""`` for a sound document, as the
    report of ``qaw convert --salvage`` says), what salvage recovered and why the document
    was refused."""

    format: str
    data: Optional[bytes]
    warnings: Tuple[str, ...]
    salvage: Optional[SalvageReport] = None
    damage: str = ""
    salvaged_from: str = ""


@dataclass(frozen=True)
class Salvage:
    """The result of ``salvage()``: the sound document (``data``, when no ``out`` was
    given) and what was recovered."""

    data: Optional[bytes]
    report: SalvageReport


def _report(values: Optional[dict]) -> Optional[SalvageReport]:
    if values is None:
        return None
    values = dict(values)
    values["supplied"] = tuple(values["supplied"])
    values["dropped"] = tuple(values["dropped"])
    return SalvageReport(**values)


def _source(source: Source):
    """The extension's source for any accepted kind of document."""
    if isinstance(source, Document):
        return source._source
    if isinstance(source, (str, os.PathLike)):
        return _qawfilter.Source.open(os.fsencode(source))
    if isinstance(source, (bytes, bytearray, memoryview)):
        return _qawfilter.Source.of_bytes(bytes(source), "<bytes>")
    if hasattr(source, "read"):
        data = source.read()
        if not isinstance(data, (bytes, bytearray, memoryview)):
            raise TypeError("a document's file object must be opened in binary mode")
        name = getattr(source, "name", None)
        return _qawfilter.Source.of_bytes(bytes(data), name if isinstance(name, str) else "<file>")
    raise TypeError(f"a document is a path, bytes or a binary file object, not {type(source).__name__}")


_ATTRIBUTE_SETS: dict = {}


def _attributes(bits: int) -> frozenset:
    found = _ATTRIBUTE_SETS.get(bits)
    if found is None:
        found = frozenset(name for bit, name in _ATTRIBUTE_BITS.items() if bits >> bit & 1)
        _ATTRIBUTE_SETS[bits] = found
    return found


def _paragraph(raw) -> Paragraph:
    pieces, alignment, left, right, first, spacing, ended, place, breaks = raw
    runs = tuple(Run(text, _attributes(bits), font) for text, bits, font in pieces)
    return Paragraph("".join(run.text for run in runs), runs, _ALIGNMENTS.get(alignment, "left"),
                     Indents(left, right, first), spacing, breaks, ended, Place(*place))


class Document:
    """An open document; use ``qawfilter.open()``. A context manager: leaving the ``with``
    block closes it. Iterating over it reads its paragraphs from the start."""

    def __init__(self, source: Source, codepage: str = DEFAULT_CODEPAGE):
        self._source = _source(source)
        self.codepage = codepage
        self.name: str = _name(source)
        # A file whose structure shows damage is refused as qaw convert refuses it; one the
        # module refuses is refused when the reading opens it.
        word, reason = _qawfilter.judge_structure(self._source)
        if word != "document":
            raise (Damaged if word == "damaged" else NotADocument)(reason, self.name)
        self._first = _qawfilter.Paragraphs(self._source, codepage, None)
        self._lock = threading.Lock()
        self._verdict: Optional[Verdict] = None
        self._closed = False

    def __enter__(self) -> "Document":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def close(self) -> None:
        """Releases the document; it cannot be read afterwards."""
        self._closed = True
        self._first = None
        self._source = None

    def _open(self):
        if self._closed:
            raise ValueError("I/O operation on a closed document")
        return self._source

    def __iter__(self) -> Iterator[Paragraph]:
        return self.paragraphs()

    def paragraphs(self, start: Optional[Place] = None) -> Iterator[Paragraph]:
        """The paragraphs from start (a ``Place`` of a paragraph of this document) or from
        the beginning. Raises ``Damaged`` where a read fails, after the paragraphs before;
        and after the last paragraph of a reading from the beginning when the verdict on it
        (``qaw check``'s) is damaged."""
        source = self._open()
        with self._lock:
            reader, self._first = self._first, None
        if reader is None or start is not None:
            where = None if start is None else (start.record, start.position,
                                                start.pending_page_breaks)
            reader = _qawfilter.Paragraphs(source, self.codepage, where)
        while True:
            batch = reader.next(_BATCH)
            if not batch:
                return
            for raw in batch:
                yield _paragraph(raw)

    def text(self) -> str:
        """The whole text: a newline at every paragraph end, tabs as ``\\t``, hard page breaks
        as ``\\f`` (what ``qaw convert --to text`` writes)."""
        return _qawfilter.text(self._open(), self.codepage)

    def convert(self, to: str = "text", out=None, *, salvage: bool = False) -> Conversion:
        """``qawfilter.convert()`` of this document, in its code page."""
        return convert(self, to, out, codepage=self.codepage, salvage=salvage)

    @property
    def verdict(self) -> Verdict:
        """The verdict of ``qaw check`` on this document, with its reason."""
        if self._verdict is None:
            word, reason, warnings = _qawfilter.check(self._open())
            self._verdict = Verdict(word, reason, tuple(warnings))
        return self._verdict

    @property
    def layout(self) -> Layout:
        """The document's page layout and index facts (``Layout``)."""
        found = _qawfilter.layout(self._open())
        if found is None:
            raise Damaged("the file is too short to hold its header and layout area", self.name)
        raw_width, raw_left, raw_right, scale, width, left, right, start, count = found
        return Layout(width, left, right, raw_width, raw_left, raw_right, scale, start, count)

    @property
    def size(self) -> int:
        """The document's size in bytes."""
        return self._open().size

    def __repr__(self) -> str:
        return f"<qawfilter.Document {self.name!r}{' closed' if self._closed else ''}>"


def _name(source) -> str:
    if isinstance(source, Document):
        return source.name
    if isinstance(source, (str, os.PathLike)):
        return os.fsdecode(source)
    name = getattr(source, "name", None)
    if isinstance(name, str):
        return name
    return "<file>" if hasattr(source, "read") else "<bytes>"


def open(source: Source, *, codepage: str = DEFAULT_CODEPAGE) -> Document:  # noqa: A001
    """Opens a document: a path, bytes, or a binary file object (read whole).

    Raises ``NotADocument`` or ``Damaged`` when the module refuses it, ``Unreadable`` when it
    is no readable regular file, ``ValueError`` for an unknown code page."""
    return Document(source, codepage)


def _write_whole(target, data: bytes) -> None:
    """Writes data to a temporary file beside target and renames it into place."""
    target = os.fspath(target)
    folder = os.path.dirname(target) or "."
    handle, temporary = tempfile.mkstemp(prefix="." + os.path.basename(target) + ".qaw-tmp-",
                                         dir=folder)
    try:
        with io.FileIO(handle, "wb") as out:
            out.write(data)
            os.fsync(handle)
        os.chmod(temporary, 0o666 & ~_umask())
        os.replace(temporary, target)
    except BaseException:
        try:
            os.unlink(temporary)
        except FileNotFoundError:
            pass
        raise


def _umask() -> int:
    mask = os.umask(0)
    os.umask(mask)
    return mask


def convert(source: Source, to: str = "text", out=None, *, codepage: str = DEFAULT_CODEPAGE,
            salvage: bool = False, sync: bool = True) -> Conversion:
    """Converts a document to ``to`` (``"text"``, ``"html"``, ``"odt"`` or ``"events"``).

    ``out`` is a path (written whole or not at all), a binary file object (written once
    the conversion succeeded), or None (the result's ``data`` holds the bytes). With
    ``salvage=True`` a damaged document is converted as ``qaw convert --salvage`` converts
    it: from what salvage recovers when that is more than the module's own read, and
    otherwise from the module's own read when it went to the end and found text; the
    result's ``salvaged_from`` says which, ``salvage`` how much salvage recovered and
    ``damage`` why the document was refused. An output path is flushed to disk before and after
    its rename, so that after a power loss it is the old file or the new one, whole;
    ``sync=False`` leaves that out for outputs that can be made again. Raises ``NotADocument``, ``Damaged`` (without
    salvage, or when neither read leaves anything), ``Unreadable``, ``ValueError`` (an unknown
    format or code page) and ``OSError`` (the output cannot be written)."""
    handle = _source(source)
    target = None
    if out is not None and not hasattr(out, "write"):
        target = os.fsencode(out)
    data, report, damage, warnings, salvaged_from = _qawfilter.convert(handle, to, codepage,
                                                                       target, salvage, sync)
    if out is not None and target is None:
        out.write(data)
        data = None
    return Conversion(to, data, tuple(warnings), _report(report), damage, salvaged_from)


def salvage(source: Source, out=None) -> Salvage:
    """What salvage recovers of a damaged document, as a sound document that the module
    reads: written to ``out`` (a path, written whole or not at all, or a binary file
    object) or returned as the result's ``data``. A sound document comes back as it is
    (``report.damaged`` is False). Raises ``Damaged`` or ``NotADocument`` when nothing can
    be recovered."""
    image, report = _qawfilter.salvage(_source(source))
    if out is None:
        return Salvage(image, _report(report))
    if hasattr(out, "write"):
        out.write(image)
    else:
        _write_whole(out, image)
    return Salvage(None, _report(report))


def extension(to: str) -> str:
    """The file name extension qaw gives an output of format ``to``: ``".txt"``,
    ``".html"``, ``".odt"``, ``".jsonl"``."""
    return _qawfilter.extension(to)


def check(source: Source) -> Verdict:
    """The verdict of ``qaw check``: ``Verdict("document")``, or ``"damaged"`` or
    ``"not-a-document"`` with the reason. Raises ``Unreadable`` for a file that cannot be
    read at all."""
    word, reason, warnings = _qawfilter.check(_source(source))
    return Verdict(word, reason, tuple(warnings))
