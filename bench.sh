#!/usr/bin/env bash
# Builds the release tree and runs the benchmark binary: Vantrel's encoder against libqrencode
# and qrcodegen, the BMP writer against a minimal durable replacement of the same file, the
# archiver against zlib, all in one run with the repetitions interleaved at random. Arguments go to the binary (Google
# Benchmark flags, e.g. --benchmark_filter=W3). The closing table is the one the README's
# "Performance" section shows.
#
# BENCH_BUILD_DIR picks another build folder (default build/, the release preset's).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

dir=${BENCH_BUILD_DIR:-build}
if [ "$dir" = build ]; then
  cmake --preset default -DVANTREL_BUILD_BENCH=ON >/dev/null
else
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$dir" --target vantrel_bench vantrel-cli vantrel_restore vantrel_sheet -j "$(nproc)"

echo "== $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
# One processor for the whole run, so that no measurement pays for a move between caches.
pin=()
if command -v taskset >/dev/null; then
  pin=(taskset -c "$(($(nproc) - 1))")
fi
"${pin[@]}" "$dir/bin/vantrel_bench" "$@"

# Restoring, as whole processes: vantrel-cli --restore (writing the file, synced, through the
# atomic writer, and to standard output) against zbarimg's binary-safe raw output, on a
# version 40 symbol of the tool's own at 2 pixels per module (BMP) and the same symbol as a
# 4-pixel PNG made by ImageMagick; then to standard output on a 12-megapixel phone-like JPEG
# photo of a version 25 symbol and on a 300 dpi scan (grey PNG) of a sheet page of four
# version 40 symbols, both made by ImageMagick from seeded bytes; all in one hyperfine run,
# with the peak memory of each restore after it.
bench_restore() {
  local cli=$1 work
  work=$(mktemp -d)
  head -c 2953 "$cli" > "$work/v40.bin"
  /usr/bin/python3 -c "import random,sys; r=random.Random(25); sys.stdout.buffer.write(bytes(r.randrange(256) for _ in range(1000)))" > "$work/v25.bin"
  /usr/bin/python3 -c "import random,sys; r=random.Random(5); sys.stdout.buffer.write(bytes(r.randrange(256) for _ in range(11600)))" > "$work/four.bin"
  (cd "$work" && "$cli" -l L -s 2 -o v40_QRCODE.bmp v40.bin >/dev/null &&
    /usr/bin/convert v40_QRCODE.bmp -scale 200% v40_4px_QRCODE.png &&
    "$cli" v25.bin -v 25 -l L -s 8 -t PNG -o v25.png >/dev/null &&
    /usr/bin/convert v25.png -bordercolor white -border 40 -alpha set -virtual-pixel transparent \
      -distort Perspective '0,0 30,50  1079,0 1040,10  0,1079 10,1050  1079,1079 1060,1070' tilted.png &&
    /usr/bin/convert -seed 7 -size 4000x3000 xc:'#9a9080' -attenuate 0.6 +noise Gaussian tilted.png \
      -geometry +1500+950 -composite -blur 0x1.2 -modulate 100,80 -seed 8 -attenuate 0.3 \
      +noise Gaussian -quality 90 photo.jpg &&
    "$cli" --split --recovery 0 -l L -t PNG -o four-m.png --sheet four.png four.bin >/dev/null &&
    /usr/bin/convert four.png -background white -rotate 0.4 -blur 0x0.7 -level 0%,100%,0.6 \
      -seed 1011 -attenuate 0.4 +noise Gaussian -colorspace Gray -density 300 page.png &&
    hyperfine -N --warmup 5 --min-runs 30 --export-json restore.json \
      "$cli --restore --force -o restored.bin v40_QRCODE.bmp" \
      "$cli --restore -o - v40_QRCODE.bmp" \
      "zbarimg --raw -q -Sbinary v40_QRCODE.bmp" \
      "$cli --restore --force -o restored.bin v40_4px_QRCODE.png" \
      "$cli --restore -o - v40_4px_QRCODE.png" \
      "zbarimg --raw -q -Sbinary v40_4px_QRCODE.png" \
      "$cli --restore -o - photo.jpg" \
      "zbarimg --raw -q -Sbinary photo.jpg" \
      "$cli --restore -o - page.png" \
      "zbarimg --raw -q -Sbinary page.png" &&
    medians restore.json &&
    for image in v40_QRCODE.bmp v40_4px_QRCODE.png photo.jpg page.png; do
      for _ in $(seq 11); do /usr/bin/time -f %M "$cli" --restore -o - "$image" 2>&1 >/dev/null | tail -1; done |
        sort -n | sed -n 6p | xargs printf "  peak RSS %s KB (median of 11)  restore of $image\n"
    done)
  rm -rf "$work"
}

