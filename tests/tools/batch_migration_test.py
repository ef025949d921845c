#!/usr/bin/env python3
"""qaw convert as a migration meets it: awkward inputs, interruptions at random points, kill
and resume, a file size limit, and a sharded run through GNU parallel. Every JSON line is read
back with Python's json, which refuses anything that is not strict JSON.

Usage: batch_migration_test.py QAW [unittest options]"""

import fcntl
import json
import os
import random
import resource
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time
import unittest

QAW = None


def run(args, **kwargs):
    return subprocess.run([QAW] + args, capture_output=True, **kwargs)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def json_lines(data):
    """Every line parsed strictly; a line that is not JSON fails the test."""
    lines = []
    for raw in data.splitlines():
        text = raw.decode("utf-8")  # valid UTF-8 throughout, or this raises
        lines.append(json.loads(text))
    return lines


def path_of(line, key):
    """The exact bytes of a path field, as a script gets them back."""
    if key + "_hex" in line:
        return bytes.fromhex(line[key + "_hex"])
    return line[key].encode("utf-8")


def markup(n, paragraphs, repeat=1):
    body = "\n\n".join(
        " ".join(["Document %d, paragraph %d: the minutes of the meeting, kept for the archive."
                  % (n, p)] * repeat)
        for p in range(paragraphs))
    # Three in four laid out as another program might have: random discarded bytes and
    # other places for the parts, the same text.
    shape = "@foreign seed=%d\n" % n if n % 4 else ""
    return "%s{b}Document %d{/b}\n\n%s\n" % (shape, n, body)


def as_someone_else(root):
    """Root reads any file whatever its mode: the child gives up the capabilities that let it,
    and stays root, so that the tree stays reachable wherever it lies."""
    del root
    if os.geteuid() != 0:
        return {}

    def drop():
        import ctypes
        libc = ctypes.CDLL(None, use_errno=True)
        pr_capbset_drop = 24
        for capability in (1, 2):  # CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH
            if libc.prctl(pr_capbset_drop, capability, 0, 0, 0) != 0:
                raise OSError(ctypes.get_errno(), "prctl")

    return {"preexec_fn": drop}


class Corpus:
    """Documents built by qaw build, with the text a clean conversion gives for each."""

    def __init__(self, root, count, large=0, large_paragraphs=20000, repeat=1):
        self.dir = os.path.join(root, "in")
        os.makedirs(self.dir)
        self.paths = []
        for n in range(count):
            path = os.path.join(self.dir, "doc-%04d.qaw" % n)
            if 0 < n < large:  # the large ones are copies of the first
                shutil.copy(self.paths[0], path)
                self.paths.append(path)
                continue
            paragraphs = large_paragraphs if n < large else 3 + n % 5
            source = os.path.join(root, "src-%d.markup" % n)
            with open(source, "w") as f:
                f.write(markup(n, paragraphs, repeat if n < large else 1))
            built = run(["build", source, "-o", path])
            assert built.returncode == 0, built.stderr
            os.unlink(source)
            self.paths.append(path)
        reference = os.path.join(root, "reference")
        done = run(["convert", "--outdir", reference, "--no-sync"] + self.paths)
        assert done.returncode == 0, done.stderr
        self.text = {}
        for path in self.paths:
            name = os.path.splitext(os.path.basename(path))[0] + ".txt"
            with open(os.path.join(reference, name), "rb") as f:
                self.text[name] = f.read()

    def list_file(self, root):
        path = os.path.join(root, "list")
        with open(path, "wb") as f:
            f.write(b"".join(p.encode() + b"\0" for p in self.paths))
        return path


class TempTestCase(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="qaw-batch-")

    def tearDown(self):
        for dirpath, dirnames, _ in os.walk(self.root):
            for d in dirnames:
                os.chmod(os.path.join(dirpath, d), 0o755)
        shutil.rmtree(self.root)

    def assert_consistent(self, corpus, outdir, report):
        """No temporaries; the report's converted lines are exactly the outputs present,
        each whole; each input at most once."""
        present = sorted(os.listdir(outdir)) if os.path.isdir(outdir) else []
        self.assertEqual([n for n in present if ".qaw-tmp-" in n], [], "temporaries left")
        lines = json_lines(read(report)) if os.path.exists(report) else []
        inputs = [path_of(l, "input") for l in lines]
        self.assertEqual(len(inputs), len(set(inputs)), "an input listed twice")
        converted = sorted(os.path.basename(path_of(l, "output").decode())
                           for l in lines if l["outcome"] == "converted")
        self.assertEqual(converted, present)
        for name in present:
            with open(os.path.join(outdir, name), "rb") as f:
                self.assertEqual(f.read(), corpus.text[name], name)
        return lines


