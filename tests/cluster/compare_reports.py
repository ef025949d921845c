#!/usr/bin/python3
"""Checks that the Dask recipe's report lines are qaw's: for each input, every field of the
line qaw convert --report writes equals the Dask line's, but those that name the program
(tool, its version, the module's path and build) and the output's time; the output is
compared by its path below its output folder. Both sides must hold converted and refused
inputs, so that the comparison covers both.

    compare_reports.py QAW_REPORT QAW_OUT DASK_OUT DASK_REPORT..."""

import json
import os
import sys

PROGRAM = {"tool", "tool_version", "module", "module_format", "module_build", "output_mtime_ns"}


def lines_of(paths):
    return {line["input"]: line for path in paths
            for line in map(json.loads, open(path, encoding="utf-8").read().splitlines())}


def comparable(line, out):
    kept = {key: value for key, value in line.items() if key not in PROGRAM}
    if kept.get("output"):
        kept["output"] = os.path.relpath(kept["output"], out)
    return kept


def main(qaw_report, qaw_out, dask_out, *dask_reports):
    qaw, dask = lines_of([qaw_report]), lines_of(dask_reports)
    problems = [f"{path}: only in qaw's report" for path in qaw.keys() - dask.keys()]
    problems += [f"{path}: only in Dask's reports" for path in dask.keys() - qaw.keys()]
    for path in sorted(qaw.keys() & dask.keys()):
        want, got = comparable(qaw[path], qaw_out), comparable(dask[path], dask_out)
        for key in sorted(want.keys() | got.keys()):
            if want.get(key) != got.get(key):
                problems.append(f"{path}: {key}: qaw {want.get(key)!r}, Dask {got.get(key)!r}")
    outcomes = {line["outcome"] + "/" + line["verdict"] for line in qaw.values()}
    for needed in ("converted/document", "failed/damaged"):
        if needed not in outcomes:
            problems.append(f"no input of qaw's report is {needed}")
    for problem in problems[:10]:
        print("compare_reports:", problem, file=sys.stderr)
    print(f"compare_reports: {len(qaw)} lines compared ({', '.join(sorted(outcomes))}), "
          f"{len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
