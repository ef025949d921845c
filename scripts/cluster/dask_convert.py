#!/usr/bin/python3
"""Converts a list of documents on a Dask cluster: each worker process converts its shards
in process through the qawfilter package (no program started per file) and writes one report
per shard, in the form of qaw's --report, which `qaw report` merges.

    dask_convert.py [--workers N | --scheduler ADDRESS] [--shards N] [--to FORMAT]
                    [--no-sync] LIST ARCHIVE OUT REPORTS

LIST is a NUL-separated list of files below ARCHIVE; each one is converted into OUT keeping
its folders below ARCHIVE, as `qaw convert --keep-tree ARCHIVE --outdir OUT` does.
--workers starts a distributed.LocalCluster of that many worker processes on this machine;
--scheduler uses a running scheduler (`dask scheduler`, and `dask worker ADDRESS` on each
machine, with qawfilter installed and the archive and OUT on shared storage). Prints the
paths of the reports, one a line, and on standard error the time the shards took.
"""

import argparse
import json
import os
import sys
import time

import qawfilter


def report_path(path: str, key: str) -> dict:
    """A path as qaw's report gives it: text, and its exact bytes in hex when they are not
    UTF-8."""
    raw = os.fsencode(path)
    try:
        return {key: raw.decode("utf-8")}
    except UnicodeDecodeError:
        return {key: raw.decode("utf-8", "replace"), key + "_hex": raw.hex()}


def convert_shard(number: int, paths: list, archive: str, out: str, to: str,
                  reports: str, sync: bool = True) -> str:
    """Converts the paths of one shard and writes reports/shard-NUMBER.jsonl: one line a
    file, as it finishes."""
    report = os.path.join(reports, f"shard-{number}.jsonl")
    with open(report, "w", encoding="utf-8") as lines:
        for path in paths:
            relative = os.path.relpath(path, archive)
            target = os.path.join(out, os.path.splitext(relative)[0] + qawfilter.extension(to))
            line = {**report_path(path, "input"), **report_path(target, "output")}
            size = 0
            try:
                size = os.stat(path).st_size
                os.makedirs(os.path.dirname(target), exist_ok=True)
                done = qawfilter.convert(path, to=to, out=target, sync=sync)
                stamp = os.stat(target)
                line.update(outcome="converted", verdict="document", warnings=list(done.warnings),
                            input_bytes=size, output_bytes=stamp.st_size,
                            output_mtime_ns=stamp.st_mtime_ns)
            except qawfilter.Error as error:
                line.update(outcome="failed", verdict=error.verdict, reason=error.reason,
                            warnings=[], input_bytes=size)
            except OSError as error:
                line.update(outcome="failed", verdict="document", reason=str(error), warnings=[],
                            input_bytes=size)
            line.update(format=to, codepage=qawfilter.DEFAULT_CODEPAGE, tool="qawfilter",
                        tool_version=qawfilter.__version__)
            lines.write(json.dumps(line, ensure_ascii=False) + "\n")
            lines.flush()
    return report


def shards_of(paths: list, count: int) -> list:
    """count shards of consecutive paths, as even as they come."""
    size, extra = divmod(len(paths), count)
    shards, at = [], 0
    for number in range(count):
        end = at + size + (number < extra)
        shards.append(paths[at:end])
        at = end
    return shards


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--workers", type=int, default=4, help="local worker processes")
    where.add_argument("--scheduler", help="the address of a running scheduler")
    parser.add_argument("--shards", type=int, default=0, help="shards (default: 4 a worker)")
    parser.add_argument("--to", default="text", choices=qawfilter.FORMATS)
    parser.add_argument("--no-sync", dest="sync", action="store_false",
                        help="no flush to disk of each output (as qaw --no-sync)")
    parser.add_argument("list")
    parser.add_argument("archive")
    parser.add_argument("out")
    parser.add_argument("reports")
    options = parser.parse_args(argv)

    from distributed import Client, LocalCluster

    with open(options.list, "rb") as names:
        paths = [os.fsdecode(name) for name in names.read().split(b"\0") if name]
    archive, out, reports = (os.path.abspath(p) for p in
                             (options.archive, options.out, options.reports))
    os.makedirs(reports, exist_ok=True)
    if options.scheduler:
        client, cluster = Client(options.scheduler), None
    else:
        # Processes, one thread each: every worker reads its documents in its own process.
        cluster = LocalCluster(n_workers=options.workers, threads_per_worker=1, processes=True,
                               dashboard_address=None, host="127.0.0.1")
        client = Client(cluster)
    try:
        count = options.shards or 4 * len(client.scheduler_info()["workers"]) or 1
        shards = shards_of(paths, min(count, max(1, len(paths))))
        started = time.perf_counter()
        futures = client.map(convert_shard, range(len(shards)), shards, archive=archive, out=out,
                             to=options.to, reports=reports, sync=options.sync, pure=False)
        for report in client.gather(futures):
            print(report)
        workers = len(client.scheduler_info()["workers"])
        print(f"dask_convert: {len(paths)} files in {len(shards)} shards on {workers} workers: "
              f"{time.perf_counter() - started:.3f} s", file=sys.stderr)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
