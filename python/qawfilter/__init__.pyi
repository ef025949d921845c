# The package's interface; help(qawfilter) is its manual.
import os
from typing import BinaryIO, Iterator, Optional, Tuple, Union

__version__: str
DEFAULT_CODEPAGE: str
FORMATS: Tuple[str, ...]
ATTRIBUTES: Tuple[str, ...]

class Error(Exception):
    verdict: str
    reason: str
    filename: Optional[str]
    def __init__(self, reason: str, filename: Optional[str] = ...) -> None: ...

class NotADocument(Error): ...
class Damaged(Error): ...
class Unreadable(Error, OSError): ...

class Place:
    record: bytes
    position: int
    pending_page_breaks: int
    def __init__(self, record: bytes, position: int, pending_page_breaks: int = ...) -> None: ...

class Indents:
    left: int
    right: int
    first: int
    def __init__(self, left: int = ..., right: int = ..., first: int = ...) -> None: ...

class Run:
    text: str
    attributes: frozenset[str]
    font: int

class Paragraph:
    text: str
    runs: Tuple[Run, ...]
    alignment: str
    indents: Indents
    spacing: int
    page_breaks_before: int
    ended: bool
    place: Place

class Layout:
    page_width: int
    left_margin: int
    right_margin: int
    raw_page_width: int
    raw_left_margin: int
    raw_right_margin: int
    scale: int
    start_record: int
    record_count: int

class Verdict:
    word: str
    reason: str
    warnings: Tuple[str, ...]
    def __bool__(self) -> bool: ...

class SalvageReport:
    description: str
    records_recovered: int
    records_known: int
    records_cut: int
    text_bytes_recovered: int
    text_bytes_known: int
    supplied: Tuple[str, ...]
    dropped: Tuple[str, ...]
    damaged: bool

class Conversion:
    format: str
    data: Optional[bytes]
    warnings: Tuple[str, ...]
    salvage: Optional[SalvageReport]
    damage: str
    salvaged_from: str

class Salvage:
    data: Optional[bytes]
    report: SalvageReport

Source = Union[str, bytes, bytearray, memoryview, os.PathLike[str], BinaryIO, "Document"]
Output = Union[str, os.PathLike[str], BinaryIO, None]

class Document:
    name: str
    codepage: str
    def __enter__(self) -> "Document": ...
    def __exit__(self, *exc: object) -> None: ...
    def close(self) -> None: ...
    def __iter__(self) -> Iterator[Paragraph]: ...
    def paragraphs(self, start: Optional[Place] = ...) -> Iterator[Paragraph]: ...
    def text(self) -> str: ...
    def convert(self, to: str = ..., out: Output = ..., *, salvage: bool = ...) -> Conversion: ...
    @property
    def verdict(self) -> Verdict: ...
    @property
    def layout(self) -> Layout: ...
    @property
    def size(self) -> int: ...

def open(source: Source, *, codepage: str = ...) -> Document: ...
def convert(source: Source, to: str = ..., out: Output = ..., *, codepage: str = ...,
            salvage: bool = ..., sync: bool = ...) -> Conversion: ...
def salvage(source: Source, out: Output = ...) -> Salvage: ...
def check(source: Source) -> Verdict: ...
def extension(to: str) -> str: ...
