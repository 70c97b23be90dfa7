#!/bin/sh
# Makes sure the locales the command-line tool's tests run under exist
# (ja_JP.UTF-8 for the Japanese texts most tests check, en_US.UTF-8 beside C
# for the English ones): a fresh machine has the locale data (package
# locales) but generates only those listed in /etc/locale.gen. Adds the
# missing ones there and generates them, as root.
set -eu

has_locale() {
  name=$(printf '%s' "$1" | sed 's/\.UTF-8$//')
  locale -a 2>/dev/null | grep -qix "$name\\.utf-\\{0,1\\}8"
}

missing=""
for wanted in "$@"; do
  has_locale "$wanted" || missing="$missing $wanted"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "not generated:$missing; as root: add them to /etc/locale.gen ('ja_JP.UTF-8 UTF-8') and run locale-gen" >&2
  exit 1
fi
# Test runs may start this side by side (the dialog's tests too); one
# generates, the others wait.
exec 9>/run/lock/vantrel-japanese-locale.lock
flock 9
for wanted in $missing; do
  has_locale "$wanted" && continue
  grep -q "^$wanted UTF-8" /etc/locale.gen 2>/dev/null || echo "$wanted UTF-8" >>/etc/locale.gen
done
locale-gen --keep-existing >/dev/null
for wanted in "$@"; do
  has_locale "$wanted"
done
