#!/usr/bin/env python3
"""LibreOffice opening documents through our import extension, as installed.

extension_test.py QAW BUILD_DIR PREFIX WORK_DIR

QAW is the built qaw command; BUILD_DIR holds samples/*.qaw, fixtures/*.qaw and
office/qawfilter.oxt; PREFIX is an install of that build (cmake --install --prefix), whose
unpacked extension LibreOffice takes as a bundled one into a private profile. The component
finds qaw through QAW_OFFICE_QAW. Each LibreOffice run is bounded in time; LibreOffice exits
0 when a load fails, so every check looks at the output files and standard error. The PDFs
and PNGs of their first pages stay in WORK_DIR to be looked at.
"""
import hashlib
import html
import json
import os
import re
import shutil
import subprocess
import sys
import threading
import time
import unittest
import zipfile
from pathlib import Path

import uno
from office_session import Session, property_value
from office_text import expected_office_text

SOFFICE_SECONDS = 300

QAW, BUILD, PREFIX, WORK = (Path(a).resolve() for a in sys.argv[1:5])
del sys.argv[1:5]
EXTENSIONS = PREFIX / "lib/libreoffice/share/extensions"
PROFILE = WORK / "profile"
TMP = WORK / "tmp"
# A name that a shell would split, unquote and run a command from.
LAYOUT = (Path(__file__).resolve().parents[2] / "include/qaw/file_layout.h").read_text()


def layout(name):
    """A field's place, from the one table of the file layout."""
    return int(re.search(rf"\b{name}\s*=\s*(0[xX][0-9A-Fa-f]+|\d+)", LAYOUT).group(1), 0)


HOSTILE = "it's a \"quoted\" $(touch pwned) `touch pwned` name"


def run(args, seconds=120, **kwargs):
    return subprocess.run([str(a) for a in args], capture_output=True, timeout=seconds,
                          check=False, **kwargs)


def qaw_text(document, *options):
    done = run([QAW, "convert", *options, "--to", "text", "-o", "-", "--", document])
    return done.stdout.decode("utf-8")


def soffice_environment(**environment):
    return {**os.environ, "QAW_OFFICE_QAW": str(QAW), "TMPDIR": str(TMP), **environment}


SOFFICE_PROFILE = (f"-env:UserInstallation={PROFILE.as_uri()}",
                   f"-env:BUNDLED_EXTENSIONS={EXTENSIONS.as_uri()}")


def soffice(target, outdir, files, **environment):
    """One headless LibreOffice run over files with the extension; returns (process, stderr)."""
    env = soffice_environment(**environment)
    done = run(["timeout", "-k", "10", str(SOFFICE_SECONDS), "soffice", *SOFFICE_PROFILE,
                "--headless", "--norestore",
                "--nologo", "--convert-to", target, "--outdir", outdir, *files],
               seconds=SOFFICE_SECONDS + 30, env=env, cwd=WORK)
    return done, done.stderr.decode("utf-8", "replace")


def office_text(path):
    return path.read_bytes().decode("utf-8").removeprefix("\ufeff")


def words(text):
    return " ".join(text.split())


def pdf_pages(pdf):
    info = run(["pdfinfo", pdf]).stdout.decode()
    return int(info.split("Pages:")[1].split()[0])


def pages_shown(pdf, stem):
    """The PDF's pages drawn at a low resolution, a digest of each."""
    stem.parent.mkdir(parents=True, exist_ok=True)
    drawn = run(["pdftoppm", "-png", "-r", "40", pdf, stem])
    assert drawn.returncode == 0, drawn.stderr
    return [hashlib.sha256(page.read_bytes()).hexdigest()[:16]
            for page in sorted(stem.parent.glob(f"{stem.name}-*.png"))]


def hanging_qaw(stem):
    """A converter that never ends; it notes its process id and who may enter the folder
    it is to write the ODT in."""
    hanging = stem.with_name(stem.name + "-qaw")
    hanging.write_text(f"""#!/bin/sh
echo $$ > {stem}.pid
for argument; do
  [ "$previous" = -o ] && stat -c %a "$(dirname "$argument")" > {stem}.mode
  previous=$argument
done
exec sleep 600
""")
    hanging.chmod(0o755)
    return hanging


