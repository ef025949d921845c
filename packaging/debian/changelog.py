"""Writes the Debian changelog of a release from its section of CHANGELOG.md, so that the
packages say what the release changed in the words of the project's own changelog.
Usage: changelog.py CHANGELOG_MD VERSION DATE MAINTAINER > changelog"""

import re
import sys
import textwrap

source, version, date, maintainer = sys.argv[1:5]

section = []
inside = False
with open(source, encoding="utf-8") as changelog:
    for line in changelog:
        if line.startswith("## "):
            if inside:
                break
            inside = re.match(rf"## {re.escape(version)}\b", line) is not None
        elif inside:
            section.append(line.rstrip("\n"))
if not inside and not section:
    sys.exit(f"{source} has no section '## {version}'")

# Paragraphs and list items, each as one line of text, under their heading.
entries = []  # (heading or None, [items])
current = (None, [])
entries.append(current)
for line in section:
    if line.startswith("### "):
        current = (line[4:].strip(), [])
        entries.append(current)
    elif line.startswith("- "):
        current[1].append(line[2:].strip())
    elif line.strip() and current[1] and line.startswith(" "):
        current[1][-1] += " " + line.strip()
    elif line.strip():
        if current[1] and not current[1][-1].endswith("\n"):
            current[1][-1] += " " + line.strip()
        else:
            current[1].append(line.strip())
    elif current[1]:
        current[1][-1] += "\n"

out = [f"qawfilter ({version}) unstable; urgency=medium", ""]
for heading, items in entries:
    items = [i.strip() for i in items if i.strip()]
    if heading is None:
        for item in items:
            out += textwrap.wrap(item, 78, initial_indent="  * ", subsequent_indent="    ")
    elif items:
        out.append(f"  * {heading}:")
        for item in items:
            out += textwrap.wrap(item, 78, initial_indent="    - ", subsequent_indent="      ")
out += ["", f" -- {maintainer}  {date}"]
print("\n".join(out))
