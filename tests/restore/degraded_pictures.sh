#!/usr/bin/env bash
# Seeded degraded pictures of the tool's symbols, the way people photograph and scan them, and
# what restoring them gives. Every picture is made again identically from its seed (the bytes
# from Python's seeded generator, the degradations from ImageMagick's -seed).
#
#   degraded_pictures.sh CLI FOLDER [PASSES]
#
# CLI is vantrel-cli; FOLDER receives the pictures (made once, kept) and restore.tsv: one line
# per picture or scan set, "KIND<TAB>NAME<TAB>exit status<TAB>restored bytes right (1/0)".
# With PASSES (vantrel_search_passes), passes.tsv gets each pass's reading of every single
# picture alone (see bench/search_passes.cpp). The kinds:
#   rotation, perspective, blur, noise, jpeg, gamma, print (tone curves), inverted,
#   picture (an image in the modules), scan-set (three-page 300 dpi scans of a sheet of 12
#   version 40 symbols), photo (a 12-megapixel phone-like photo).
set -euo pipefail
cli=$(realpath "$1")
mkdir -p "$2"
cd "$2"
passes=${3:+$(realpath "$3")}
convert=/usr/bin/convert
python=/usr/bin/python3

bytes() {  # bytes COUNT SEED FILE
  "$python" -c "import random,sys; r=random.Random($2); sys.stdout.buffer.write(bytes(r.randrange(256) for _ in range($1)))" > "$3"
}

# A symbol of VERSION holding seeded bytes, as a PNG of MODULE pixels per module: NAME.png, NAME.bin.
symbol() {  # symbol NAME VERSION MODULE SEED
  local capacity=(0 17 32 53 78 106 134 154 192 230 271 321 367 425 458 520 586 644 718 792 858
    929 1003 1091 1171 1273 1367 1465 1528 1628 1732 1840 1952 2068 2188 2303 2431 2563 2699 2809 2953)
  [ -f "$1.png" ] && return
  bytes "${capacity[$2]}" "$4" "$1.bin"
  "$cli" -l L -v "$2" -s "$3" -t PNG -o "$1.png" "$1.bin" >/dev/null
}

# picture KIND NAME SOURCE IMAGEMAGICK-OPERATIONS...: makes NAME from SOURCE's symbol.
picture() {
  local kind=$1 name=$2 source=$3
  shift 3
  [ -f "$name" ] || "$convert" "$source.png" -bordercolor white -border 20 "$@" "$name"
  printf '%s\t%s\t%s\n' "$kind" "$name" "$source" >> pictures.tsv
}

: > pictures.tsv
seed=1
for version in 10 25 40; do
  for module in 3 6; do
    s=v${version}m${module}
    symbol "$s" "$version" "$module" $((seed++))
    for angle in 5 15 30 45; do
      picture rotation "$s-rot$angle.png" "$s" -background white -rotate "$angle"
    done
    picture perspective "$s-tilt-low.png" "$s" -virtual-pixel white -distort Perspective-Projection '1.0,0.05,0, 0.03,1.0,0, 0.0001,0.00005'
    picture perspective "$s-tilt-high.png" "$s" -virtual-pixel white -distort Perspective-Projection '1.0,0.15,0, 0.08,1.0,0, 0.0004,0.0002'
    for sigma in 0.8 1.5; do
      picture blur "$s-blur$sigma.png" "$s" -blur 0x$sigma
    done
    for amount in 0.5 1.5; do
      picture noise "$s-noise$amount.png" "$s" -seed $((seed++)) -attenuate "$amount" +noise Gaussian -colorspace Gray
    done
    for quality in 25 50; do
      picture jpeg "$s-q$quality.jpg" "$s" -quality "$quality"
    done
    picture gamma "$s-gamma0.4.png" "$s" -gamma 0.4
    picture gamma "$s-gamma2.5.png" "$s" -gamma 2.5
    picture print "$s-print-dark.png" "$s" -blur 0x0.6 -level 0%,100%,0.45 -sigmoidal-contrast 6x30%
    picture print "$s-print-washed.png" "$s" -blur 0x0.6 +level 35%,85%
    picture inverted "$s-inverted.png" "$s" -negate
    picture inverted "$s-inverted-tilt.png" "$s" -negate -background black -rotate 10
    picture picture "$s-picture.png" "$s" \( +clone -seed $((seed++)) +noise Random -blur 0x12 -auto-level -level 0%,160% \) -compose Multiply -composite
    picture picture "$s-gradient.png" "$s" \( +clone -sparse-color Barycentric '0,0 white %w,%h gray35' \) -compose Multiply -composite
  done
