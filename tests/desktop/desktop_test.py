#!/usr/bin/env python3
"""The document type as the system knows it after `cmake --install`, and desktop search.

desktop_test.py QAW PREFIX WORK_DIR

PREFIX is an install of the build (cmake --install --prefix), whose share folder serves as a
private XDG_DATA_HOME: gio and xdg-mime name the type by name and by content, file(1) with
our magic fragment names it, the desktop entry opens it. Recoll, omindex with quest,
ugrep and ripgrep, configured with the files and lines the README gives, find a word of each
document in that document only. The words are accented, so that only the converted text
holds them (the files hold them in code page 437), and one name holds spaces, quotes and
$(...), which would run a command if it reached a shell.
"""
import os
import shutil
import subprocess
import sys
import unittest
from pathlib import Path
from urllib.parse import unquote, urlparse

QAW, PREFIX, WORK = (Path(a).resolve() for a in sys.argv[1:4])
del sys.argv[1:4]
SHARE = PREFIX / "share"
MAGIC = SHARE / "qawfilter/magic/qaw.magic"
SYSTEM_MAGIC = "/usr/share/misc/magic"
SEARCH = SHARE / "qawfilter/search"
CORPUS = WORK / "corpus"
HOSTILE = "it's a \"quoted\" $(touch pwned) `touch pwned` name.qaw"
TYPE = "application/x-qa-write"

# A private desktop: our install is its data folder; xdg-mime asks gio, as on a desktop.
ENV = {**os.environ, "XDG_DATA_HOME": str(SHARE), "XDG_DATA_DIRS": "/usr/share",
       "XDG_CONFIG_HOME": str(WORK / "config"), "XDG_CURRENT_DESKTOP": "GNOME",
       "PATH": f"{PREFIX / 'bin'}:{os.environ['PATH']}"}

# file name -> (markup or text, the word only it holds)
DOCUMENTS = {
    "minutes.qaw": ("Minutes of the meeting in Zürich.\n", "Zürich"),
    "renamed.bin": ("The crème of the quarter's orders.\n", "crème"),
    HOSTILE: ("Notes on naïveté and on tact.\n", "naïveté"),
}
CONTROL = ("control.txt", "A plain text file about smörgåsbord.\n", "smörgåsbord")


def run(args, seconds=120, env=None):
    return subprocess.run(["timeout", "-k", "5", str(seconds), *map(str, args)],
                          capture_output=True, timeout=seconds + 30, check=False,
                          env=env or ENV, cwd=WORK)


def output(args, **kwargs):
    done = run(args, **kwargs)
    assert done.returncode == 0, (args, done.stderr.decode(errors="replace"))
    return done.stdout.decode("utf-8", "replace")


