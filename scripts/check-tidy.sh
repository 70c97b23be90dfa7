#!/usr/bin/env bash
# Runs clang-tidy with the root's .clang-tidy (the naming rule of CONTRIBUTING.md and the checks
# that catch faults) over our C and C++ sources, as a build folder's compile_commands.json compiles
# them, and fails, naming the places, on any finding.
#   scripts/check-tidy.sh [-p BUILD_DIR] [--changed | FILE...]
# Without files it checks every source the build compiles (four minutes on two cores); with files,
# only those; with --changed, the sources changed since the branch left main (origin/main where
# there is no main), committed or not. BUILD_DIR defaults to build/ (any preset's folder will do: they export the commands).
# VANTREL_TIDY_JOBS sets how many run at once (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

build=build
if [ "${1:-}" = "-p" ]; then
  build=$2
  shift 2
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "no $build/compile_commands.json: configure first (cmake --preset default)" >&2
  exit 2
fi
command -v clang-tidy >/dev/null || { echo "clang-tidy is missing (scripts/install-deps.sh)" >&2; exit 2; }
jobs=${VANTREL_TIDY_JOBS:-$(nproc)}

# The sources to check: the files given, or every tracked source the build compiles.
files=()
if [ "${1:-}" = "--changed" ]; then
  base=$(git merge-base HEAD main 2>/dev/null || git merge-base HEAD origin/main)
  mapfile -t changed < <({ git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.c' '*.h'
    git ls-files --others --exclude-standard -- '*.cpp' '*.c' '*.h'; } | sort -u)
  [ ${#changed[@]} -eq 0 ] && exit 0
  # A changed header is checked through the sources that include it.
  headers=$(printf '%s\n' "${changed[@]}" | grep '\.h$' | sed 's|.*/||' | paste -sd '|' || true)
  set -- $(printf '%s\n' "${changed[@]}" | grep -vE '\.h$' || true)
  if [ -n "$headers" ]; then
    set -- "$@" $(git grep -lE "#include \"($headers)\"" -- '*.cpp' '*.c' || true)
  fi
  [ $# -eq 0 ] && exit 0
fi
if [ $# -gt 0 ]; then
  for file in "$@"; do
    case $file in *.cpp | *.c) [ -f "$file" ] && files+=("$file") ;; esac
  done
else
  mapfile -t compiled < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" |
    sed "s|^$root/||" | sort -u)
  mapfile -t tracked < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.c' | sort -u)
  mapfile -t files < <(comm -12 <(printf '%s\n' "${compiled[@]}") <(printf '%s\n' "${tracked[@]}"))
fi
[ ${#files[@]} -eq 0 ] && exit 0

# clang-tidy picks its configuration by folder; the dialog's files share app/ with the command, so
# they are checked with app/dialog.clang-tidy, and their headers only then.
dialog='app/(main_dialog|about_dialog|encoder_app)'
command=$(git ls-files --cached --others --exclude-standard -- 'app/*.h' | grep -vE "^${dialog}\.h$" | sed 's|^app/||; s|\.h$||' | paste -sd '|')
ours="$root/((encoder|output|platform|archiver|restore|cli|tests|bench|app/resources)/|app/($command)\.h$)"
plain=()
framework=()
for file in "${files[@]}"; do
  if [[ $file =~ ^${dialog}\.cpp$ ]]; then framework+=("$file"); else plain+=("$file"); fi
done

report=$(mktemp)
trap 'rm -f "$report"' EXIT
run() {  # run HEADER_FILTER [OPTION...] -- FILE...
  local filter=$1
  shift
  local options=()
  while [ "$1" != -- ]; do
    options+=("$1")
    shift
  done
  shift
  [ $# -eq 0 ] && return 0
  printf '%s\0' "$@" | xargs -0 -n 4 -P "$jobs" clang-tidy -p "$build" --quiet \
    --header-filter="$filter" "${options[@]}" >>"$report" 2>/dev/null || true
}
run "$ours" -- "${plain[@]}"
run "$root/$dialog\.h" --config-file=app/dialog.clang-tidy -- "${framework[@]}"

# A header included by many sources reports once.
findings=$(grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' "$report" | sort -u || true)
if [ -n "$findings" ]; then
  printf '%s\n' "$findings" | sed "s|^$root/||" >&2
  echo "clang-tidy: $(printf '%s\n' "$findings" | wc -l) findings (scripts/check-tidy.sh FILE... to check again)" >&2
  exit 1
fi
echo "clang-tidy: ${#files[@]} sources clean"
