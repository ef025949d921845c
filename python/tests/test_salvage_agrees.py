"""salvage(), convert(salvage=True) and check() do what qaw does with the independent
generator's damaged documents (QAW_INDEPENDENT: the folder tests/independent/salvage_cases.py
wrote): salvage() writes an image of the very files qaw check calls salvageable, convert()
writes what qaw convert --salvage writes, from the same read, with the same words, and
check() gives qaw check's verdict, reason and warnings."""

import json
import os
import threading
from pathlib import Path

import pytest
import qawfilter
from conftest import run_qaw

FOLDER = os.environ.get("QAW_INDEPENDENT")
needs_cases = pytest.mark.skipif(not FOLDER, reason="QAW_INDEPENDENT is not set")


@needs_cases
def test_salvage_offers_an_image_where_qaw_check_says_salvageable():
    folder = Path(FOLDER)
    cases = [json.loads(line) for line in (folder / "expected.jsonl").read_text().splitlines()]
    differ, seen = [], set()
    for case in cases:
        path = folder / "cases" / case["file"]
        try:
            qawfilter.salvage(path)
            offered = True
        except (qawfilter.Damaged, qawfilter.NotADocument):
            offered = False
        seen.add(case["salvageable"])
        if offered != case["salvageable"]:
            differ.append((case["file"], case["salvageable"]))
        try:
            converted = qawfilter.convert(path, to="text", salvage=True).salvaged_from == "salvage"
        except (qawfilter.Damaged, qawfilter.NotADocument):
            converted = False
        if converted != case["salvageable"]:
            differ.append((case["file"], "convert", case["salvageable"]))
    assert differ[:5] == [], f"{len(differ)} of {len(cases)} differ"
    assert seen == {False, True}, "the cases hold files salvage recovers and files it does not"


# What a report line of qaw convert says of an input, as convert() tells it too.
KEYS = ("outcome", "reason", "warnings", "salvaged_from", "salvage", "records_recovered",
        "text_bytes_recovered", "supplied", "dropped")


def _into_pipe(path):
    """convert(salvage=True) of path into a pipe, named by its path: written as it goes."""
    read_end, write_end = os.pipe()
    taken = []
    reader = threading.Thread(target=lambda: taken.append(os.fdopen(read_end, "rb").read()))
    reader.start()
    try:
        qawfilter.convert(path, to="text", out=f"/proc/self/fd/{write_end}", salvage=True)
    finally:
        os.close(write_end)
        reader.join(timeout=60)
    return taken[0]


def _python_line(path):
    """What convert(salvage=True) did with path, in the words of qaw's report line."""
    try:
        done = qawfilter.convert(path, to="text", salvage=True)
    except qawfilter.Error as error:
        outcome = "skipped" if isinstance(error, qawfilter.NotADocument) else "failed"
        return {"outcome": outcome, "reason": error.reason, "warnings": []}, None
    line = {"outcome": "salvaged" if done.salvaged_from else "converted",
            "warnings": list(done.warnings)}
    if done.salvaged_from:
        line.update(salvaged_from=done.salvaged_from, reason=done.damage)
    if done.salvage:
        line.update(salvage=done.salvage.description,
                    records_recovered=done.salvage.records_recovered,
                    text_bytes_recovered=done.salvage.text_bytes_recovered,
                    supplied=list(done.salvage.supplied), dropped=list(done.salvage.dropped))
    return line, done.data


@needs_cases
def test_convert_with_salvage_writes_what_qaw_convert_salvage_writes(tmp_path):
    report = tmp_path / "report.jsonl"
    run_qaw("convert", "--salvage", "-q", "--no-sync", "-j", "4", "--to", "text", "-r",
            Path(FOLDER) / "cases", "--outdir", tmp_path / "out", "--report", report,
            check=False)
    differ, outcomes = [], set()
    for line in map(json.loads, report.read_text().splitlines()):
        mine, data = _python_line(line["input"])
        theirs = {key: line[key] for key in KEYS if line.get(key) is not None}
        if line["outcome"] in ("converted", "salvaged"):
            theirs["data"] = Path(line["output"]).read_bytes()
            mine["data"] = data
        outcomes.add((line["outcome"], line.get("salvaged_from")))
        if mine != theirs:
            differ.append((Path(line["input"]).name, mine, theirs))
        elif line["outcome"] == "salvaged" and _into_pipe(line["input"]) != data:
            # What goes out at once is chosen before a byte is written: one read, not two.
            differ.append((Path(line["input"]).name, "into a pipe"))
    assert differ[:3] == [], f"{len(differ)} differ"
    # Both reads of a damaged document, and a refusal, where salvage recovers nothing more.
    assert {("salvaged", "salvage"), ("salvaged", "module"), ("failed", None)} <= outcomes


@needs_cases
def test_check_gives_qaw_checks_verdict_reason_and_warnings():
    paths = sorted((Path(FOLDER) / "cases").iterdir())
    differ, warned = [], set()
    for start in range(0, len(paths), 2000):
        checked = run_qaw("check", "--json", *paths[start:start + 2000], check=False)
        for line in map(json.loads, checked.stdout.decode().splitlines()):
            verdict = qawfilter.check(line["path"])
            mine = (verdict.word, verdict.reason, list(verdict.warnings))
            if mine != (line["verdict"], line.get("reason", ""), line["warnings"]):
                differ.append((Path(line["path"]).name, mine))
            warned.update(w.split(":")[0] for w in verdict.warnings)
    assert differ[:3] == [], f"{len(differ)} of {len(paths)} differ"
    assert "no text" in warned