done

# A phone-like photo: the symbol tilted on a textured ground of 4000 x 3000, blurred, JPEG.
symbol v25m8 25 8 $((seed++))
if [ ! -f photo-v25.jpg ]; then
  "$convert" v25m8.png -bordercolor white -border 40 -alpha set -virtual-pixel transparent \
    -distort Perspective '0,0 30,50  1079,0 1040,10  0,1079 10,1050  1079,1079 1060,1070' tilted.png
  "$convert" -seed $((seed)) -size 4000x3000 xc:'#9a9080' -attenuate 0.6 +noise Gaussian tilted.png \
    -geometry +1500+950 -composite -blur 0x1.2 -modulate 100,80 -seed $((seed + 1)) -attenuate 0.3 \
    +noise Gaussian -quality 90 photo-v25.jpg
fi
seed=$((seed + 2))
printf 'photo\tphoto-v25.jpg\tv25m8\n' >> pictures.tsv

: > restore.tsv
while IFS=$'\t' read -r kind name source; do
  status=0
  "$cli" -d -o - "$name" > restored.bin 2>/dev/null || status=$?
  right=0
  cmp -s restored.bin "$source.bin" && right=1
  printf '%s\t%s\t%s\t%s\n' "$kind" "$name" "$status" "$right" >> restore.tsv
done < pictures.tsv

# Three-page 300 dpi scans of a printed sheet of 12 version 40 symbols (four per page, no
# recovery symbols): each page turned a little, blurred and noised like a flatbed scan, some
# with a print-like tone curve, some as JPEG; the set restores only when all 12 are read.
for set in 1 2 3 4 5 6 7 8; do
  name=scan$set
  if [ ! -f "$name-sheet-3.png" ]; then
    bytes 34000 $((100 + set)) "$name.bin"
    "$cli" --split --recovery 0 -l L -t PNG -o "$name-members.png" --sheet "$name-sheet.png" "$name.bin" >/dev/null
  fi
  pages=()
  for page in 1 2 3; do
    out=$name-page$page
    angle=$(( (set * 7 + page * 3) % 13 - 6 ))  # -6 .. 6 tenths of a degree
    case $((set % 4)) in
      0) tone=(-gamma 0.8) ext=png ;;
      1) tone=(-level 0%,100%,0.6) ext=png ;;
      2) tone=(+level 15%,90%) ext=jpg ;;
      3) tone=(-sigmoidal-contrast 4x40%) ext=jpg ;;
    esac
    if [ ! -f "$out.$ext" ]; then
      "$convert" "$name-sheet-$page.png" -background white -rotate "0.$((angle < 0 ? -angle : angle))" \
        -blur 0x0.7 "${tone[@]}" -seed $((1000 + set * 10 + page)) -attenuate 0.4 +noise Gaussian \
        -colorspace Gray -quality 85 -density 300 "$out.$ext"
    fi
    pages+=("$out.$ext")
  done
  status=0
  "$cli" -d -o - "${pages[@]}" > restored.bin 2>/dev/null || status=$?
  right=0
  cmp -s restored.bin "$name.bin" && right=1
  printf 'scan-set\t%s\t%s\t%s\n' "${pages[*]}" "$status" "$right" >> restore.tsv
done
rm -f restored.bin tilted.png

if [ -n "$passes" ]; then
  cut -f2 pictures.tsv | xargs "$passes" > passes.tsv
fi
awk -F'\t' '{ n[$1]++; ok[$1] += $4 } END { for (k in n) printf "%-12s %3d of %3d restored\n", k, ok[k], n[k] }' restore.tsv | sort
