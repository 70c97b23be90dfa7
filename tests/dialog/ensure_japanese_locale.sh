#!/bin/sh
# Makes sure the ja_JP.UTF-8 locale the Japanese dialog tests run under exists:
# a fresh machine has the locale data (package locales) but generates only
# the locales listed in /etc/locale.gen. Adds it there and generates it, as
# root, when it is missing.
set -eu

has_locale() {
  locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\{0,1\}8'
}

has_locale && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "ja_JP.UTF-8 is not generated; as root: add 'ja_JP.UTF-8 UTF-8' to /etc/locale.gen and run locale-gen" >&2
  exit 1
fi
# Test runs may start this side by side; one generates, the others wait.
exec 9>/run/lock/vantrel-japanese-locale.lock
flock 9
has_locale && exit 0
grep -q '^ja_JP\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null || echo 'ja_JP.UTF-8 UTF-8' >>/etc/locale.gen
locale-gen --keep-existing >/dev/null
has_locale
