#!/usr/bin/env bash
# Which versions and sheet module sizes read back from a phone photo of a printed sheet, and
# which need a scanner: sheets of four symbols of one version are printed to PDF, turned into
# seeded degraded pictures and restored with vantrel-cli -d.
#
#   density_sweep.sh CLI WORK            the small seeded sample the suite runs (checks it)
#   density_sweep.sh CLI WORK full       every version and picture, a table on standard output
#                                        (also VANTREL_DENSITY_FULL=1 with no third argument)
#
# Pictures (ImageMagick, every random step seeded):
#   scan300, scan600  pdftoppm at 300 or 600 dpi in grey, the page 0.8° askew on the glass,
#                     a little blur and sensor noise, PNG.
#   phoneT            a 12-megapixel phone photo (4032 pixels along the frame's long side, the
#                     page filling it with a margin of desk around it) taken at T degrees from
#                     straight above: perspective from a camera 1.2 page heights away, focus
#                     blur, noise, light falling off across the page, JPEG at quality 82.
# A picture "reads back" when the whole set is restored from it alone.
set -euo pipefail

cli=$1
work=$2
mode=${3:-${VANTREL_DENSITY_FULL:+full}}
mode=${mode:-sample}
convert=/usr/bin/convert  # ImageMagick's own, not a stand-in earlier on PATH
mkdir -p "$work"
# The tool's messages in English, whatever the caller's locale, for the lines read below.
export LC_ALL=C
# A 600 dpi page is 35 megapixels: Debian's policy would send it to ImageMagick's disk cache,
# which takes minutes; a policy of the sweep's own, found first, keeps it in memory.
cat >"$work/policy.xml" <<'POLICY'
<policymap>
  <policy domain="resource" name="memory" value="2GiB"/>
  <policy domain="resource" name="map" value="4GiB"/>
  <policy domain="resource" name="area" value="1GP"/>
</policymap>
POLICY
export MAGICK_CONFIGURE_PATH=$work

# Data codewords at level L (ISO/IEC 18004, Table 7) of the versions measured.
declare -A codewords=([10]=274 [15]=523 [20]=861 [25]=1276 [30]=1735 [35]=2306 [40]=2956)

# Bytes one member of a set holds at level L: the data less the structured-append header, the
# byte mode and its count.
member_capacity() {
  local v=$1 count=16
  ((v < 10)) && count=8
  echo $(((8 * codewords[$v] - 20 - 4 - count) / 8))
}

# A sheet of four symbols of version $1 (each share one byte short of a full member, so that
# no smaller version holds it); prints the module size the sheet chose, in mm.
make_sheet() {
  local v=$1 dir=$work/v$1
  mkdir -p "$dir"
  local length=$((4 * $(member_capacity "$v") - 4))
  # Seeded bytes, so that every run measures the same symbols.
  /usr/bin/python3 -c 'import random, sys; random.seed(int(sys.argv[1]))
sys.stdout.buffer.write(random.randbytes(int(sys.argv[2])))' "$v" "$length" >"$dir/data.bin"
  "$cli" --split --max-version "$v" --recovery 0 -o "$dir/s.png" --sheet "$dir/sheet.pdf" \
    "$dir/data.bin" >"$dir/split.out"
  grep -q "^Generated a QR Code of version $v\$" "$dir/split.out" || {
    echo "version $v: the set took another version" >&2
    exit 1
  }
  # The foot of the page: "module 0.51 mm" (or "モジュール 0.51 mm" under a Japanese locale).
  pdftotext -l 1 "$dir/sheet.pdf" - | sed -n 's/.*\(module\|モジュール\) \([0-9.]*\) mm.*/\2/p' |
    head -1
}

