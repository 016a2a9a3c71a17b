#!/usr/bin/env bash
# Checks that programs the build, a test or a script calls are there, and names the Debian
# package of each one that is not (from scripts/packages.txt):
#
#   scripts/require.sh PROGRAM...   PROGRAM as packages.txt lists it: a name on PATH, a full
#                                   path, or python3:MODULE for a module of Debian's Python
#                                   (/usr/bin/python3, which the tests run)
#   scripts/require.sh --all        every program packages.txt lists
#
# Silent and status 0 when all are there; otherwise one line per missing program on
# standard error, and status 1.
set -euo pipefail
list="$(cd "$(dirname "$0")" && pwd)/packages.txt"

declare -A package_of=()
while read -r package programs; do
  for program in $programs; do
    package_of[$program]=$package
  done
done < <(sed -e 's/#.*//' "$list" | awk 'NF > 1')

if [ "${1:-}" = --all ]; then
  set -- "${!package_of[@]}"
fi
[ $# -gt 0 ] || { awk 'NR > 1 && /^#/ {print; next} NR > 1 {exit}' "$0" >&2; exit 2; }

present() {
  case $1 in
    python3:*) [ -x /usr/bin/python3 ] && /usr/bin/python3 -c "import ${1#python3:}" 2>/dev/null ;;
    *) command -v "$1" >/dev/null ;;
  esac
}

status=0
for program in "$@"; do
  present "$program" && continue
  package=${package_of[$program]:-}
  if [ -n "$package" ]; then
    echo "missing $program: install the Debian package $package (scripts/setup.sh installs every package the project needs)" >&2
  else
    echo "missing $program, which scripts/packages.txt does not list: add it there with its Debian package" >&2
  fi
  status=1
done
exit "$status"
