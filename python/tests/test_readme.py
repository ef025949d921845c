"""The README's Python block runs as it stands, on the bundled report."""

import contextlib
import io
import os
import shutil

import qawfilter
from conftest import ROOT


def test_the_readmes_python_block_runs(documents, tmp_path, monkeypatch):
    readme = (ROOT / "README.md").read_text(encoding="utf-8")
    block = readme.split("## Python\n", 1)[1].split("```python\n", 1)[1].split("```", 1)[0]
    shutil.copyfile(documents["report"], tmp_path / "report.qaw")
    monkeypatch.chdir(tmp_path)
    printed = io.StringIO()
    with contextlib.redirect_stdout(printed):
        exec(compile(block, "README.md", "exec"), {})
    lines = printed.getvalue().splitlines()
    assert lines[0].startswith("a new page begins with") and "document" in lines
    assert lines[-1] == qawfilter.check(b"not a document").reason
    assert os.path.getsize("report.odt") > 1000
