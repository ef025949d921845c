#!/usr/bin/python3
"""The damaged documents of the independent generator (qawgen.py, every structural byte
flipped, zero tails and cuts) with qaw check's word on each: whether salvage recovers more
than the module reads, which every host's salvage must give alike.

Usage: salvage_cases.py QAW OUT_DIR [SEED]
Writes OUT_DIR/cases/*.qaw and OUT_DIR/expected.jsonl, one {"file", "salvageable"} a line."""
import json
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import qawgen  # noqa: E402
import run  # noqa: E402


def main():
    qaw, out = sys.argv[1:3]
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    shutil.rmtree(out, ignore_errors=True)
    sound_dir, cases_dir = os.path.join(out, "sound"), os.path.join(out, "cases")
    os.makedirs(cases_dir)
    names = []
    for facts in qawgen.generate(sound_dir, seed):
        with open(os.path.join(sound_dir, facts["name"] + ".qaw"), "rb") as f:
            data = f.read()
        for kind, label, mutated in run.distinct_cases(data, facts, ["flip"]):
            name = f"{facts['name']}-{kind}-{label}.qaw"
            with open(os.path.join(cases_dir, name), "wb") as f:
                f.write(mutated)
            names.append(name)
    with open(os.path.join(out, "expected.jsonl"), "w") as expected:
        for start in range(0, len(names), 2000):
            paths = [os.path.join(cases_dir, n) for n in names[start:start + 2000]]
            checked = run.run(qaw, ["check", "--json"] + paths)
            for line in run.json_lines(checked.stdout):
                if line.get("verdict") == "damaged":
                    expected.write(json.dumps({"file": os.path.basename(line["path"]),
                                               "salvageable": bool(line.get("salvageable"))})
                                   + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