def pid_of(stem):
    return int(stem.with_name(stem.name + ".pid").read_text())


def assert_nothing_left(test):
    """Nothing of LibreOffice's is left running, and the converter's temporaries are gone."""
    marker = str(PROFILE).encode()
    left = []
    for entry in Path("/proc").iterdir():
        try:
            if entry.name.isdigit() and marker in (entry / "cmdline").read_bytes():
                left.append(entry.name)
        except OSError:
            pass
    test.assertEqual(left, [], "soffice processes left running")
    test.assertEqual(sorted(p.name for p in TMP.glob("qawfilter-*")), [])


class Extension(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(WORK, ignore_errors=True)
        (WORK / "in").mkdir(parents=True)
        TMP.mkdir()
        cls.sources = {}  # document in WORK/in -> the document it is a copy of
        for document in sorted((BUILD / "samples").glob("*.qaw")) + \
                sorted((BUILD / "fixtures").glob("*.qaw")):
            cls.add(document.name, document.read_bytes(), document)
        letter = BUILD / "samples/letter.qaw"
        data = letter.read_bytes()
        # Under other names, or none: found by content. Each stem once: it names the output.
        cls.add("renamed.bin", data, letter)
        cls.add("unnamed", data, letter)
        cls.add(f"{HOSTILE}.qaw", data, letter)
        # Documents laid out as other programs lay them out.
        sources = Path(__file__).resolve().parents[2]
        for name, markup, shape in (
                ("foreign-report", "samples/report.markup",
                 "seed=17 layout=between slack=40 order=shuffled"),
                ("foreign-fidelity", "tests/fixtures/fidelity.markup",
                 "seed=5 layout=before offsets=split count-high=7 scale=500")):
            source = WORK / f"{name}.markup"
            # Our shape in place of any the source has.
            lines = [line for line in (sources / markup).read_text("utf-8").splitlines(True)
                     if not line.startswith("@foreign")]
            source.write_text("".join([f"@foreign {shape}\n", *lines]), encoding="utf-8")
            built = run([QAW, "build", source, "-o", WORK / "in" / f"{name}.qaw"])
            assert built.returncode == 0, built.stderr
            cls.sources[WORK / "in" / f"{name}.qaw"] = WORK / "in" / f"{name}.qaw"

    @classmethod
    def add(cls, name, data, source):
        path = WORK / "in" / name
        path.write_bytes(data)
        cls.sources[path] = source or path

    def tearDown(self):
        assert_nothing_left(self)

    def test_the_oxt_holds_the_installed_extension(self):
        folder = EXTENSIONS / "qawfilter"
        installed = sorted(str(p.relative_to(folder)) for p in folder.rglob("*") if p.is_file())
        with zipfile.ZipFile(BUILD / "office/qawfilter.oxt") as oxt:
            self.assertEqual(sorted(oxt.namelist()), installed)
            for name in installed:
                self.assertEqual(oxt.read(name), (folder / name).read_bytes(), name)

    def test_text_export_equals_qaws_text(self):
        documents = list(self.sources)
        self.assertEqual(len({d.stem for d in documents}), len(documents), "outputs collide")
        done, stderr = soffice("txt:Text (encoded):UTF8", WORK / "txt", documents)
        self.assertEqual(done.returncode, 0, stderr)
        for document in documents:
            with self.subTest(document=document.name):
                out = WORK / "txt" / (document.stem + ".txt")
                self.assertTrue(out.is_file(), stderr)
                expected = expected_office_text(qaw_text(self.sources[document]))
                self.assertEqual(office_text(out).splitlines(keepends=True),
                                 expected.splitlines(keepends=True))
        self.assertFalse((WORK / "pwned").exists())

    def test_pdf_has_the_odts_pages_and_every_paragraph(self):
        names = ("fidelity", "report", "letter")
        documents = [d for d in self.sources if d.suffix == ".qaw" and d.stem in names]
        self.assertEqual(len(documents), len(names))
        # The same documents as our ODT opened directly: the pages must be the same.
        (WORK / "odt").mkdir(exist_ok=True)
        converted = run([QAW, "convert", "--to", "odt", "--outdir", WORK / "odt", *documents])
        self.assertEqual(converted.returncode, 0, converted.stderr)
        done, stderr = soffice("pdf", WORK / "pdf", documents)
        self.assertEqual(done.returncode, 0, stderr)
        direct, stderr_direct = soffice("pdf", WORK / "pdf-direct",
                                        [WORK / "odt" / f"{n}.odt" for n in names])
        self.assertEqual(direct.returncode, 0, stderr_direct)
        for name in names:
            with self.subTest(document=name):
                pdf = WORK / "pdf" / f"{name}.pdf"
                self.assertTrue(pdf.is_file(), stderr)
                self.assertEqual(pdf_pages(pdf), pdf_pages(WORK / "pdf-direct" / f"{name}.pdf"))
                # Every page looks as the ODT's does: same faces, sizes, indents, breaks.
                self.assertEqual(pages_shown(pdf, WORK / "png" / name),
                                 pages_shown(WORK / "pdf-direct" / f"{name}.pdf",
                                             WORK / "png-direct" / name))
                shown = words(run(["pdftotext", pdf, "-"]).stdout.decode("utf-8"))
                source = WORK / "in" / f"{name}.qaw"
                # Tab stops set cells side by side, which the PDF may give column by column.
                for paragraph in re.split(r"[\f\n\t]", qaw_text(source)):
                    if paragraph.strip():
                        self.assertIn(words(paragraph), shown)
        # The fidelity document has six page breaks, so seven pages at the least.
        self.assertGreaterEqual(pdf_pages(WORK / "pdf/fidelity.pdf"), 7)
        for name in ("fidelity", "report"):
            shown = run(["pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "2",
                         WORK / "pdf" / f"{name}.pdf", WORK / f"extension-{name}"])
            self.assertEqual(shown.returncode, 0, shown.stderr)

    def test_damaged_documents_do_what_the_verdict_says(self):
        """qaw check's verdict decides: a document opens whole; a damaged one opens with what
        salvage recovers, marked in its properties, or is refused with the reason."""
        letter = (BUILD / "samples/letter.qaw").read_bytes()
        foreign = (WORK / "in/foreign-report.qaw").read_bytes()
        past_end = bytearray(letter)
        # The first record's text offset (where its window's texts begin) past the end.
        entry = layout("QAW_INDEX_START") + layout("QAW_INDEX_ENTRY_TEXT_OFFSET")
        past_end[entry:entry + 4] = (0x00FFFFFF).to_bytes(4, "little")
        shapes = {"cut": letter[:600], "lost": letter[:40],
                  "zeroed": letter[:-300] + bytes(300), "past-end": bytes(past_end),
                  "foreign-cut": foreign[:len(foreign) * 2 // 3]}
        folder = WORK / "damaged"
        folder.mkdir()
        for name, data in shapes.items():
            (folder / f"{name}.qaw").write_bytes(data)
        documents = [folder / f"{name}.qaw" for name in shapes]
        done, refusals = soffice("odt", folder / "odt", documents)
        self.assertEqual(done.returncode, 0, refusals)
        opened = [folder / "odt" / f"{name}.odt" for name in shapes
                  if (folder / "odt" / f"{name}.odt").exists()]
        soffice("txt:Text (encoded):UTF8", folder / "txt", opened)
        outcomes = set()
        for document in documents:
            verdict = json.loads(run([QAW, "check", "--json", document]).stdout)
            odt = folder / "odt" / f"{document.stem}.odt"
            with self.subTest(document=document.name, verdict=verdict["verdict"]):
                if verdict["verdict"] == "document":
                    self.assertEqual(
                        office_text(folder / "txt" / f"{document.stem}.txt").splitlines(),
                        expected_office_text(qaw_text(document)).splitlines())
                    with zipfile.ZipFile(odt) as package:
                        self.assertNotIn(b"salvaged", package.read("meta.xml"))
                    continue
                self.assertEqual(verdict["verdict"], "damaged")
                outcomes.add(verdict["salvageable"])
                if not verdict["salvageable"]:
                    self.assertFalse(odt.exists())
                    self.assertIn(f"qawfilter: {document.name}: damaged: {verdict['reason']}",
                                  refusals)
                    continue
                with zipfile.ZipFile(odt) as package:
                    meta = package.read("meta.xml").decode("utf-8")
                self.assertIn('<meta:user-defined meta:name="Q&amp;A Write verdict">damaged<',
                              meta)
                self.assertIn("<meta:keyword>salvaged</meta:keyword>", meta)
                self.assertIn(html.escape(verdict["salvage"], quote=False), meta)
                self.assertEqual(
                    office_text(folder / "txt" / f"{document.stem}.txt").splitlines(),
                    expected_office_text(qaw_text(document, "--salvage")).splitlines())
        self.assertEqual(outcomes, {True, False}, "both damaged outcomes are tried")

    def test_a_file_with_only_the_name_goes_to_other_readers(self):
        notes = WORK / "notes.qaw"
        notes.write_text("Plain notes, not a document.\nSecond line.\n", encoding="utf-8")
        done, stderr = soffice("txt:Text (encoded):UTF8", WORK / "notes", [notes])
        self.assertEqual(done.returncode, 0, stderr)
        self.assertEqual(office_text(WORK / "notes/notes.txt"), notes.read_text())
        self.assertNotIn("qawfilter", stderr)

    def test_a_missing_or_hanging_converter_is_a_clear_error(self):
        letter = WORK / "in/letter.qaw"
        stderr = self.last_refusal_with(letter, QAW_OFFICE_QAW=str(WORK / "no-such-qaw"))
        self.assertIn(f"qawfilter: letter.qaw: the converter qaw was not found "
                      f"(QAW_OFFICE_QAW={WORK / 'no-such-qaw'}", stderr)
        # A converter that never ends is stopped at the time limit.
        hanging = hanging_qaw(WORK / "hanging")
        stderr = self.last_refusal_with(letter, QAW_OFFICE_QAW=str(hanging),
                                        QAW_OFFICE_SECONDS="2")
        self.assertIn("qaw took longer than 2 s to convert it and was stopped", stderr)
        self.assertEqual((WORK / "hanging.mode").read_text().strip(), "700")
        self.assertFalse(Path(f"/proc/{pid_of(WORK / 'hanging')}").exists(),
                         "the converter was left running")

    def last_refusal_with(self, document, **environment):
        done, stderr = soffice("odt", WORK / "refused", [document], **environment)
        self.assertEqual(done.returncode, 0, stderr)
        self.assertFalse((WORK / "refused" / (document.stem + ".odt")).exists())
        return stderr


class Interface(unittest.TestCase):
    """Loads as LibreOffice's interface does, with an interaction handler: a refusal reaches
    the user as a message box with the reason, before LibreOffice's own notice that the load
    failed; a document that opens asks nothing; cancel() stops the converter."""
    # What LibreOffice says of every import that fails.
    FAILED_LOAD = ("com.sun.star.task.ErrorCodeRequest",
                   "General Error.\nGeneral input/output error.")

    @classmethod
    def setUpClass(cls):
        cls.folder = WORK / "interface"
        shutil.rmtree(cls.folder, ignore_errors=True)
        cls.folder.mkdir(parents=True)
        TMP.mkdir(parents=True, exist_ok=True)
        letter = (BUILD / "samples/letter.qaw").read_bytes()
        for name, data in (("letter.qaw", letter), ("cut.qaw", letter[:600]),
                           ("lost.qaw", letter[:40])):
            (cls.folder / name).write_bytes(data)

    def tearDown(self):
        assert_nothing_left(self)

    @staticmethod
    def session(**environment):
        return Session(SOFFICE_PROFILE, soffice_environment(**environment), WORK)

    def test_a_refusal_shows_its_reason(self):
        lost = self.folder / "lost.qaw"
        verdict = json.loads(run([QAW, "check", "--json", lost]).stdout)
        self.assertEqual((verdict["verdict"], verdict["salvageable"]), ("damaged", False))
        missing = self.folder / "no-such-qaw"
        hanging = hanging_qaw(self.folder / "hanging")
        cases = (
            ("damaged", {}, f"damaged: {verdict['reason']}; salvage recovers nothing: "
                            f"{verdict['salvage_refusal']}"),
            ("no converter", {"QAW_OFFICE_QAW": str(missing)},
             f"the converter qaw was not found (QAW_OFFICE_QAW={missing} is not an executable "
             "file); install qawfilter's qaw command or set QAW_OFFICE_QAW to it"),
            ("too long", {"QAW_OFFICE_QAW": str(hanging), "QAW_OFFICE_SECONDS": "2"},
             "qaw took longer than 2 s to convert it and was stopped (QAW_OFFICE_SECONDS "
             "sets the limit)"))
        for case, environment, reason in cases:
            with self.subTest(case=case):
                with self.session(**environment) as office:
                    document, seen = office.load(lost)
                    self.assertIsNone(document)
                    self.assertFalse(office.open_documents(), "the failed load left a document")
                self.assertEqual(seen, [
                    ("com.sun.star.ucb.InteractiveAugmentedIOException",
                     f"General input/output error while accessing lost.qaw: {reason}."),
                    self.FAILED_LOAD])
                self.assertIn(f"qawfilter: lost.qaw: {reason}", office.stderr)
        self.assertFalse(Path(f"/proc/{pid_of(self.folder / 'hanging')}").exists(),
                         "the converter was left running")

    def test_documents_that_open_ask_nothing(self):
        with self.session() as office:
            for name in ("letter.qaw", "cut.qaw"):
                with self.subTest(document=name):
                    document, seen = office.load(self.folder / name)
                    self.assertEqual(seen, [])
                    self.assertIsNotNone(document)
                    shown = words(document.getText().getString())
                    document.close(True)
                    salvage = ("--salvage",) if name == "cut.qaw" else ()
                    first = next(line for line in
                                 qaw_text(self.folder / name, *salvage).splitlines()
                                 if line.strip())
                    self.assertIn(words(first), shown)

    def test_cancel_stops_the_converter(self):
        stem = self.folder / "cancelled"
        with self.session(QAW_OFFICE_QAW=str(hanging_qaw(stem)),
                          QAW_OFFICE_SECONDS="600") as office:
            target = office.desktop.loadComponentFromURL("private:factory/swriter", "_blank",
                                                         0, ())
            importer = office.smgr.createInstanceWithContext(
                "org.qawfilter.office.ImportFilter", office.ctx)
            importer.setTargetDocument(target)
            recorder = office.recorder()
            outcome = []
            descriptor = (property_value("URL", uno.systemPathToFileUrl(
                str(self.folder / "letter.qaw"))), property_value("InteractionHandler", recorder))
            loading = threading.Thread(target=lambda: outcome.append(importer.filter(descriptor)))
            loading.start()
            deadline = time.monotonic() + 60
            while not stem.with_name("cancelled.pid").exists() and time.monotonic() < deadline:
                time.sleep(0.1)
            pid = pid_of(stem)
            importer.cancel()
            # Well within the limit of 600 s: cancel() ended it, not the time limit.
            loading.join(60)
            self.assertFalse(loading.is_alive(), "filter() went on after cancel()")
            self.assertEqual(outcome, [False])
            self.assertFalse(Path(f"/proc/{pid}").exists(), "the converter was left running")
            self.assertEqual(recorder.seen, [], "a cancelled load says nothing")
            target.close(True)
        self.assertIn("qawfilter: letter.qaw: the load was cancelled and qaw stopped",
                      office.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
