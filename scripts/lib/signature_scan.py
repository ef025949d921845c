#!/usr/bin/env python3
"""How many files of a tree the content match of our MIME type claims.

signature_scan.py ROOT QAW SHARE

Every regular file under ROOT (symbolic links not followed, other file systems not entered)
whose bytes at the signature's offset are the signature, as include/qaw/file_layout.h has
them; of those, how many gio names our type with SHARE as XDG_DATA_HOME (the name counts, as
on a desktop), and how many `qaw check` calls a document.
"""
import os
import re
import subprocess
import sys
from pathlib import Path

ROOT, QAW, SHARE = sys.argv[1:4]
HEADER = (Path(__file__).resolve().parents[2] / "include/qaw/file_layout.h").read_text()


def layout(name):
    return int(re.search(rf"\b{name}\s*=\s*(0[xX][0-9A-Fa-f]+|\d+)", HEADER).group(1), 0)


OFFSET = layout("QAW_SIGNATURE")
SIGNATURE = bytes((layout("QAW_SIGNATURE_FIRST"), layout("QAW_SIGNATURE_SECOND")))

device = os.stat(ROOT).st_dev
files = 0
matches = []
for folder, subfolders, names in os.walk(ROOT):
    subfolders[:] = [s for s in subfolders
                     if os.lstat(os.path.join(folder, s)).st_dev == device]
    for name in names:
        path = os.path.join(folder, name)
        try:
            if not os.path.isfile(path) or os.path.islink(path):
                continue
            with open(path, "rb") as stream:
                head = stream.read(OFFSET + len(SIGNATURE))
        except OSError:
            continue
        files += 1
        if head[OFFSET:] == SIGNATURE:
            matches.append(path)

env = {**os.environ, "XDG_DATA_HOME": SHARE, "XDG_DATA_DIRS": "/usr/share"}
claimed = documents = 0
for path in matches:
    info = subprocess.run(["gio", "info", "-a", "standard::content-type", path], env=env,
                          capture_output=True, text=True, timeout=60, check=False).stdout
    claimed += "application/x-qa-write" in info
    check = subprocess.run([QAW, "check", "--", path], capture_output=True, timeout=60,
                           check=False)
    documents += check.returncode == 0
print(f"{ROOT}: {files} files, {len(matches)} with the signature, {claimed} of them named "
      f"application/x-qa-write by gio, {documents} of them documents by qaw check")