class AwkwardInputs(TempTestCase):
    def test_each_bad_or_awkward_input_is_named_and_every_line_is_json(self):
        d = os.fsencode(self.root)
        doc = os.fsencode(Corpus(self.root, 1).paths[0])
        data = read(doc)
        names = {
            "invalid utf-8": b"caf\xe9.qaw",
            "quotes and backslash": b'say "hi" \\ there.qaw',
            "newline": b"two\nlines.qaw",
            "control and DEL": b"bell\x07\x7f.qaw",
        }
        for name in names.values():
            with open(os.path.join(d, name), "wb") as f:
                f.write(data)
        os.mkfifo(os.path.join(d, b"fifo.qaw"))
        sock = socket.socket(socket.AF_UNIX)
        sock.bind(os.path.join(self.root, "socket.qaw"))
        vanished = os.path.join(d, b"vanished.qaw")
        unreadable = os.path.join(d, b"locked.qaw")
        with open(unreadable, "wb") as f:
            f.write(data)
        os.chmod(unreadable, 0)
        bad = {
            os.path.join(d, b"fifo.qaw"): ("unreadable", "is a FIFO, not a regular file"),
            os.path.join(d, b"socket.qaw"): ("unreadable", "is a socket, not a regular file"),
            b"/dev/zero": ("unreadable", "is a character device, not a regular file"),
            vanished: ("unreadable", "No such file or directory"),
            unreadable: ("unreadable", "Permission denied"),
        }
        inputs = [os.path.join(d, n) for n in names.values()] + list(bad)
        listing = os.path.join(d, b"list")
        with open(listing, "wb") as f:
            f.write(b"".join(p + b"\0" for p in inputs))
        report = os.path.join(d, b"report.jsonl")
        started = time.monotonic()
        result = subprocess.run([os.fsencode(QAW), b"convert", b"--files-from", listing, b"-0",
                                 b"--outdir", os.path.join(d, b"out"), b"--report", report],
                                capture_output=True, timeout=60, **as_someone_else(self.root))
        self.assertLess(time.monotonic() - started, 30, "blocked on a special file")
        self.assertEqual(result.returncode, 1, result.stderr)
        lines = json_lines(read(report))
        by_input = {path_of(l, "input"): l for l in lines}
        self.assertEqual(sorted(by_input), sorted(inputs))
        for name in names.values():
            line = by_input[os.path.join(d, name)]
            self.assertEqual(line["outcome"], "converted", name)
            out = path_of(line, "output")
            self.assertEqual(out, os.path.join(d, b"out", os.path.splitext(name)[0] + b".txt"))
            self.assertTrue(os.path.exists(out), name)
        self.assertIn("input_hex", by_input[os.path.join(d, names["invalid utf-8"])])
        self.assertNotIn("input_hex", by_input[os.path.join(d, names["newline"])])
        for path, (verdict, reason) in bad.items():
            line = by_input[path]
            self.assertEqual((line["outcome"], line["verdict"], line["reason"]),
                             ("failed", verdict, reason), path)
            self.assertIn(b"qaw: " + path + b": " + reason.encode(), result.stderr)
        for message in result.stderr.splitlines():
            if message:
                self.assertTrue(message.startswith(b"qaw: ") or not message.startswith(b"qaw"))

        # check --json over the same names, and a non-document and a damaged one.
        with open(os.path.join(d, b"notes.qaw"), "wb") as f:
            f.write(b"plain notes\n")
        with open(os.path.join(d, b"cut.qaw"), "wb") as f:
            f.write(data[:40])
        checked = subprocess.run(
            [os.fsencode(QAW), b"check", b"--json"] + inputs +
            [os.path.join(d, b"notes.qaw"), os.path.join(d, b"cut.qaw")],
            capture_output=True, timeout=60)
        verdicts = {path_of(l, "path"): l for l in json_lines(checked.stdout)}
        self.assertEqual(verdicts[os.path.join(d, names["invalid utf-8"])]["verdict"], "document")
        self.assertEqual(verdicts[os.path.join(d, b"fifo.qaw")]["verdict"], "unreadable")
        notes, cut = verdicts[os.path.join(d, b"notes.qaw")], verdicts[os.path.join(d, b"cut.qaw")]
        self.assertEqual(notes["verdict"], "not-a-document")
        self.assertNotIn("pronom", notes)
        self.assertEqual((cut["verdict"], cut["pronom"]), ("damaged", "fmt/1045"))
        self.assertTrue(cut["reason"])
        sock.close()

    def test_same_names_in_different_folders_keep_their_tree(self):
        corpus = Corpus(self.root, 2)
        for folder in ("2019/jan", "2020/jan"):
            os.makedirs(os.path.join(self.root, "tree", folder))
            shutil.copy(corpus.paths[0], os.path.join(self.root, "tree", folder, "minutes.qaw"))
        shutil.copy(corpus.paths[1], os.path.join(self.root, "tree", "notes.bin"))  # by signature
        with open(os.path.join(self.root, "tree", "readme.qaw"), "w") as f:
            f.write("not a document, whatever its name\n")
        tree = os.path.join(self.root, "tree")
        flat = run(["convert", "-r", tree, "--outdir", os.path.join(self.root, "flat"),
                    "--keep-tree", os.path.join(self.root, "elsewhere")])
        self.assertEqual(flat.returncode, 2)
        self.assertFalse(os.path.exists(os.path.join(self.root, "flat")))
        kept = run(["convert", "-r", tree, "--outdir", os.path.join(self.root, "out")])
        self.assertEqual(kept.returncode, 0, kept.stderr)
        found = sorted(os.path.relpath(os.path.join(p, f), os.path.join(self.root, "out"))
                       for p, _, files in os.walk(os.path.join(self.root, "out")) for f in files)
        self.assertEqual(found, ["2019/jan/minutes.txt", "2020/jan/minutes.txt", "notes.txt"])
        # The same files named one by one collide in one folder: refused before writing.
        named = [os.path.join(tree, "2019/jan/minutes.qaw"), os.path.join(tree, "2020/jan/minutes.qaw")]
        clash = run(["convert", "--outdir", os.path.join(self.root, "one")] + named)
        self.assertEqual(clash.returncode, 2)
        self.assertIn(b"would be written there", clash.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.root, "one")))
        rooted = run(["convert", "--outdir", os.path.join(self.root, "two"), "--keep-tree", tree]
                     + named)
        self.assertEqual(rooted.returncode, 0, rooted.stderr)

    def test_a_document_without_text_warns_and_strict_fails_it(self):
        # Sixty records with empty texts: sound, and nothing to show.
        records = 60
        index_end = 38 + 11 * records
        head = bytearray(38)
        head[2:4] = b"WP"
        head[27:31] = index_end.to_bytes(4, "little")
        entry = bytearray(11)
        entry[6:10] = (index_end - 38).to_bytes(4, "little")
        layout = bytearray(347)
        for at, value in ((4, 850), (6, 100), (8, 100), (26, 100)):
            layout[at:at + 2] = value.to_bytes(2, "little")
        layout[343:347] = records.to_bytes(4, "little")
        empty = os.path.join(self.root, "empty.qaw")
        with open(empty, "wb") as f:
            f.write(bytes(head) + bytes(entry) * records + bytes(layout))
        corpus = Corpus(self.root, 1)
        report = os.path.join(self.root, "report.jsonl")
        loose = run(["convert", empty, corpus.paths[0], "--outdir", os.path.join(self.root, "a"),
                     "--report", report])
        self.assertEqual(loose.returncode, 0, loose.stderr)
        self.assertIn(b"warning: no text", loose.stderr)
        line = [l for l in json_lines(read(report)) if l["input"] == empty][0]
        self.assertEqual(line["outcome"], "converted")
        self.assertEqual(len(line["warnings"]), 1)
        strict = run(["convert", empty, "-o", os.path.join(self.root, "b.txt"), "--strict"])
        self.assertEqual(strict.returncode, 1)
        self.assertFalse(os.path.exists(os.path.join(self.root, "b.txt")))

    def test_a_zero_filled_tail_is_damaged_for_convert_and_check_alike(self):
        corpus = Corpus(self.root, 1)
        data = bytearray(read(corpus.paths[0]))
        data[256:] = bytes(len(data) - 256)  # a zero-filled tail over the layout area
        hollow = os.path.join(self.root, "hollow.qaw")
        with open(hollow, "wb") as f:
            f.write(data)
        report = os.path.join(self.root, "report.jsonl")
        refused = run(["convert", hollow, "-o", os.path.join(self.root, "h.txt"),
                       "--report", report])
        self.assertEqual(refused.returncode, 1)
        self.assertIn(b"damaged: the layout area at offset", refused.stderr)
        self.assertIn(b"--salvage", refused.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.root, "h.txt")))
        line = json_lines(read(report))[0]
        self.assertEqual((line["outcome"], line["verdict"]), ("failed", "damaged"))
        # Its index and first texts are still there: salvage finds text in it.
        checked = json_lines(run(["check", "--json", hollow]).stdout)[0]
        self.assertEqual((checked["verdict"], checked["salvageable"]), ("damaged", True))
        self.assertEqual(checked["reason"], line["reason"].split(" (--salvage")[0])
        self.assertGreater(checked["text_bytes_recovered"], 0)


