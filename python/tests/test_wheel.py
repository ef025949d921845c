"""The wheel, installed into a fresh virtual environment, works from another folder."""

import os
import subprocess
import venv

import pytest

from conftest import run_qaw

SCRIPT = """
import sys, qawfilter
print(qawfilter.__file__)
with qawfilter.open(sys.argv[1]) as doc:
    sys.stdout.write(doc.text())
sys.stdout.write(qawfilter.convert(sys.argv[1], to="odt").data[:2].decode())
"""


def test_the_wheel_installs_and_reads_from_another_folder(documents, tmp_path):
    wheel = os.environ.get("QAW_PYTHON_WHEEL")
    if not wheel:
        pytest.skip("QAW_PYTHON_WHEEL names the wheel to install (scripts/lib/test-python.sh)")
    environment = tmp_path / "venv"
    # Debian's interpreter, as the package's users have it: the one running these tests.
    venv.EnvBuilder(with_pip=False, system_site_packages=True).create(environment)
    python = environment / "bin" / "python"
    subprocess.run([str(python), "-m", "pip", "install", "--quiet", "--no-index", "--no-deps",
                    wheel], check=True, timeout=120)
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    path = documents["report"]
    done = subprocess.run([str(python), "-c", SCRIPT, str(path)], cwd=elsewhere,
                          capture_output=True, timeout=120, check=True,
                          env={k: v for k, v in os.environ.items() if k != "PYTHONPATH"})
    location, _, rest = done.stdout.decode().partition("\n")
    assert location.startswith(str(environment))
    assert rest == run_qaw("convert", path, "--to", "text", "-o", "-").stdout.decode() + "PK"
