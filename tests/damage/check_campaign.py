#!/usr/bin/python3
"""The damage campaign through the real qaw: check, convert and report give every case the
verdict the judge gave it in process, no case changes the text without a word, and a sample
of the cases run one process each gives the exit statuses a user sees.

Usage: check_campaign.py QAW CAMPAIGN_DIR WORK_DIR [SAMPLE_EVERY]
CAMPAIGN_DIR is what tests/salvage/campaign_files wrote: SHAPE.qaw, SHAPE.txt, cases/ and
expected.jsonl."""
import collections
import json
import os
import subprocess
import sys


def run(qaw, args, **kw):
    return subprocess.run([qaw] + args, capture_output=True, **kw)


def json_lines(data):
    return [json.loads(line) for line in data.decode().splitlines() if line.strip()]


def main():
    qaw, campaign, work = sys.argv[1:4]
    every = int(sys.argv[4]) if len(sys.argv) > 4 else 40
    expected = [json.loads(line) for line in open(os.path.join(campaign, "expected.jsonl"))]
    by_path = {os.path.join(campaign, e["file"]): e for e in expected}
    sound = {}
    for e in expected:
        if e["shape"] not in sound:
            with open(os.path.join(campaign, e["shape"] + ".txt"), "rb") as f:
                sound[e["shape"]] = f.read()
    faults = []

    def fault(path, what):
        if len(faults) < 40:
            print(f"FAULT {os.path.relpath(path, campaign)}: {what}", file=sys.stderr)
        faults.append(path)

    # check, all cases in one process (fed in batches, as xargs would).
    paths = sorted(by_path)
    checked = {}
    for start in range(0, len(paths), 2000):
        result = run(qaw, ["check", "--json"] + paths[start:start + 2000])
        for line in json_lines(result.stdout):
            checked[line["path"]] = line
    for path, e in by_path.items():
        line = checked.get(path)
        if line is None:
            fault(path, "check gave no line")
        elif (line["verdict"], line.get("reason", "")) != (e["verdict"], e["reason"]):
            fault(path, f"check says {line['verdict']}: {line.get('reason')!r}, "
                        f"the judge {e['verdict']}: {e['reason']!r}")
        elif line["verdict"] == "document" and line["warnings"][:len(e["warnings"])] != e["warnings"]:
            fault(path, f"check warns {line['warnings']}, the judge {e['warnings']}")

    # convert -r over the whole folder, then its report read back.
    out = os.path.join(work, "out")
    report = os.path.join(work, "convert.jsonl")
    converted = run(qaw, ["convert", "-r", os.path.join(campaign, "cases"), "--to", "text",
                          "--outdir", out, "--report", report, "--no-sync", "--quiet"])
    if converted.returncode not in (0, 1):
        fault(campaign, f"convert -r exits {converted.returncode}: {converted.stderr[-500:]!r}")
    lines = {line["input"]: line for line in json_lines(open(report, "rb").read())}
    tally = collections.Counter()
    for path, e in by_path.items():
        line = lines.get(path)
        if line is None:
            fault(path, "convert -r left it out of the report")
            continue
        tally[e["outcome"]] += 1
        want = {"document": "converted", "damaged": "failed", "not-a-document": "skipped"}
        if (line["outcome"], line["verdict"]) != (want[e["verdict"]], e["verdict"]):
            fault(path, f"convert: {line['outcome']} {line['verdict']} {line.get('reason')!r}, "
                        f"the judge {e['verdict']}")
            continue
        if e["verdict"] == "damaged" and not line["reason"].startswith(e["reason"]):
            fault(path, f"convert's reason {line['reason']!r} is not the judge's {e['reason']!r}")
        if e["verdict"] != "document":
            continue
        name = os.path.splitext(os.path.relpath(path, os.path.join(campaign, "cases")))[0]
        with open(os.path.join(out, name + ".txt"), "rb") as f:
            text = f.read()
        if text != sound[e["shape"]] and not line["warnings"]:
            fault(path, "convert changed the text without a warning")
        if e["outcome"] == "equal" and text != sound[e["shape"]]:
            fault(path, "convert's text differs from the judge's read")

    summary = run(qaw, ["report", report]).stdout.decode()
    counts = collections.Counter(e["verdict"] for e in expected)
    for word, verdict in (("converted", "document"), ("failed", "damaged"),
                          ("skipped", "not-a-document")):
        if f"{word}: {counts[verdict]}\n" not in summary:
            head = summary[:summary.find("with warnings")]
            fault(report, f"qaw report does not count {counts[verdict]} {word}: {head!r}")

    # One process a case, for a sample: the exit statuses and the words a user sees.
    sampled = 0
    for path in paths[::every]:
        e = by_path[path]
        sampled += 1
        check = run(qaw, ["check", path])
        if (check.returncode == 0) != (e["verdict"] == "document"):
            fault(path, f"check exits {check.returncode} for {e['verdict']}")
        one = run(qaw, ["convert", path, "--to", "text", "-o", "-"])
        if e["verdict"] == "document":
            if one.returncode != 0:
                fault(path, f"convert exits {one.returncode}: {one.stderr!r}")
            elif one.stdout != sound[e["shape"]] and b"warning: " not in one.stderr:
                fault(path, "convert to standard output changed the text without a warning")
        elif one.returncode == 0 or f": {e['verdict']}: ".encode() not in one.stderr:
            fault(path, f"convert exits {one.returncode} saying {one.stderr!r}")

    print(f"damage campaign through qaw: {len(expected)} cases ("
          + ", ".join(f"{tally[k]} {k}" for k in ("equal", "refused", "warned", "silent"))
          + f"); check, convert -r and report agree on each; {sampled} run one process each; "
          f"{len(faults)} faults")
    return 1 if faults or tally["silent"] else 0


if __name__ == "__main__":
    sys.exit(main())
