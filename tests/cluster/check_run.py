#!/usr/bin/python3
"""Checks a sharded run: every input of the list in the merged reports exactly once, each
converted output whole (equal to qaw's own conversion of its input), and the damaged and
foreign inputs failed with their verdict and a reason.

    check_run.py QAW LIST EXPECTED REPORT...

EXPECTED is a JSON object of input path to the verdict qaw check gives it."""

import json
import os
import subprocess
import sys
from collections import Counter


def path_of(line, key):
    return os.fsdecode(bytes.fromhex(line[key + "_hex"])) if key + "_hex" in line else line[key]


def main(qaw, listing, expected_file, *reports):
    with open(listing, "rb") as names:
        inputs = [os.fsdecode(n) for n in names.read().split(b"\0") if n]
    with open(expected_file, encoding="utf-8") as f:
        expected = json.load(f)
    lines = [json.loads(text) for report in reports
             for text in open(report, encoding="utf-8").read().splitlines() if text]
    seen = Counter(path_of(line, "input") for line in lines)
    problems = [f"{path}: in the reports {seen[path]} times" for path in inputs if seen[path] != 1]
    problems += [f"{path}: not in the list" for path in seen if path not in set(inputs)]
    for line in lines:
        path = path_of(line, "input")
        verdict = expected[path]
        if verdict == "document":
            output = path_of(line, "output")
            if line["outcome"] != "converted":
                problems.append(f"{path}: {line['outcome']}: {line.get('reason')}")
                continue
            with open(output, "rb") as f:
                got = f.read()
            want = subprocess.run([qaw, "convert", path, "--to", "text", "-o", "-"],
                                  capture_output=True, timeout=60, check=True).stdout
            if got != want or len(got) != line["output_bytes"]:
                problems.append(f"{path}: the output {output} is not whole")
        elif line["outcome"] != "failed" or line["verdict"] != verdict or not line.get("reason"):
            problems.append(f"{path}: expected failed as {verdict}, got {line['outcome']} as "
                            f"{line['verdict']}: {line.get('reason')}")
    for problem in problems[:10]:
        print("check_run:", problem, file=sys.stderr)
    print(f"check_run: {len(inputs)} inputs, {len(lines)} report lines, "
          f"{sum(v != 'document' for v in expected.values())} refused, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