class Conventions(TempTestCase):
    def test_the_conventions_people_bring(self):
        corpus = Corpus(self.root, 1)
        doc = corpus.paths[0]
        text = corpus.text["doc-0000.txt"]
        cases = [
            ("- reads standard input", ["convert", "-", "-t", "txt"], read(doc), text),
            ("one input, no -o: standard output", ["convert", doc], b"", text),
            ("--to html to standard output", ["convert", doc, "--to", "html"], b"", b"<!DOCTYPE"),
            ("--to events to standard output", ["convert", doc, "-t", "events"], b"", b"{"),
        ]
        for label, args, stdin, start in cases:
            result = run(args, input=stdin)
            self.assertEqual(result.returncode, 0, label + ": " + result.stderr.decode())
            self.assertTrue(result.stdout.startswith(start), label)
        self.assertGreater(len(json_lines(run(["convert", doc, "-t", "events"]).stdout)), 10)
        for args in (["convert", doc, "--bogus"], ["convert", doc, "-t", "pdf"], ["frobnicate"]):
            result = run(args)
            self.assertEqual(result.returncode, 2, args)
            lines = result.stderr.decode().splitlines()
            self.assertTrue(lines and all(l.startswith("qaw: ") for l in lines), result.stderr)
        helped = run(["convert", "--help"]).stdout.decode()
        for status in ("130", "143", "2 the command line"):
            self.assertIn(status, helped)

    def test_progress_is_drawn_on_a_terminal_only(self):
        corpus = Corpus(self.root, 3)
        args = [QAW, "convert", "--outdir", os.path.join(self.root, "out"), "--no-sync"]

        def stderr_of(extra, terminal):
            if not terminal:
                return subprocess.run(args + extra + corpus.paths, capture_output=True).stderr
            leader, follower = os.openpty()
            try:
                subprocess.run(args + extra + corpus.paths, stderr=follower, check=True)
                os.close(follower)
                follower = -1
                seen = b""
                while True:
                    try:
                        chunk = os.read(leader, 4096)
                    except OSError:  # the terminal is closed once read to its end
                        break
                    if not chunk:
                        break
                    seen += chunk
                return seen
            finally:
                if follower >= 0:
                    os.close(follower)
                os.close(leader)

        self.assertIn(b"\r\x1b[K[0/3] ", stderr_of([], True))  # drawn before any file is done
        for label, seen in (("piped", stderr_of([], False)), ("--quiet", stderr_of(["-q"], True))):
            self.assertNotIn(b"\x1b[K", seen, label)
            self.assertIn(b"converted 3 of 3", seen, label)


