#!/usr/bin/python3
"""The ODT qaw makes of the independent generator's documents, sound and damaged, opened as
a reader opens it: a zip whose first entry is the media type, stored; every XML stream
well-formed and named by the manifest; and a sound document's text, as an ODF reader takes
it from content.xml, the generator's (the spaces and line ends aside, which layout decides
and the unit tests check).

Usage: odt_xml.py QAW WORK_DIR [SEED]"""
import os
import shutil
import subprocess
import sys
import zipfile
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import qawgen  # noqa: E402
from run import cases_of  # noqa: E402

MEDIA_TYPE = b"application/vnd.oasis.opendocument.text"
TEXT = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}"
OFFICE = "{urn:oasis:names:tc:opendocument:xmlns:office:1.0}"
MANIFEST = "{urn:oasis:names:tc:opendocument:xmlns:manifest:1.0}"


def reader_text(element, out):
    """The characters of element as an ODF reader takes them; text:s as its count of spaces."""
    if element.text:
        out.append(element.text)
    for child in element:
        if child.tag == TEXT + "s":
            out.append(" " * int(child.get(TEXT + "c", "1")))
        elif child.tag == TEXT + "tab":
            out.append("\t")
        else:
            reader_text(child, out)
        if child.tail:
            out.append(child.tail)


def package_faults(path):
    """What is wrong with the package at path, and the text of its body (None if unread)."""
    try:
        archive = zipfile.ZipFile(path)
    except (zipfile.BadZipFile, OSError) as error:
        return [f"no zip: {error}"], None
    with archive:
        infos = archive.infolist()
        faults = []
        if not infos or infos[0].filename != "mimetype" or \
                infos[0].compress_type != zipfile.ZIP_STORED or \
                archive.read("mimetype") != MEDIA_TYPE:
            faults.append("the stored media type is not the first entry")
        streams = {}
        for info in infos:
            if info.filename.endswith(".xml"):
                try:
                    streams[info.filename] = ElementTree.fromstring(archive.read(info))
                except ElementTree.ParseError as error:
                    faults.append(f"{info.filename}: {error}")
        manifest = streams.get("META-INF/manifest.xml")
        listed = set() if manifest is None else \
            {e.get(MANIFEST + "full-path") for e in manifest.iter(MANIFEST + "file-entry")}
        for name in ("content.xml", "styles.xml", "meta.xml"):
            if name not in streams or name not in listed:
                faults.append(f"{name} missing, unread or not in the manifest")
        content = streams.get("content.xml")
        if content is None:
            return faults, None
        out = []
        for body in content.iter(OFFICE + "text"):
            reader_text(body, out)
        return faults, "".join(out)


def visible(text):
    return "".join(text.split())


def main():
    qaw, work = sys.argv[1:3]
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    shutil.rmtree(work, ignore_errors=True)
    sound_dir, cases_dir, out = (os.path.join(work, d) for d in ("sound", "cases", "odt"))
    os.makedirs(cases_dir)
    faults = []
    shapes = qawgen.generate(sound_dir, seed)
    for facts in shapes:
        name = facts["name"]
        path = os.path.join(sound_dir, name)
        converted = subprocess.run([qaw, "convert", path + ".qaw", "--to", "odt", "-o",
                                    path + ".odt"], capture_output=True, timeout=600)
        if converted.returncode != 0:
            faults.append(f"{name}: convert exits {converted.returncode}: {converted.stderr!r}")
            continue
        problems, text = package_faults(path + ".odt")
        with open(path + ".txt", encoding="utf-8") as f:
            if text is not None and visible(text) != visible(f.read()):
                problems.append("the text is not the generator's")
        faults += [f"{name}: {p}" for p in problems]
        with open(path + ".qaw", "rb") as f:
            data = f.read()
        for kind, label, mutated in cases_of(data, facts, ["flip"]):
            with open(os.path.join(cases_dir, f"{name}-{kind}-{label}.qaw"), "wb") as f:
                f.write(mutated)
    # The damaged ones that convert: whatever text they give, a package a reader opens.
    result = subprocess.run([qaw, "convert", "-r", cases_dir, "--to", "odt", "--outdir", out,
                             "--no-sync", "--quiet"], capture_output=True, timeout=1200)
    if result.returncode not in (0, 1):
        faults.append(f"convert -r exits {result.returncode}: {result.stderr[-400:]!r}")
    packages = sorted(os.listdir(out)) if os.path.isdir(out) else []
    for package in packages:
        faults += [f"{package}: {p}" for p in package_faults(os.path.join(out, package))[0]]
    for fault in faults[:40]:
        print("FAULT " + fault, file=sys.stderr)
    print(f"ODT of independent documents: {len(shapes)} sound, {len(packages)} damaged "
          f"converted, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
