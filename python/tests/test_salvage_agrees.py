"""salvage() writes an image of the very damaged files that qaw salvage writes one of: those
qaw check calls salvageable, over the independent generator's damaged documents
(QAW_INDEPENDENT: the folder tests/independent/salvage_cases.py wrote)."""

import json
import os
from pathlib import Path

import pytest
import qawfilter

FOLDER = os.environ.get("QAW_INDEPENDENT")


@pytest.mark.skipif(not FOLDER, reason="QAW_INDEPENDENT is not set")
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
            converted = qawfilter.convert(path, to="text", salvage=True).salvage is not None
        except (qawfilter.Damaged, qawfilter.NotADocument):
            converted = False
        if converted != case["salvageable"]:
            differ.append((case["file"], "convert", case["salvageable"]))
    assert differ[:5] == [], f"{len(differ)} of {len(cases)} differ"
    assert seen == {False, True}, "the cases hold files salvage recovers and files it does not"