# PNG of the largest symbol (version 40 at level L, 2,953 bytes) at module size 3 and margin 4,
# qrencode's defaults, as whole processes: vantrel-cli -t PNG against qrencode -t PNG, each to
# a file (vantrel-cli's through the atomic writer, synced; qrencode's plainly) and to standard
# output through a pipe; all in one hyperfine run.
bench_png() {
  local cli=$1 work
  work=$(mktemp -d)
  head -c 2953 "$cli" > "$work/v40.bin"
  (cd "$work" && hyperfine -N --warmup 20 --min-runs 200 --output=pipe \
    "$cli -t PNG -s 3 -o vantrel.png v40.bin" \
    "qrencode -t PNG -8 -l L -s 3 -r v40.bin -o qrencode.png" \
    "$cli -t PNG -s 3 -o - v40.bin" \
    "qrencode -t PNG -8 -l L -s 3 -r v40.bin -o -")
  rm -rf "$work"
}

# Sets, as whole processes: the largest set (16 version-40 symbols at L, 47,216 bytes) as PNG
# files with a PDF, a PNG and an SVG sheet (the same 16 symbols: --recovery 0) and none, a
# sheet's default (14 members and 2 recovery symbols) as PDF, then the most qrencode -S takes
# from a file (14,179 bytes, 5 version-40 symbols at L) by both tools as PNG files; one
# hyperfine run on disk, where every file is synced, and the sheets once more in a
# memory-backed folder, where what is left is the drawing.
bench_split() {
  local cli=$1 work memory= folder
  work=$(mktemp -d)
  head -c 47216 /dev/urandom > "$work/set16.bin"
  head -c 40000 "$work/set16.bin" > "$work/set14.bin"
  head -c 14179 "$cli" > "$work/set5.bin"
  (cd "$work" && hyperfine -N --warmup 3 --min-runs 30 --export-json split.json \
      "$cli --split -t PNG -o set16.png set16.bin" \
      "$cli --split --recovery 0 -t PNG -o set16.png --sheet set16.pdf set16.bin" \
      "$cli --split --recovery 0 -t PNG -o set16.png --sheet set16-sheet.png set16.bin" \
      "$cli --split --recovery 0 -t PNG -o set16.png --sheet set16-sheet.svg set16.bin" \
      "$cli --split -t PNG -o set14.png --sheet set14.pdf set14.bin" \
      "$cli --split -t PNG -o set5.png --sheet set5.pdf set5.bin" \
      "$cli --split -t PNG -o set5.png set5.bin" \
      "qrencode -S -v 40 -l L -8 -r set5.bin -o q5.png" &&
    medians split.json &&
    ls -l set16-sheet-1.svg set16-sheet-1.png set16.pdf | awk '{printf "  %9d bytes  %s\n", $5, $9}')
  if [ -d /dev/shm ] && memory=$(mktemp -d /dev/shm/vantrel-bench.XXXXXX); then
    cp "$work/set16.bin" "$memory/"
    (cd "$memory" && hyperfine -N --warmup 3 --min-runs 30 --export-json sheets.json \
        "$cli --split -t PNG -o set16.png set16.bin" \
        "$cli --split --recovery 0 -t PNG -o set16.png --sheet set16.pdf set16.bin" \
        "$cli --split --recovery 0 -t PNG -o set16.png --sheet set16-sheet.png set16.bin" \
        "$cli --split --recovery 0 -t PNG -o set16.png --sheet set16-sheet.svg set16.bin" &&
      medians sheets.json)
  fi
  rm -rf "$work" ${memory:+"$memory"}
}

