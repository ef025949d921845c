"""Builds qawfilter's extension with the project's CMake build (one list of sources, flags
and version for every part) and puts it in the package with the filter module and the ODT
back end that it loads from beside itself."""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent


def project_version():
    """The version of the top CMakeLists.txt, where the project keeps it."""
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    found = re.search(r"project\(\s*qawfilter\s+VERSION\s+([0-9][0-9.]*)", text)
    if not found:
        raise RuntimeError("no project(qawfilter VERSION ...) in " + str(ROOT / "CMakeLists.txt"))
    return found.group(1)


class CMakeBuild(build_ext):
    """Configures and builds the extension's CMake targets; copies the results in."""

    def build_extension(self, ext):
        build = Path(os.environ.get("QAW_PYTHON_BUILD_DIR", HERE / "build" / "cmake")).resolve()
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build), "-G", "Ninja",
            "-DCMAKE_BUILD_TYPE=" + os.environ.get("QAW_PYTHON_BUILD_TYPE", "Release"),
            "-DQAW_BUILD_PYTHON=ON", "-DQAW_BUILD_TESTS=OFF",
            "-DPython3_EXECUTABLE=" + sys.executable,
        ]
        jobs = os.environ.get("QAW_PYTHON_JOBS", str(min(8, os.cpu_count() or 1)))
        subprocess.run(configure, check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", str(build), "--parallel", jobs, "--target",
                        "_qawfilter", "qawfilter", "qawodt"], check=True)
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        built = sorted((build / "python").glob("_qawfilter*.so"))
        if not built:
            raise RuntimeError("the build made no _qawfilter extension in " + str(build / "python"))
        shutil.copyfile(built[0], target)
        for library in (build / "filter" / "libqawfilter.so", build / "render" / "libqawodt.so"):
            shutil.copyfile(library, target.parent / library.name)


setup(
    version=project_version(),
    packages=["qawfilter"],
    package_data={"qawfilter": ["py.typed", "*.pyi"]},
    ext_modules=[Extension("qawfilter._qawfilter", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
)
