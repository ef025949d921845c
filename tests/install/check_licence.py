#!/usr/bin/python3
"""The licence every package states is the one in LICENSE: the Debian copyright's text and
name, the npm package's and the Python package's identifier."""
import json
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
failures = []

licence = (root / "LICENSE").read_text()
if not licence.startswith("MIT License\n"):
    failures.append("LICENSE is not the MIT licence")
# The permission text: from "Permission is hereby granted" on, blank lines between paragraphs.
body = licence[licence.index("Permission is hereby granted"):].strip()

copyright = (root / "packaging/debian/copyright").read_text()
if not re.search(r"^Files: \*\nCopyright: [^\n]+\nLicense: MIT$", copyright, re.M):
    failures.append("packaging/debian/copyright: Files: * does not say License: MIT")
holder = re.search(r"^Copyright \(c\) (.+)$", licence, re.M).group(1)
if f"Copyright: {holder}\n" not in copyright:
    failures.append(f"packaging/debian/copyright: the holder is not LICENSE's ({holder})")
stanza = copyright[copyright.index("\nLicense: MIT\n "):].split("\n")[2:]
debian = "\n".join("" if line == " ." else line[1:] for line in stanza if line).strip()
if " ".join(debian.split()) != " ".join(body.split()):
    failures.append("packaging/debian/copyright: the MIT text differs from LICENSE's")

# package.json.in is JSON but for its @VARIABLE@ placeholders, which are inside strings.
npm = json.loads((root / "packaging/npm/package.json.in").read_text())
if npm.get("license") != "MIT":
    failures.append(f"packaging/npm/package.json.in: license is {npm.get('license')!r}")

pyproject = (root / "python/pyproject.toml").read_text()
if not re.search(r'^license = \{ text = "MIT" \}$', pyproject, re.M):
    failures.append("python/pyproject.toml: license is not MIT")
if '"License :: OSI Approved :: MIT License"' not in pyproject:
    failures.append("python/pyproject.toml: no MIT classifier")

for failure in failures:
    print(failure, file=sys.stderr)
sys.exit(1 if failures else 0)
