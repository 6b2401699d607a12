#!/usr/bin/env bash
# Installs the Debian 12 packages Quorvel needs to build and run; with --tests also those of
# the test suite and the benchmarks. Does nothing when all are present.
set -euo pipefail
pkgs=(build-essential cmake pkg-config git
      qt6-base-dev qt6-base-dev-tools libqt6printsupport6 libqt6svg6 qt6-qpa-plugins
      libqcustomplot-dev libjpeg62-turbo-dev
      libgl1-mesa-dev libxcb1-dev fonts-dejavu-core xdg-utils)
if [ "${1:-}" = --tests ]; then
  # pdftotext, pdfinfo and qpdf check the documents the build writes; the tests of input
  # grabs and window-manager requests run Quorvel on an X server of their own (Xvfb) and
  # drive it with xdotool; those of minimised windows and focus run a window manager there
  # (openbox).
  pkgs+=(libgtest-dev libgmock-dev googletest libbenchmark-dev poppler-utils qpdf xvfb xdotool openbox)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
# As root apt-get runs directly (sudo may be missing); otherwise through sudo, which resets
# the environment, so the non-interactive front end goes on its command line.
apt=(env DEBIAN_FRONTEND=noninteractive apt-get)
[ "$(id -u)" -ne 0 ] && apt=(sudo "${apt[@]}")
"${apt[@]}" update
"${apt[@]}" install -y --no-install-recommends "${missing[@]}"