class Desktop(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(WORK, ignore_errors=True)
        CORPUS.mkdir(parents=True)
        (WORK / "config").mkdir()
        for name, (markup, _) in DOCUMENTS.items():
            source = WORK / "source.markup"
            source.write_text(markup, encoding="utf-8")
            output([QAW, "build", source, "-o", CORPUS / name])
        (CORPUS / CONTROL[0]).write_text(CONTROL[1], encoding="utf-8")
        # The same document under a name of its type, another name, and none.
        (WORK / "kinds").mkdir()
        data = (CORPUS / "minutes.qaw").read_bytes()
        for name in ("letter.qaw", "letter.bin", "letter"):
            (WORK / "kinds" / name).write_bytes(data)
        kinds = {
            "notes.qaw": b"Plain notes named like a document.\n",  # the name decides
            "program": b"MZWP" + bytes(60),  # a DOS program: its own, stronger type
            "packed": b"\x1f\x8bWP" + bytes(20),  # gzip
            "notes.txt": b"# WP is at bytes 2-3 of this text\n",  # a name of another type
        }
        for name, data in kinds.items():
            (WORK / "kinds" / name).write_bytes(data)

    def tearDown(self):
        self.assertFalse((WORK / "pwned").exists() or (CORPUS / "pwned").exists())

    def test_the_type_by_name_and_by_content(self):
        expected = {"letter.qaw": TYPE, "letter.bin": TYPE, "letter": TYPE, "notes.qaw": TYPE,
                    "program": "application/x-ms-dos-executable", "packed": "application/gzip",
                    "notes.txt": "text/plain"}
        for name, mime in expected.items():
            path = WORK / "kinds" / name
            with self.subTest(file=name):
                info = output(["gio", "info", "-a", "standard::content-type", path])
                self.assertIn(f"standard::content-type: {mime}\n", info)
                self.assertEqual(output(["xdg-mime", "query", "filetype", path]).strip(), mime)
        # A name alone, without the content.
        self.assertEqual(output(["gio", "info", "-a", "standard::fast-content-type",
                                 WORK / "kinds/notes.qaw"]).split()[-1], TYPE)

    def test_file_with_our_magic(self):
        kinds = WORK / "kinds"
        alone = output(["file", "-m", MAGIC, kinds / "letter.bin", kinds / "letter"])
        self.assertEqual(alone.count("Q&A Write document"), 2, alone)
        both = f"{SYSTEM_MAGIC}:{MAGIC}"  # the system's first, as the fragment says
        for name, mime in (("letter", TYPE), ("letter.qaw", TYPE),
                           ("program", "application/x-dosexec"), ("packed", "application/gzip")):
            with self.subTest(file=name):
                self.assertEqual(output(["file", "-b", "--mime-type", "-m", both,
                                         kinds / name]).strip(), mime)
                self.assertEqual(output(["file", "-b", "--mime-type", kinds / name],
                                        env={**ENV, "MAGIC": both}).strip(), mime)

    def test_the_desktop_entry_opens_it_in_libreoffice(self):
        entry = SHARE / "applications/qawfilter-writer.desktop"
        output(["desktop-file-validate", entry])
        self.assertIn("Exec=libreoffice --writer %U\n", entry.read_text())
        self.assertEqual(output(["xdg-mime", "query", "default", TYPE]).strip(),
                         "qawfilter-writer.desktop")

    def found(self, paths):
        return sorted(Path(p).name for p in paths)

    def check_search(self, search, documents):
        """search(word) gives the paths of the files that hold it."""
        cases = [(name, word) for name, (_, word) in DOCUMENTS.items() if name in documents]
        cases.append((CONTROL[0], CONTROL[2]))
        for name, word in cases:
            with self.subTest(word=word):
                self.assertEqual(self.found(search(word)), [name])

    def test_recoll(self):
        config = WORK / "recoll"
        config.mkdir()
        for part in ("mimemap", "mimeconf"):
            shutil.copy(SEARCH / "recoll" / part, config / part)
        (config / "recoll.conf").write_text(f"topdirs = {CORPUS}\nnoaspell = 1\n")
        output(["recollindex", "-c", config], seconds=300)

        def search(word):
            urls = output(["recollq", "-c", config, "-b", word]).splitlines()
            return [unquote(urlparse(u).path) if "%" in u else u.removeprefix("file://")
                    for u in urls if u]
        self.check_search(search, DOCUMENTS)

    def test_omindex_and_quest(self):
        database = WORK / "omega"
        # -M bin: has libmagic (with our fragment through MAGIC) judge .bin files, which
        # omindex skips by default.
        output(["omindex", "--db", database, "--url", "/", CORPUS, "-M", "bin:", "-M",
                f"qaw:{TYPE}", "-F", f"{TYPE}:qaw convert --to text -o - %f"],
               env={**ENV, "MAGIC": f"{SYSTEM_MAGIC}:{MAGIC}"}, seconds=300)

        def search(word):
            shown = output(["quest", "-d", database, word])
            return [unquote(line.split("url=", 1)[1]) for line in shown.splitlines()
                    if line.startswith("url=")]
        self.check_search(search, DOCUMENTS)

    def test_ugrep_and_ripgrep(self):
        named = [name for name in DOCUMENTS if name.endswith(".qaw")]
        self.check_search(lambda word: output(
            ["ugrep", "-l", "--filter=qaw:qaw convert --to text -o - -", word, CORPUS],
            ).splitlines(), named)
        self.check_search(lambda word: output(
            ["rg", "-l", "--pre", SEARCH / "qaw-text", "--pre-glob", "*.qaw", word, CORPUS],
            ).splitlines(), named)


if __name__ == "__main__":
    unittest.main(verbosity=2)