class Interruptions(TempTestCase):
    def start(self, corpus, outdir, report, extra=()):
        return subprocess.Popen(
            [QAW, "convert", "--files-from", corpus.list_file(self.root), "-0", "--outdir",
             outdir, "--report", report, "-j", "4", "--resume"] + list(extra),
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    def finish_by_resuming(self, corpus, outdir, report):
        done = run(["convert", "--files-from", corpus.list_file(self.root), "-0", "--outdir",
                    outdir, "--report", report, "--resume"])
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = self.assert_consistent(corpus, outdir, report)
        self.assertEqual(sorted(path_of(l, "input").decode() for l in lines), corpus.paths)

    def corpus_and_duration(self):
        """A batch long enough to be caught in the middle, and how long it runs whole."""
        corpus = Corpus(self.root, 200, large=4, large_paragraphs=20000, repeat=6)
        started = time.monotonic()
        whole = self.start(corpus, os.path.join(self.root, "whole"),
                           os.path.join(self.root, "whole.jsonl"))
        whole.communicate(timeout=120)
        self.assertEqual(whole.returncode, 0)
        return corpus, time.monotonic() - started

    def test_signals_at_random_points_leave_a_consistent_batch(self):
        corpus, duration = self.corpus_and_duration()
        rng = random.Random(int(os.environ.get("QAW_TEST_SEED", "20261224")))
        interrupted = 0
        cases = [(signal.SIGINT, 1), (signal.SIGTERM, 1), (signal.SIGINT, 2),
                 (signal.SIGTERM, 2)] * 3
        for number, (sig, times) in enumerate(cases):
            outdir = os.path.join(self.root, "out-%d" % number)
            report = os.path.join(self.root, "report-%d.jsonl" % number)
            process = self.start(corpus, outdir, report)
            time.sleep(rng.uniform(0.0, 0.7 * duration))
            for _ in range(times):
                process.send_signal(sig)
                time.sleep(0.005)
            _, err = process.communicate(timeout=60)
            label = "%s x%d" % (signal.Signals(sig).name, times)
            if process.returncode == -sig:  # it came before qaw could catch it
                self.assertFalse(os.path.exists(outdir) or os.path.exists(report), label)
            elif process.returncode != 0:  # 0 when the batch finished before the signal
                self.assertEqual(process.returncode, 128 + sig, label + ": " + err.decode())
                self.assertIn(b"qaw: interrupted by " + signal.Signals(sig).name.encode(), err)
                interrupted += 1
            self.assert_consistent(corpus, outdir, report)
            self.finish_by_resuming(corpus, outdir, report)
        # Most land mid-batch; a loaded machine may let some runs finish or not yet start.
        self.assertGreaterEqual(interrupted, 3, "too few signals came mid-batch")

    def test_killed_outright_then_resumed_ends_whole(self):
        corpus, duration = self.corpus_and_duration()
        rng = random.Random(int(os.environ.get("QAW_TEST_SEED", "20261224")) + 1)
        outdir = os.path.join(self.root, "out")
        report = os.path.join(self.root, "report.jsonl")
        for _ in range(6):
            process = self.start(corpus, outdir, report)
            time.sleep(rng.uniform(0.0, duration))
            process.kill()
            process.communicate()
            # What a killed run leaves is only ever whole outputs and temporaries.
            for name in os.listdir(outdir) if os.path.isdir(outdir) else []:
                if ".qaw-tmp-" not in name:
                    self.assertEqual(read(os.path.join(outdir, name)),
                                     corpus.text[name], name)
        self.finish_by_resuming(corpus, outdir, report)

    def test_a_stale_temporary_goes_but_a_live_ones_stays(self):
        corpus = Corpus(self.root, 2)
        outdir = os.path.join(self.root, "out")
        os.makedirs(outdir)
        stale = os.path.join(outdir, ".doc-0000.txt.qaw-tmp-AbC123")
        with open(stale, "w") as f:
            f.write("half an output")
        live = os.path.join(outdir, ".other.txt.qaw-tmp-XyZ789")
        with open(live, "w") as held:  # a running writer holds its temporary locked
            fcntl.flock(held, fcntl.LOCK_EX)
            done = run(["convert", "--outdir", outdir] + corpus.paths)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertIn(b"removed 1 temporary files", done.stderr)
            self.assertFalse(os.path.exists(stale))
            self.assertTrue(os.path.exists(live))


class FileSizeLimit(TempTestCase):
    def test_a_write_beyond_the_limit_fails_that_file_alone(self):
        corpus = Corpus(self.root, 4, large=1, large_paragraphs=3000)
        outdir = os.path.join(self.root, "out")
        os.makedirs(outdir)
        earlier = b"an earlier output of the large document\n"
        with open(os.path.join(outdir, "doc-0000.txt"), "wb") as f:
            f.write(earlier)
        report = os.path.join(self.root, "report.jsonl")
        limit = 64 * 1024  # the large document's text is well past it, the others well below
        self.assertGreater(len(corpus.text["doc-0000.txt"]), 2 * limit)

        def limited():
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

        result = subprocess.run([QAW, "convert", "--outdir", outdir, "--report", report,
                                 "-j", "1"] + corpus.paths,
                                capture_output=True, preexec_fn=limited, timeout=60)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(b"File too large", result.stderr)
        self.assertIn(b"converted 3 of 4; 1 failed", result.stderr)
        self.assertEqual(read(os.path.join(outdir, "doc-0000.txt")), earlier)
        self.assertEqual(sorted(os.listdir(outdir)),
                         ["doc-0000.txt", "doc-0001.txt", "doc-0002.txt", "doc-0003.txt"])
        lines = {os.path.basename(l["input"]): l for l in json_lines(read(report))}
        self.assertEqual(lines["doc-0000.qaw"]["outcome"], "failed")
        self.assertIn("File too large", lines["doc-0000.qaw"]["reason"])
        for n in range(1, 4):
            name = "doc-%04d.txt" % n
            self.assertEqual(read(os.path.join(outdir, name)), corpus.text[name])


class ShardedRun(TempTestCase):
    def test_shards_through_gnu_parallel_sum_to_one_run(self):
        if shutil.which("parallel") is None:
            self.skipTest("GNU parallel (Debian's parallel) is not installed")
        corpus = Corpus(self.root, 40)
        with open(os.path.join(corpus.dir, "notes.qaw"), "w") as f:
            f.write("not a document\n")
        listing = subprocess.run(["find", corpus.dir, "-name", "*.qaw", "-print0"],
                                 capture_output=True, check=True).stdout
        shards = os.path.join(self.root, "shards")
        os.makedirs(shards)
        sharded = subprocess.run(
            ["parallel", "-0", "--pipe", "--recend", "\\0", "-N", "7", QAW, "convert",
             "--files-from", "-", "-0", "--outdir", os.path.join(self.root, "out"), "--report",
             os.path.join(shards, "shard-{#}.jsonl")],
            input=listing, capture_output=True, timeout=120)
        self.assertEqual(sharded.returncode, 1, sharded.stderr)  # the one non-document
        reports = sorted(os.path.join(shards, n) for n in os.listdir(shards))
        self.assertGreater(len(reports), 5)
        single = subprocess.run(
            [QAW, "convert", "--files-from", "-", "-0", "--outdir",
             os.path.join(self.root, "one"), "--report", os.path.join(self.root, "one.jsonl")],
            input=listing, capture_output=True, timeout=120)
        self.assertEqual(single.returncode, 1, single.stderr)
        joined = os.path.join(self.root, "all.jsonl")
        with open(joined, "wb") as f:
            for r in reports:
                f.write(read(r))
        self.assertEqual(len(json_lines(read(joined))), 41)
        summary = run(["report"] + reports)
        self.assertEqual(summary.returncode, 1)
        self.assertEqual(summary.stdout, run(["report", joined]).stdout)
        self.assertEqual(summary.stdout, run(["report", os.path.join(self.root, "one.jsonl")]).stdout)
        self.assertIn(b"converted: 40\nfailed: 1\n", summary.stdout)
        self.assertIn(b"failed: " + os.path.join(corpus.dir, "notes.qaw").encode(), summary.stdout)
        self.assertEqual(sorted(os.listdir(os.path.join(self.root, "out"))),
                         sorted(os.listdir(os.path.join(self.root, "one"))))


if __name__ == "__main__":
    QAW = os.path.abspath(sys.argv.pop(1))
    unittest.main()