# Sizes of a version 40 symbol of 2,953 random bytes at level L, 3 pixels (or SVG units scaled
# to them) per module and a quiet zone of 4: Vantrel's PNG and SVG beside segno's (Debian's
# python3-segno) and qrencode's, each decoded back by zbarimg to the same bytes.
bench_sizes() {
  local cli=$1 work
  work=$(mktemp -d)
  head -c 2953 /dev/urandom > "$work/v40.bin"
  (cd "$work" &&
    "$cli" -s 3 -o vantrel.png v40.bin >/dev/null && "$cli" -s 3 -o vantrel.svg v40.bin >/dev/null &&
    qrencode -8 -l L -s 3 -r v40.bin -o qrencode.png &&
    qrencode -8 -l L -s 3 -t SVG -r v40.bin -o qrencode.svg &&
    /usr/bin/python3 -c 'import segno, sys
q = segno.make_qr(open("v40.bin", "rb").read(), error="L", mode="byte", boost_error=False)
q.save("segno.png", scale=3, border=4)
q.save("segno.svg", scale=3, border=4)' &&
    for f in vantrel.png segno.png qrencode.png vantrel.svg segno.svg qrencode.svg; do
      case $f in *.svg) rsvg-convert -b white -w 555 "$f" -o "$f.png" 2>/dev/null; img=$f.png ;; *) img=$f ;; esac
      if zbarimg --raw -q -Sbinary "$img" 2>/dev/null | head -c 2953 | cmp -s - v40.bin; then
        ok=decodes; else ok="DOES NOT DECODE"; fi
      printf "  %9d bytes  %-13s %s\n" "$(stat -c %s "$f")" "$f" "$ok"
    done)
  rm -rf "$work"
}

# Medians of a hyperfine JSON export, each against the first command; the fsync of a finished
# file makes the times spread, so the median says more than the mean.
medians() {
  /usr/bin/python3 - "$1" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
first = results[0]["median"]
for r in results:
    ratio = r["median"] / first
    print("  median %7.2f ms  (%.2f× the first)  %s" % (r["median"] * 1e3, ratio, r["command"]))
PY
}

# Generating, as whole processes: the command-line tool against qrencode for W3 at module size
# 3 (qrencode's default; PNG is what it writes), once here and once in a memory-backed folder,
# where the fsync that makes our file durable (and that qrencode does not do) costs nothing;
# the same tool with and without --lha on a licence text that fits a symbol either way; and the
# peak memory of both tools at module size 20.
bench_generate() {
  local cli=$1 work memory= folder
  work=$(mktemp -d)
  "$dir/bin/vantrel_bench" --write-w3="$work/w3.bin"
  head -c 2953 /usr/share/common-licenses/GPL-3 > "$work/text.txt"
  if [ -d /dev/shm ] && memory=$(mktemp -d /dev/shm/vantrel-bench.XXXXXX); then
    cp "$work/w3.bin" "$memory/"
  fi
  for folder in "$work" $memory; do
    (cd "$folder" &&
      hyperfine -N --warmup 20 --min-runs 200 --export-json w3.json \
        "$cli -s 3 -o out.bmp w3.bin" "qrencode -8 -t PNG -r w3.bin -o out.png" &&
      medians w3.json)
  done
  (cd "$work" &&
    hyperfine -N --warmup 20 --min-runs 200 --export-json lha.json \
      "$cli -o plain.bmp text.txt" "$cli --lha -o packed.bmp text.txt" &&
    medians lha.json &&
    for tool in "$cli -s 20 -o big.bmp w3.bin" "qrencode -8 -s 20 -r w3.bin -o big.png"; do
      for _ in $(seq 21); do /usr/bin/time -f %M $tool 2>&1 >/dev/null | tail -1; done |
        sort -n | sed -n 11p | xargs printf "  peak RSS %s KB (median of 21)  $tool\n"
    done)
  rm -rf "$work" ${memory:+"$memory"}
}

if [ $# -eq 0 ] && command -v hyperfine >/dev/null && command -v qrencode >/dev/null; then
  bench_generate "$(realpath "$dir/bin/vantrel-cli")"
fi
if [ $# -eq 0 ] && command -v hyperfine >/dev/null && command -v zbarimg >/dev/null; then
  bench_restore "$(realpath "$dir/bin/vantrel-cli")"
fi
if [ $# -eq 0 ] && command -v hyperfine >/dev/null && command -v qrencode >/dev/null; then
  bench_png "$(realpath "$dir/bin/vantrel-cli")"
  bench_split "$(realpath "$dir/bin/vantrel-cli")"
fi
if [ $# -eq 0 ] && command -v qrencode >/dev/null && /usr/bin/python3 -c 'import segno' 2>/dev/null; then
  bench_sizes "$(realpath "$dir/bin/vantrel-cli")"
fi
