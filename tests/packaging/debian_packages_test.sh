#!/usr/bin/env bash
# The Debian packages as a user gets them:
#   debian_packages_test.sh SOURCE_DIR BUILD_DIR VERSION
# builds vantrel-cli and vantrel with cpack, checks what they hold and need
# (no GUI library for vantrel-cli, no maintainer scripts, lintian clean),
# installs them into a throwaway root with dpkg, runs the tool from there,
# and removes them again.
set -euo pipefail
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND exited with $?" >&2' ERR
source_dir=$1
build_dir=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
cli_deb=$work/out/vantrel-cli_${version}_amd64.deb
dialog_deb=$work/out/vantrel_${version}_amd64.deb
[ -f "$cli_deb" ] || fail "no $cli_deb: $(ls "$work/out")"
with_dialog=0
[ -f "$dialog_deb" ] && with_dialog=1

# What each package needs. No GUI toolkit (GTK, its GDK and ATK, wxWidgets)
# may come with the command-line tool. GdkPixbuf, the restore module's image
# reader, is not GTK; cairo, the sheet module's, brings the X client libraries
# it was built with, but no toolkit.
gui_libraries='libgtk|libwx|libgdk-3|libgdk-x11|libatk|libgail'
cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
grep -qE "$gui_libraries" <<<"$cli_depends" && fail "vantrel-cli depends on a GUI library: $cli_depends"
for library in libpng16-16 zlib1g libisal2; do
  grep -q "$library" <<<"$cli_depends" || fail "vantrel-cli does not name $library: $cli_depends"
done
[ -n "$(dpkg-deb -f "$cli_deb" Maintainer)" ] || fail "no maintainer"
if apt-cache show libc6 >/dev/null 2>&1; then
  # The packages the dependencies pull in, as apt would install them.
  names=$(sed -E 's/ *\([^)]*\)//g; s/,/ /g; s/\|/ /g' <<<"$cli_depends")
  # shellcheck disable=SC2086
  # (apt may be busy elsewhere on the machine: an unreadable cache only skips this.)
  closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances $names 2>/dev/null || true)
  gui=$(grep -E "^($gui_libraries)" <<<"$closure" || true)
  [ -z "$gui" ] || fail "vantrel-cli's dependencies pull in: $gui"
fi
if [ $with_dialog = 1 ]; then
  grep -q "vantrel-cli (= $version)" <<<"$(dpkg-deb -f "$dialog_deb" Depends)" ||
    fail "vantrel does not depend on this vantrel-cli"
fi

# No maintainer scripts: nothing to run at install (no ldconfig: the modules
# are private and found by path).
for deb in "$cli_deb" $([ $with_dialog = 1 ] && echo "$dialog_deb"); do
  control=$(dpkg-deb --ctrl-tarfile "$deb" | tar t | sed 's|^\./||' | grep -v '^$' | sort | xargs)
  [ "$control" = "control md5sums" ] || fail "$(basename "$deb") holds: $control"
done

# Where the files go.
contents=$(dpkg-deb -c "$cli_deb" | awk '{ print $6 }')
for path in ./usr/bin/vantrel-cli ./usr/share/man/man1/vantrel-cli.1.gz \
  ./usr/share/doc/vantrel-cli/copyright ./usr/share/doc/vantrel-cli/changelog.Debian.gz \
  ./usr/share/doc/vantrel-cli/README.md.gz ./usr/share/bash-completion/completions/vantrel-cli \
  ./usr/lib/x86_64-linux-gnu/vantrel/unlha32.so ./usr/lib/x86_64-linux-gnu/vantrel/vantrel_restore.so \
  ./usr/lib/x86_64-linux-gnu/vantrel/vantrel_png_jpeg.so \
  ./usr/lib/x86_64-linux-gnu/vantrel/vantrel_sheet.so; do
  grep -qxF "$path" <<<"$contents" || fail "vantrel-cli lacks $path"
