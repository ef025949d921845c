"""Writes the Debian changelog of a release from its section of CHANGELOG.md, so that the
packages say what the release changed in the words of the project's own changelog.
Usage: changelog.py CHANGELOG_MD VERSION DATE MAINTAINER > changelog"""

import re
import sys
import textwrap

source, version, date, maintainer = sys.argv[1:5]

with open(source, encoding="utf-8") as changelog:
    text = changelog.read()
found = re.search(rf"^## {re.escape(version)}\b.*?\n(.*?)(?=^## |\Z)", text, re.M | re.S)
if not found:
    sys.exit(f"{source} has no section '## {version}'")

# Each heading, list item or paragraph of the section becomes one entry of the changelog:
# the section's own paragraphs at the top level, a heading's items under it.
out = [f"qawfilter ({version}) unstable; urgency=medium", ""]
for block in re.split(r"\n(?=### |- )|\n\s*\n", found.group(1)):
    block = " ".join(block.split())
    if block.startswith("### "):
        out.append(f"  * {block[4:]}:")
    elif block.startswith("- "):
        out += textwrap.wrap(block[2:], 78, initial_indent="    - ", subsequent_indent="      ")
    elif block:
        out += textwrap.wrap(block, 78, initial_indent="  * ", subsequent_indent="    ")
out += ["", f" -- {maintainer}  {date}"]
print("\n".join(out))
