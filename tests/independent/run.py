#!/usr/bin/python3
"""Documents of an independent generator (qawgen.py), sound and damaged in every structural
byte, through the real qaw: a sound one is a document whose text is the generator's, warned
only where the format leaves bytes unread; a damaged one gives the sound text, or is refused
or warned; check, convert -r and its report agree on each verdict, and check's salvage
estimate, convert --salvage and qaw salvage agree on whether salvage recovers something.

Usage: run.py QAW WORK_DIR [SEED] [SALVAGE_EVERY] [CHANGES]
qaw salvage runs one process a case on every SALVAGE_EVERY-th damaged case (default 4).
CHANGES: what is done to each structural byte, of flip (x ^ 0xFF), set0, plus1 and bit (one
bit changed), comma-separated (default flip)."""
import collections
import json
import os
import shutil
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import qawgen  # noqa: E402


def run(qaw, args):
    return subprocess.run([qaw] + args, capture_output=True, timeout=600)


def json_lines(data):
    return [json.loads(line) for line in data.decode().splitlines() if line.strip()]


def distinct_cases(data, facts, changes):
    """The cases of cases_of that change the document, each set of bytes once."""
    seen = set()
    for kind, label, mutated in cases_of(data, facts, changes):
        if mutated != data and mutated not in seen:
            seen.add(mutated)
            yield kind, label, mutated


