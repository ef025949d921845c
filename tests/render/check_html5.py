#!/usr/bin/python3
"""Parses qaw's HTML with html5lib in strict mode, which refuses any parse error, and checks
the page's outline: a title and a character set in the head, paragraphs and page breaks in
the body. Usage: check_html5.py QAW SAMPLES_DIR WORK_DIR"""
import subprocess
import sys
from pathlib import Path

import html5lib

NS = "{http://www.w3.org/1999/xhtml}"

MARKUP = {
    # every attribute, markup characters, runs of spaces, tabs, page breaks, controls
    "marks": "   <b>bold</b> & \"q\" 'a' > x{tab}y\n\n"
    "{b}b{i}i{u}u{s}s{sup}p{/sup}{sub}b{/sub}{/s}{/u}{/i}{/b}{font 8}f{font 1}\n\n"
    "before{page}after {byte 1}{byte 127}{byte 130}{byte 254}{byte 0}\n\n{page}\n\nend{page}\n",
    "empty": "",
    # more paragraph formats than the style sheet names
    "formats": "".join(f"{{indent {i % 200} {i // 200}}}Line {i}\n\n" for i in range(300)),
}


def check(qaw, document):
    page = subprocess.run([qaw, "convert", str(document), "--to", "html", "-o", "-"],
                          check=True, capture_output=True).stdout
    parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=True)
    root = parser.parse(page)  # raises at the first parse error
    head, body = root.find(NS + "head"), root.find(NS + "body")
    assert head.find(NS + "title").text == document.stem, document
    assert head.find(NS + "meta").get("charset") == "utf-8", document
    for child in body:
        assert child.tag in (NS + "p", NS + "hr"), (document, child.tag)
    return len(body)


def main():
    qaw, samples, work = sys.argv[1], Path(sys.argv[2]), Path(sys.argv[3])
    work.mkdir(parents=True, exist_ok=True)
    documents = [samples / "letter.qaw", samples / "report.qaw"]
    for name, markup in MARKUP.items():
        source = work / f"{name}.markup"
        source.write_text(markup, encoding="utf-8")
        subprocess.run([qaw, "build", str(source), "-o", str(work / f"{name}.qaw")], check=True)
        documents.append(work / f"{name}.qaw")
    failed = 0
    for document in documents:
        try:
            check(qaw, document)
        except Exception as error:  # one line per failing page, then the status
            print(f"{document}: {type(error).__name__}: {error}")
            failed += 1
    print(f"strict HTML5: {len(documents) - failed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


main()