# The picture $3 of version $1's sheet, seed $2, into $4.
make_picture() {
  local v=$1 seed=$2 kind=$3 out=$4 dir=$work/v$1
  case $kind in
  scan300 | scan600)
    local dpi=${kind#scan}
    pdftoppm -gray -r "$dpi" -f 1 -l 1 "$dir/sheet.pdf" "$out.page"
    "$convert" "$out.page"-1.pgm -seed "$seed" -background white -rotate 0.8 -blur 0x0.5 \
      -attenuate 0.15 +noise Gaussian -colorspace gray "$out"
    rm -f "$out.page"-1.pgm
    ;;
  phone*)
    local tilt=${kind#phone}
    pdftoppm -gray -r 400 -f 1 -l 1 "$dir/sheet.pdf" "$out.page"
    local page=$out.page-1.pgm
    local w h
    read -r w h < <("$convert" "$page" -format '%w %h' info:)
    # A pinhole camera d = 1.2 h from the page's centre, turned by the tilt: the far (top)
    # edge comes out narrower than the near one, and the page shorter.
    local corners
    corners=$(awk -v w="$w" -v h="$h" -v t="$tilt" 'BEGIN {
      pi = atan2(0, -1); a = t * pi / 180; d = 1.2 * h;
      far = d / (d + 0.5 * h * sin(a)); near = d / (d - 0.5 * h * sin(a));
      s = 1 / near;  # the near edge keeps its width
      ft = far * s; fb = 1;
      hh = h * cos(a) * (far + near) / 2 * s;
      top = (h - hh) / 2; bottom = top + hh;
      printf "0,0 %f,%f  %d,0 %f,%f  %d,%d %f,%f  0,%d %f,%f",
        w * (1 - ft) / 2, top, w, w * (1 + ft) / 2, top, w, h, w, bottom, h, 0, bottom }')
    "$convert" "$page" -seed "$seed" -background gray45 -virtual-pixel background \
      -distort Perspective "$corners" -bordercolor gray45 -border 8%x6% \
      -resize 3024x4032 -blur 0x1.3 \
      \( +clone -sparse-color barycentric "0,0 white %[fx:w],%[fx:h] gray62" \) \
      -compose multiply -composite -attenuate 0.5 +noise Gaussian -colorspace gray \
      -quality 82 "$out"
    rm -f "$page"
    ;;
  esac
}

# Restores the set from picture $1 alone: "ok", or the symbols read of the four.
read_back() {
  local picture=$1 err
  rm -f "$picture.out"
  if err=$(timeout 120 "$cli" -d -o "$picture.out" "$picture" 2>&1 >/dev/null); then
    echo ok
  else
    local missing
    missing=$(grep -c " of 4 missing" <<<"$err" || true)
    if grep -q "no QR Code found" <<<"$err"; then missing=4; fi
    echo "$((4 - missing))/4"
  fi
}

sample_of() {  # version kind seed
  local v=$1 kind=$2 seed=$3 picture
  case $kind in phone*) picture=$work/v$v/$kind-$seed.jpg ;; *) picture=$work/v$v/$kind-$seed.png ;; esac
  make_picture "$v" "$seed" "$kind" "$picture"
  local result
  result=$(read_back "$picture")
  if [[ $result == ok ]] && ! cmp -s "$picture.out" "$work/v$v/data.bin"; then
    result=wrong
  fi
  echo "$v $kind $seed $result"
}

if [[ $mode == sample ]]; then
  # A version a phone reads straight on and at a tilt, and the densest at 300 dpi.
  status=0
  for v in 10 40; do make_sheet "$v" >/dev/null; done
  for case in "10 phone0 1" "10 phone15 2" "40 scan300 3"; do
    line=$(sample_of $case)
    echo "$line"
    [[ $line == *" ok" ]] || status=1
  done
  exit $status
fi

versions=(10 15 20 25 30 35 40)
kinds=(scan300 scan600 phone0 phone10 phone20 phone30)
seeds=(1 2 3 4 5)
declare -A module
for v in "${versions[@]}"; do module[$v]=$(make_sheet "$v"); done
export -f make_picture read_back sample_of member_capacity
export cli work convert
for v in "${versions[@]}"; do
  for kind in "${kinds[@]}"; do
    for seed in "${seeds[@]}"; do echo "$v $kind $seed"; done
  done
done | xargs -P "${VANTREL_DENSITY_JOBS:-4}" -L 1 bash -c 'sample_of "$@"' _ >"$work/results.txt"

header="| version | module |"
for kind in "${kinds[@]}"; do header+=" $kind |"; done
echo "$header"
echo "|---|---|$(printf -- '---|%.0s' "${kinds[@]}")"
for v in "${versions[@]}"; do
  row="| $v | ${module[$v]} mm |"
  for kind in "${kinds[@]}"; do
    read_ok=$(awk -v v="$v" -v k="$kind" '$1 == v && $2 == k && $4 == "ok"' "$work/results.txt" | wc -l)
    symbols=$(awk -v v="$v" -v k="$kind" '$1 == v && $2 == k {
      if ($4 == "ok") n += 4; else if ($4 ~ /\//) { split($4, p, "/"); n += p[1] } } END { print n + 0 }' \
      "$work/results.txt")
    row+=" $read_ok/${#seeds[@]} ($symbols/$((4 * ${#seeds[@]}))) |"
  done
  echo "$row"
done
