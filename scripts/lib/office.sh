# LibreOffice for the tests that open our ODT as a reader would: Debian's
# libreoffice-writer-nogui, run headless with a profile of its own and a time limit.
# shellcheck shell=bash

# qaw_need_office: installs LibreOffice Writer and poppler-utils (pdftoppm, pdfinfo).
qaw_need_office() {
  qaw_need_packages libreoffice-writer-nogui poppler-utils python3
  command -v soffice >/dev/null || { echo "scripts: soffice not found" >&2; return 1; }
}
