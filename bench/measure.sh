# shellcheck shell=bash
# Helpers the benchmark scripts source: the median of numbers read one a line, and the wall
# seconds and peak RSS (KiB) of a command, from GNU time. A command that fails is named on
# standard error with what it printed there, and fails the measure.

median() { sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

measure() {
  local log errors status=0
  log=$(mktemp)
  errors=$(mktemp)
  /usr/bin/time -f '%e %M' -o "$log" "$@" >/dev/null 2>"$errors" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAILED (status $status): $*" >&2
    tail -20 "$errors" >&2
    cat "$log" >&2
  else
    cat "$log"
  fi
  rm -f "$log" "$errors"
  return "$status"
}
