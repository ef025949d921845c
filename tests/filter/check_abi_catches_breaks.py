"""check_abi.sh fails on what breaks hosts and passes additions: the module is compared with
edited copies of the baseline, each standing for a release that differed from this build.
Usage: check_abi_catches_breaks.py CHECK_ABI MODULE SOURCE_DIR BASELINE"""

import copy
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

check, module, source, baseline = sys.argv[1:5]


def functions(root, name):
    """The ELF symbol and the definitions of function NAME."""
    symbols = [s for s in root.find("elf-function-symbols") if s.get("name") == name]
    decls = [(unit, d) for unit in root.iter("abi-instr") for d in unit
             if d.tag == "function-decl" and d.get("name") == name and d.get("elf-symbol-id")]
    assert symbols and decls, f"{name} is not in the baseline"
    return symbols, decls


def without(name):
    """A release before NAME was added: this build adds it."""
    def edit(root):
        symbols, decls = functions(root, name)
        for s in symbols:
            root.find("elf-function-symbols").remove(s)
        for unit, d in decls:
            unit.remove(d)
    return edit


def with_extra(name, like):
    """A release that had NAME: this build lost it."""
    def edit(root):
        symbols, decls = functions(root, like)
        for s in symbols:
            extra = copy.deepcopy(s)
            extra.set("name", name)
            extra.attrib.pop("alias", None)
            root.find("elf-function-symbols").append(extra)
        for unit, d in decls:
            extra = copy.deepcopy(d)
            extra.set("name", name)
            extra.set("elf-symbol-id", d.get("elf-symbol-id").replace(like, name))
            unit.append(extra)
    return edit


def struct_size(name, bits):
    """A release whose structure NAME had another size."""
    def edit(root):
        found = [c for c in root.iter("class-decl") if c.get("name") == name]
        assert found, f"struct {name} is not in the baseline"
        for c in found:
            c.set("size-in-bits", str(bits))
    return edit


def first_parameter(function, other_function):
    """A release where FUNCTION's first parameter had the type of OTHER_FUNCTION's."""
    def edit(root):
        _, decls = functions(root, function)
        _, others = functions(root, other_function)
        other_type = others[0][1].find("parameter").get("type-id")
        for _, d in decls:
            d.find("parameter").set("type-id", other_type)
    return edit


def symbol_version(name, version):
    """A release where NAME had another symbol version."""
    def edit(root):
        symbols, decls = functions(root, name)
        for s in symbols:
            s.set("version", version)
        for _, d in decls:
            d.set("elf-symbol-id", f"{name}@@{version}")
    return edit


def soname(value):
    def edit(root):
        root.set("soname", value)
    return edit


# (what the release differed in, its edit, whether the check passes, what it must say)
cases = [
    ("nothing", lambda root: None, True, "ABI as released"),
    ("a function added since", without("VwStreamSeek"), True, "ABI additions"),
    ("a function removed since", with_extra("VwGetMore", "VwGetInfo"), False, "ABI BREAK"),
    ("the host file's size", struct_size("HostFile", 384), False, "ABI BREAK"),
    ("a parameter's type", first_parameter("VwGetInfo", "VwFreeProc"), False, "ABI BREAK"),
    ("a symbol version", symbol_version("VwGetInfo", "QAWFILTER_0.9"), False, "ABI BREAK"),
    ("the SONAME", soname("libqawfilter.so.0"), False, "ABI BREAK"),
]

failures = []
with tempfile.TemporaryDirectory() as work:
    for what, edit, passes, says in cases:
        tree = ET.parse(baseline)
        edit(tree.getroot())
        edited = Path(work) / "release.abi"
        tree.write(edited, encoding="unicode")
        run = subprocess.run([check, module, source, str(edited)], capture_output=True,
                             text=True, check=False)
        said = run.stdout + run.stderr
        if (run.returncode == 0) != passes or says not in said:
            failures.append(f"release differing in {what}: status {run.returncode}\n{said}")

for failure in failures:
    print("FAILED:", failure, file=sys.stderr)
if failures:
    sys.exit(1)
print(f"the ABI check passes additions and fails {len(cases) - 2} kinds of break")
