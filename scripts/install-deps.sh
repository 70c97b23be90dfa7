#!/usr/bin/env bash
# Installs the Debian packages that building, testing and benchmarking need.
# Does nothing when all of them are present; uses apt-get as root, sudo otherwise.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config clang-format
  # the naming rule and the fault checks (scripts/check-tidy.sh)
  clang-tidy
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the dialog
  libwxgtk3.2-dev libgtk-3-dev fonts-ipafont-gothic
  # the toolkit's own texts in the user's language, and the locales to show them
  wx3.2-i18n locales
  # checking the desktop entry
  desktop-file-utils
  # readers and peer encoders used as oracles
  libzxing-dev zbar-tools libqrcodegencpp-dev libqrcodegen-dev libqrencode-dev qrencode
  # the PNG writer of vantrel-cli, an SVG renderer and the man page reader for its tests
  libpng-dev librsvg2-bin man-db
  # the image loader of --restore (PNG, JPEG, BMP, PNM and TIFF loaders)
  libgdk-pixbuf-2.0-dev
  # the page module of --restore: PDF and SVG sheets drawn with poppler and librsvg
  libpoppler-glib-dev librsvg2-dev
  # LZH extractors and libarchive's reader
  lhasa libarchive-tools libarchive-dev jlha-utils zlib1g-dev
  # the erasure code of a set's recovery symbols (Intel ISA-L)
  libisal-dev
  # headless window tests and screenshots
  xvfb xauth xdotool imagemagick
  # fuzzing and sanitizers
  clang libclang-rt-14-dev
  # printable sheets of symbol sets, and rendering them in the tests
  libcairo2-dev libmd-dev poppler-utils
  # whole-process timing and memory, and segno's files for the size comparison
  hyperfine heaptrack python3-segno
  # the message catalogs (msgfmt, xgettext, msgcmp)
  gettext
  # reading the --json documents back in the tests
  jq
  # running cases as an ordinary user (setpriv) and killing at a chosen system call
  util-linux strace
  # the Debian packages: cpack's dependency list and checks, and Debian's checker
  dpkg-dev file binutils lintian
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
