"""The package's exceptions. Every one carries the reason and the file name."""

from __future__ import annotations

from typing import Optional


class Error(Exception):
    """A document could not be read as asked; ``reason`` says why, ``filename`` of what.

    ``verdict`` is the word ``qaw check`` gives the file: ``"not-a-document"``,
    ``"damaged"`` or ``"unreadable"``.
    """

    verdict = "unreadable"

    def __init__(self, reason: str, filename: Optional[str] = None):
        super().__init__(reason, filename)
        self.reason = reason
        self.filename = filename

    def __str__(self) -> str:
        return f"{self.filename}: {self.reason}" if self.filename else self.reason

    def __reduce__(self):
        return (type(self), (self.reason, self.filename))


class NotADocument(Error):
    """The file is not a "Q&A Write" document at all (its signature is not there)."""

    verdict = "not-a-document"


class Damaged(Error):
    """The file begins as a document, but the module refuses it, a read fails, or its own
    structure shows that text was left out. ``salvage()`` recovers what it still holds."""

    verdict = "damaged"


class Unreadable(Error, OSError):
    """The file cannot be read as a document: missing, a folder, a FIFO, a device, no
    permission. Also an ``OSError``."""

    verdict = "unreadable"

    def __init__(self, reason: str, filename: Optional[str] = None):
        Error.__init__(self, reason, filename)

    def __str__(self) -> str:
        return Error.__str__(self)