def cases_of(data, facts, changes):
    """(kind, label, bytes) for every damage of the structure: flips of every byte of the
    header, the index and the layout area, changed fields, zero tails and cuts."""
    size = len(data)
    s, index_end = facts["layout_offset"], facts["index_end"]
    structural = list(range(0, index_end)) + list(range(s, s + qawgen.LAYOUT_SIZE))
    for at in structural:
        values = {"flip": data[at] ^ 0xFF, "set0": 0, "plus1": data[at] + 1 & 0xFF,
                  "bit": data[at] ^ 1 << at % 8}
        for kind in changes:
            value = values[kind]
            mutated = bytearray(data)
            mutated[at] = value
            yield kind, f"{at}", bytes(mutated)

    def field(kind, label, at, fmt, value):
        mutated = bytearray(data)
        width = struct.calcsize(fmt)
        mask = (1 << (8 * width)) - 1
        struct.pack_into(fmt, mutated, at, value & mask)
        return kind, label, bytes(mutated)

    for n in range(facts["records"]):
        entry = qawgen.HEADER_SIZE + qawgen.ENTRY_SIZE * n
        length = struct.unpack_from("<H", data, entry + 4)[0]
        offset = struct.unpack_from("<I", data, entry + 6)[0]
        for delta in (-1, 1, 7):
            yield field("length", f"{n}{delta:+}", entry + 4, "<H", length + delta)
            yield field("offset", f"{n}{delta:+}", entry + 6, "<I", offset + delta)
        yield field("past-end", f"{n}", entry + 6, "<I", size - qawgen.HEADER_SIZE - length // 2)
        yield field("past-end", f"{n}-far", entry + 6, "<I", size + 1000)
    count_at, start_at = s + 343, s + 341
    count = facts["records"]
    for new in {0, 1, count - 1, count + 1, count - 50, count + 50, 0x7FFF, 0x8000, 0xFFFF}:
        if new != count and new >= 0:
            yield field("count", f"{new}", count_at, "<H", new)
    for new in {0, 1, facts["start"] + 1, facts["start"] - 1, count, count + 1, 0x8000, 0xFFFF}:
        if new != facts["start"] and new >= 0:
            yield field("start", f"{new}", start_at, "<H", new)
    tails = set(range(1, min(size, 400) + 1, 7)) | {50, 300, 347, 348, size - s, size - index_end}
    for n in sorted(t for t in tails if 0 < t <= size):
        yield "zero-tail", f"{n}", data[:size - n] + bytes(n)
    cuts = set(range(0, size, 1 if size < 600 else 13)) | {index_end, s, s + 339, s + 346}
    for n in sorted(c for c in cuts if c < size):
        yield "cut", f"{n}", data[:n]


def main():
    qaw, work = sys.argv[1:3]
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    every = int(sys.argv[4]) if len(sys.argv) > 4 else 4
    changes = sys.argv[5].split(",") if len(sys.argv) > 5 else ["flip"]
    shutil.rmtree(work, ignore_errors=True)
    sound_dir, cases_dir = os.path.join(work, "sound"), os.path.join(work, "cases")
    os.makedirs(cases_dir)
    shapes = qawgen.generate(sound_dir, seed)
    faults = []

    def fault(name, what):
        if len(faults) < 40:
            print(f"FAULT {name}: {what}", file=sys.stderr)
        faults.append(name)

    # The sound documents: documents, their text the generator's.
    sound, whole = {}, {}
    for facts in shapes:
        name = facts["name"]
        path = os.path.join(sound_dir, name + ".qaw")
        with open(os.path.join(sound_dir, name + ".txt"), "rb") as f:
            sound[name] = f.read()
        with open(os.path.join(sound_dir, name + ".all"), "rb") as f:
            whole[name] = f.read()
        check = run(qaw, ["check", "--json", path])
        line = json_lines(check.stdout)[0] if check.stdout.strip() else {}
        if check.returncode != 0 or line.get("verdict") != "document":
            fault(name, f"sound document: check exits {check.returncode}: {check.stdout!r}")
        if line.get("warnings") and not facts["may_warn"]:
            fault(name, f"sound document warned of: {line['warnings']}")
        if facts["start"] > 0 and facts["unread_bytes"] > 0 and not line.get("warnings"):
            fault(name, "sound document with records before its start record: no warning")
        converted = run(qaw, ["convert", path, "--to", "text", "-o", "-"])
        if converted.returncode != 0 or converted.stdout != sound[name]:
            fault(name, f"sound document: convert exits {converted.returncode}, "
                        f"text {'equal' if converted.stdout == sound[name] else 'differs'}: "
                        f"{converted.stderr!r}")
    # The damaged ones, a folder of them.
    meta = {}
    for facts in shapes:
        name = facts["name"]
        with open(os.path.join(sound_dir, name + ".qaw"), "rb") as f:
            data = f.read()
        for kind, label, mutated in distinct_cases(data, facts, changes):
            case = f"{name}-{kind}-{label}.qaw"
            with open(os.path.join(cases_dir, case), "wb") as f:
                f.write(mutated)
            meta[os.path.join(cases_dir, case)] = (name, kind)
    paths = sorted(meta)
    checked = {}
    for start in range(0, len(paths), 2000):
        result = run(qaw, ["check", "--json"] + paths[start:start + 2000])
        for line in json_lines(result.stdout):
            checked[line["path"]] = line
    outs = {}
    for salvage in (False, True):
        out = os.path.join(work, "salvaged" if salvage else "out")
        report = out + ".jsonl"
        result = run(qaw, ["convert", "-r", cases_dir, "--to", "text", "--outdir", out,
                           "--report", report, "--no-sync", "--quiet"]
                     + (["--salvage"] if salvage else []))
        if result.returncode not in (0, 1):
            fault("convert -r", f"exits {result.returncode}: {result.stderr[-400:]!r}")
        lines = {line["input"]: line for line in json_lines(open(report, "rb").read())}
        outs[salvage] = (out, lines)

    def output_of(salvage, path):
        out = outs[salvage][0]
        name = os.path.splitext(os.path.relpath(path, cases_dir))[0] + ".txt"
        try:
            with open(os.path.join(out, name), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    layouts = {facts["name"]: facts["layout_offset"] for facts in shapes}

    facts_of = {facts["name"]: facts for facts in shapes}

    def field_at(path, shape):
        label = os.path.basename(path)[:-4].rsplit("-", 1)[1]
        return int(label) - layouts[shape] if label.isdigit() else None

    def layout_value(path, shape):
        at = field_at(path, shape)
        return at is not None and (4 <= at < 10 or 26 <= at < 28)

    def start_field(path, shape):
        return os.path.basename(path).startswith(shape + "-start-") or \
            field_at(path, shape) in (341, 342)

    tally = collections.Counter()
    salvage_tally = collections.Counter()
    repaired = os.path.join(work, "repaired.qaw")
    damaged_seen = [0]
    want = {"document": "converted", "damaged": "failed", "not-a-document": "skipped"}
    for path in paths:
        shape, kind = meta[path]
        case = os.path.basename(path)
        line = checked.get(path)
        plain = outs[False][1].get(path)
        salvaged = outs[True][1].get(path)
        if line is None or plain is None or salvaged is None:
            fault(case, "left out of check's output or a report")
            continue
        verdict = line["verdict"]
        if plain["verdict"] != verdict or plain["outcome"] != want[verdict]:
            fault(case, f"check says {verdict}, convert {plain['outcome']} {plain['verdict']}")
            continue
        if verdict != "document":
            tally[kind, verdict] += 1
            if verdict == "damaged" and plain.get("reason", "") != line.get("reason", "") and \
                    not plain.get("reason", "").startswith(line.get("reason", "")):
                fault(case, f"reasons differ: {line.get('reason')!r} / {plain.get('reason')!r}")
            if verdict == "damaged":
                # check's estimate, convert --salvage and qaw salvage agree.
                estimate = bool(line.get("salvageable"))
                took = salvaged["outcome"] == "salvaged" and \
                    salvaged.get("salvaged_from") == "salvage"
                if estimate != took:
                    fault(case, f"check's salvage estimate {estimate}, convert --salvage "
                                f"{'took' if took else 'did not take'} salvage's image")
                damaged_seen[0] += 1
                if damaged_seen[0] % every != 0:
                    continue
                if os.path.exists(repaired):
                    os.remove(repaired)
                alone = run(qaw, ["salvage", path, "-o", repaired])
                wrote = os.path.exists(repaired)
                salvage_tally[estimate, took, wrote] += 1
                if not (estimate == took == wrote):
                    fault(case, f"check's salvage estimate {estimate}, convert --salvage "
                                f"{'took' if took else 'did not take'} salvage's image, qaw "
                                f"salvage {'wrote' if wrote else 'wrote nothing'}: "
                                f"{line.get('salvage', line.get('salvage_refusal'))!r} / "
                                f"{alone.stderr!r}")
            continue
        text = output_of(False, path)
        warned = bool(line["warnings"]) or bool(plain.get("warnings"))
        if text == sound[shape]:
            tally[kind, "equal"] += 1
        elif warned:
            tally[kind, "warned"] += 1
        elif kind in ("flip", "set0", "plus1", "bit") and layout_value(path, shape) and \
                text.replace(b" ", b"") == sound[shape].replace(b" ", b""):
            # Any page and scale are sound; the left margin bounds the spaces an indent
            # code skips, so another one changes only those.
            tally[kind, "page"] += 1
        elif facts_of[shape]["start"] > 0 and start_field(path, shape) and text == whole[shape]:
            # A start record of 0 is sound: the records the sound document skipped are read.
            tally[kind, "from-0"] += 1
        else:
            tally[kind, "silent"] += 1
            fault(case, "the text changed without a word")
        if bool(line["warnings"]) != bool(plain.get("warnings")):
            fault(case, f"check warns {line['warnings']}, convert {plain.get('warnings')}")
    kinds = sorted({k for k, _ in tally})
    for kind in kinds:
        print(f"  {kind}: " + ", ".join(f"{tally[kind, o]} {o}" for o in
                                        ("equal", "warned", "page", "from-0", "damaged",
                                         "not-a-document", "silent") if tally[kind, o]))
    print("  salvage (check's estimate / convert --salvage took it / qaw salvage wrote), "
          "sampled: "
          + ", ".join(f"{n} {e}/{t}/{w}" for (e, t, w), n in sorted(salvage_tally.items())))
    print(f"independent documents: {len(shapes)} shapes sound, {len(paths)} damaged cases, "
          f"{len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