done
# The Japanese manual pages and the message catalog, where man and gettext
# look for them, once the tree has them.
for page in "$source_dir"/man/ja/*.1.in; do
  [ -e "$page" ] || continue
  name=$(basename "$page" .in)
  [ "$name" = vantrel.1 ] && continue
  grep -qxF "./usr/share/man/ja/man1/$name.gz" <<<"$contents" || fail "vantrel-cli lacks ja/$name"
done
if [ -f "$source_dir/po/ja.po" ]; then
  grep -qxF ./usr/share/locale/ja/LC_MESSAGES/vantrel-cli.mo <<<"$contents" ||
    fail "vantrel-cli lacks the Japanese catalog"
fi
grep -E '\.(1|[0-9])$' <<<"$contents" | grep -q man && fail "an uncompressed manual page"

# Lintian: no error and no warning; of its informational and pedantic notes
# only this one, which is known to be wrong here: every file is compiled with
# -D_FORTIFY_SOURCE=2, but a module in which no call has a size the compiler
# knows has no checked call to show for it (vantrel_restore.so).
explained='hardening-no-fortify-functions'
lint=$(lintian -I --pedantic --tag-display-limit 0 "$cli_deb" \
  $([ $with_dialog = 1 ] && echo "$dialog_deb") 2>&1 | grep -v 'running with root privileges' || true)
unexplained=$(grep -vE "^[IP]: [a-z-]+: ($explained) " <<<"$lint" | grep -v '^$' || true)
[ -z "$unexplained" ] || fail "lintian: $unexplained"

# Installed into a throwaway root. The libraries come from this system (the
# root holds only these packages), so dpkg is told not to look for them.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg_root=(dpkg --root="$root" --force-depends --force-not-root --log=/dev/null)
"${dpkg_root[@]}" -i "$cli_deb" $([ $with_dialog = 1 ] && echo "$dialog_deb") >"$work/dpkg.log" 2>&1 ||
  fail "dpkg -i: $(cat "$work/dpkg.log")"
cli=$root/usr/bin/vantrel-cli

# The program as installed: stripped with its build id, hardened, and
# mapping at start only the C library (libpng is loaded when a PNG is written).
# (Outputs are read whole before they are searched: with pipefail, a writer cut
# off by grep -q or head would fail the pipe.)
sections=$(readelf -S "$cli")
notes=$(readelf -n "$cli")
grep -q '\.symtab' <<<"$sections" && fail "vantrel-cli is not stripped"
grep -q 'Build ID' <<<"$notes" || fail "vantrel-cli has no build id"
dynamic=$(readelf -d "$cli")
grep -q 'BIND_NOW' <<<"$dynamic" || fail "vantrel-cli is not bound at start"
grep -q 'PIE' <<<"$dynamic" || fail "vantrel-cli is not position-independent"
needed=$(grep NEEDED <<<"$dynamic" | sed -E 's/.*\[(.*)\]/\1/' | sort | xargs)
[ "$needed" = "ld-linux-x86-64.so.2 libc.so.6" ] ||
  fail "vantrel-cli maps at start: $needed (a libpng or zlib call not yet deferred in platform/?)"
for binary in "$cli" "$root"/usr/lib/x86_64-linux-gnu/vantrel/*.so; do
  gui=$(ldd "$binary" | grep -E "$gui_libraries" || true)
  [ -z "$gui" ] || fail "$(basename "$binary") loads: $gui"
done

# It runs from there: every output type, packing, a sheet, a restore.
mkdir "$work/data"
cd "$work/data"
head -c 1200 /dev/urandom >notes.bin
cp notes.bin original.bin
"$cli" notes.bin >/dev/null || fail "a BMP exited with $?"
"$cli" notes.bin -t PNG --verify >/dev/null || fail "a PNG exited with $?"
"$cli" notes.bin --lha -o packed.svg >/dev/null || fail "--lha exited with $?"
head -c 6000 /dev/urandom >big.bin
"$cli" big.bin --split --sheet sheet.pdf -o big >/dev/null 2>&1 || fail "--split --sheet exited with $?"
rm notes.bin
"$cli" -d notes.bin_QRCODE.png >/dev/null || fail "the restore exited with $?"
cmp -s notes.bin original.bin || fail "the restored file differs"
# libpng is loaded only for a PNG: without it (hidden in a mount namespace of
# the test's own, where root may make one) a PNG is refused with the reason
# and nothing written, and a BMP is written as ever.
libpng=$(readlink -f /usr/lib/x86_64-linux-gnu/libpng16.so.16)
if unshare --mount true 2>/dev/null; then
  # shellcheck disable=SC2016
  without=$(unshare --mount sh -c 'mount --bind /dev/null "$1" || exit 99
    "$2" original.bin -o nolib.png 2>&1; echo "png $?"
    "$2" original.bin -o nolib.bmp >/dev/null 2>&1; echo "bmp $?"' _ "$libpng" "$cli")
  grep -q 'nolib.png: Can not access a needed shared library' <<<"$without" &&
    grep -q '^png 3$' <<<"$without" && grep -q '^bmp 0$' <<<"$without" ||
    fail "without libpng: $without"
  [ ! -e nolib.png ] || fail "a PNG was written without libpng"
fi
# The installed catalog is found: Japanese when the user asks for it, English
# otherwise (C.UTF-8 with LANGUAGE needs no generated locale).
if [ -f "$source_dir/po/ja.po" ]; then
  english=$(LC_ALL=C.UTF-8 LANGUAGE= "$cli" --help)
  english=${english%%$'\n'*}
  japanese=$(LC_ALL=C.UTF-8 LANGUAGE=ja "$cli" --help)
  japanese=${japanese%%$'\n'*}
  [ "$english" != "$japanese" ] && grep -q '使い方' <<<"$japanese" ||
    fail "the installed catalog is not found: $japanese"
fi
page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$root/usr/share/man/man1/vantrel-cli.1.gz" 2>&1)
grep -q '^NAME' <<<"$page" || fail "the installed manual page does not render: $page"

if [ $with_dialog = 1 ]; then
  usage=$(env -u DISPLAY "$root/usr/bin/vantrel" --help) || fail "vantrel --help exited with $?"
  grep -q -- '--restore' <<<"$usage" || fail "vantrel --help: $usage"
  for entry in vantrel vantrel-restore; do
    desktop-file-validate "$root/usr/share/applications/$entry.desktop" ||
      fail "$entry.desktop does not validate"
  done
fi

# Removed, nothing of theirs is left.
"${dpkg_root[@]}" -r vantrel vantrel-cli >"$work/dpkg.log" 2>&1 || fail "dpkg -r: $(cat "$work/dpkg.log")"
left=$(find "$root" -path "$root/var" -prune -o \( -type f -o -type l \) -print)
[ -z "$left" ] || fail "left after removal: $left"
echo "ok"
