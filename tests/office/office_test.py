#!/usr/bin/env python3
"""Our ODT through LibreOffice, as a reader opens it.

office_test.py QAW BUILD_DIR WORK_DIR

QAW is the built qaw command; BUILD_DIR holds samples/*.qaw and fixtures/*.qaw. Every
document is converted to ODT, and LibreOffice (headless, with a fresh profile, each run
under a time limit) must turn each ODT into PDF. Its text export of the fidelity document
must equal `qaw --to text` character for character. The PDFs and a PNG of their first
pages stay in WORK_DIR to be looked at.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from office_text import expected_office_text

SOFFICE_SECONDS = 300

QAW, BUILD, WORK = (Path(a).resolve() for a in sys.argv[1:4])
del sys.argv[1:4]


def run(args, seconds=120):
    return subprocess.run([str(a) for a in args], capture_output=True, timeout=seconds,
                          check=False)


def soffice(target, outdir, files):
    """Converts files with one headless LibreOffice run; returns the completed process."""
    with tempfile.TemporaryDirectory(prefix="qaw-office-profile-") as profile:
        return run(["timeout", "-k", "10", str(SOFFICE_SECONDS), "soffice",
                    f"-env:UserInstallation=file://{profile}", "--headless", "--norestore",
                    "--nologo", "--convert-to", target, "--outdir", outdir, *files],
                   seconds=SOFFICE_SECONDS + 30)


class Office(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(WORK, ignore_errors=True)
        (WORK / "odt").mkdir(parents=True)
        cls.documents = sorted((BUILD / "samples").glob("*.qaw")) + \
            sorted((BUILD / "fixtures").glob("*.qaw"))
        assert len(cls.documents) >= 4, cls.documents
        # A document whose bytes stand for no character, and an empty one.
        for name, markup in (("replaced", "a{byte 0}b\n"), ("empty", "")):
            source = WORK / f"{name}.markup"
            source.write_text(markup, encoding="utf-8")
            built = run([QAW, "build", source, "-o", WORK / f"{name}.qaw"])
            assert built.returncode == 0, built.stderr
            cls.documents.append(WORK / f"{name}.qaw")
        converted = run([QAW, "convert", *cls.documents, "--to", "odt",
                         "--outdir", WORK / "odt"])
        assert converted.returncode == 0, converted.stderr
        cls.odts = [WORK / "odt" / (d.stem + ".odt") for d in cls.documents]

    def test_every_odt_opens_and_prints(self):
        result = soffice("pdf", WORK / "pdf", self.odts)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        for odt in self.odts:
            pdf = WORK / "pdf" / (odt.stem + ".pdf")
            with self.subTest(odt=odt.name):
                self.assertTrue(pdf.is_file() and pdf.stat().st_size > 0,
                                result.stdout.decode(errors="replace"))
                info = run(["pdfinfo", pdf]).stdout.decode()
                pages = int(next(l.split()[-1] for l in info.splitlines()
                                 if l.startswith("Pages:")))
                self.assertGreaterEqual(pages, 1)
        # The fidelity document has six page breaks, so seven pages at the least.
        info = run(["pdfinfo", WORK / "pdf" / "fidelity.pdf"]).stdout.decode()
        self.assertGreaterEqual(int(info.split("Pages:")[1].split()[0]), 7)
        for name in ("report", "fidelity"):
            shown = run(["pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "2",
                         WORK / "pdf" / f"{name}.pdf", WORK / name])
            self.assertEqual(shown.returncode, 0, shown.stderr)

    def test_text_export_equals_qaws_text(self):
        result = soffice("txt:Text (encoded):UTF8", WORK / "txt",
                         [WORK / "odt" / "fidelity.odt", WORK / "odt" / "report.odt",
                          WORK / "odt" / "letter.odt"])
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        for name in ("fidelity", "report", "letter"):
            with self.subTest(document=name):
                ours = run([QAW, "convert", BUILD / ("fixtures" if name == "fidelity"
                                                     else "samples") / f"{name}.qaw",
                            "--to", "text", "-o", "-"])
                self.assertEqual(ours.returncode, 0, ours.stderr)
                office = (WORK / "txt" / f"{name}.txt").read_bytes().decode("utf-8")
                office = office.removeprefix("\ufeff")
                expected = expected_office_text(ours.stdout.decode("utf-8"))
                self.assertEqual(office.splitlines(keepends=True),
                                 expected.splitlines(keepends=True))


if __name__ == "__main__":
    unittest.main(verbosity=2)
