"""Fixtures of the package's tests: the qaw command (QAW_COMMAND), and documents it builds
from the bundled samples, the fidelity fixture and this folder's markup."""

import json
import os
import random
import subprocess
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
MARKUP = sorted([*(ROOT / "samples").glob("*.markup"), ROOT / "tests/fixtures/fidelity.markup",
                 *(HERE / "markup").glob("*.markup")])


def qaw_command():
    command = os.environ.get("QAW_COMMAND")
    if not command:
        pytest.fail("QAW_COMMAND names the qaw command the package is compared with")
    return command


def run_qaw(*args, check=True):
    """qaw's standard output as bytes; bounded, so that no test waits for ever."""
    done = subprocess.run([qaw_command(), *map(str, args)], capture_output=True, timeout=120)
    if check and done.returncode != 0:
        raise AssertionError(f"qaw {' '.join(map(str, args))}: {done.stderr.decode()}")
    return done


def qaw_check(path):
    """qaw check's verdict and reason for path."""
    line = json.loads(run_qaw("check", "--json", path, check=False).stdout)
    return line["verdict"], line.get("reason", "")


def foreign(data: bytes, seed: int) -> bytes:
    """The document as another program might have written it: the header bytes a reader
    discards (0-1 and 4-26) hold anything."""
    rng = random.Random(seed)
    out = bytearray(data)
    for at in [0, 1, *range(4, 27)]:
        out[at] = rng.randrange(256)
    return bytes(out)


@pytest.fixture(scope="session")
def documents(tmp_path_factory):
    """Every fixture document by name: built by qaw build, and a foreign copy of each."""
    folder = tmp_path_factory.mktemp("documents")
    built = {}
    for number, source in enumerate(MARKUP):
        path = folder / (source.stem + ".qaw")
        run_qaw("build", source, "-o", path)
        built[source.stem] = path
        other = folder / (source.stem + "-foreign.qaw")
        other.write_bytes(foreign(path.read_bytes(), number))
        built[source.stem + "-foreign"] = other
    return built


@pytest.fixture(scope="session")
def long_document(tmp_path_factory):
    """A document of some thousand paragraphs in many records, all properties varying."""
    folder = tmp_path_factory.mktemp("long")
    lines = []
    for n in range(1200):
        attribute = ["b", "i", "u", "s", "sup", "sub"][n % 6]
        lines.append(f"{{spacing {1 + n % 3}}}{{indent {n % 7} {n % 5}}}Paragraph {n}: "
                     f"{{{attribute}}}marked{{/{attribute}}}{{tab}}{{font {1 + n % 8}}}tail"
                     + ("{page}" if n % 97 == 0 else "") + "{font 1}")
        if n % 11 == 0:
            lines.append("@together" if n % 22 == 0 else "@apart")
        lines.append("")
    source = folder / "long.markup"
    source.write_text("\n".join(lines), encoding="utf-8")
    path = folder / "long.qaw"
    run_qaw("build", source, "-o", path)
    return path
