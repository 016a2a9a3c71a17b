#!/usr/bin/env bash
# SIGINT and SIGTERM stop `run` while the PostgreSQL server hangs (every process of its
# cluster stopped with SIGSTOP): inside a statement, where the cancel request gets no answer
# either, and while connecting. The run ends with 130/143 within the stop's grace, leaving
# no report, no trace and no temporary file; a second signal ends it at once.
# shellcheck source=tests/postgres/common.sh
source "$(dirname "$0")/common.sh"

uri=$(start_cluster hung)
"$nrw" demo-db --db "$uri" --employees 40 --companies 1 --from 2025-01 --to 2025-12
postmaster=$(head -1 "$scratch/hung/data/postmaster.pid")
frozen=()
freeze() {
  mapfile -t frozen < <(echo "$postmaster"; pgrep -P "$postmaster")
  kill -STOP "${frozen[@]}"
}
thaw() {
  [ ${#frozen[@]} -eq 0 ] || kill -CONT "${frozen[@]}" 2>/dev/null || true
  frozen=()
}
trap 'thaw; cleanup' EXIT

# Sets status to the exit status of PID once it ends, or to "running" when it has not
# within SECONDS (it is killed then).
status_within() {
  local pid=$1 seconds=$2
  status=0
  for _ in $(seq 1 $((seconds * 20))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" || status=$?
      return
    fi
    sleep 0.05
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  status=running
}

# True when PID has a socket open.
has_socket() {
  local fd
  for fd in "/proc/$1/fd/"*; do
    [[ "$(readlink "$fd" 2>/dev/null)" == socket:* ]] && return 0
  done
  return 1
}

no_files_left() {
  local leftovers
  leftovers=$(find "$scratch" -maxdepth 1 -name 'report.txt' -o -maxdepth 1 -name 'trace.jsonl' \
              -o -maxdepth 1 -name '.report.txt*' -o -maxdepth 1 -name '.trace.jsonl*')
  [ -z "$leftovers" ] || fail "$1: files left: $leftovers"
}

# A run held inside its statements by a lock another session keeps, then the server frozen.
start_held_run() {
  lock_funclocal "$uri"
  "$nrw" run "${period[@]}" --db "$uri" -o "$scratch/report.txt" \
    --trace-sql "$scratch/trace.jsonl" 2>"$scratch/err.txt" &
  run=$!
  wait_for_nrw_lock_wait "$uri"
  freeze
}

end_held_run() {
  thaw
  kill "$locker" 2>/dev/null || true
  wait "$locker" 2>/dev/null || true
}

# Inside a statement: the signal handler only flips the stop token; the cancel request
# (which the frozen server never answers) goes from a thread of its own, and the run gives
# the server its grace, then leaves.
start_held_run
kill -INT "$run"
status_within "$run" 15
end_held_run
[ "$status" = 130 ] || fail "mid-statement: status $status, expected 130: $(cat "$scratch/err.txt")"
grep -q "^nrw: interrompido$" "$scratch/err.txt" || fail "mid-statement: $(cat "$scratch/err.txt")"
no_files_left mid-statement
echo "SIGINT while the server hangs mid-statement: status 130"

# A second signal ends the process at once, without the grace.
start_held_run
kill -TERM "$run"
kill -INT "$run"
started=$(date +%s%N)
status_within "$run" 15
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
end_held_run
# Either signal may be handled first: they come to whichever thread takes them.
[[ "$status" = 143 || "$status" = 130 ]] ||
  fail "second signal: status $status, expected 143 or 130: $(cat "$scratch/err.txt")"
[ "$elapsed_ms" -lt 2000 ] || fail "second signal: the run took $elapsed_ms ms to end"
no_files_left "second signal"
echo "SIGTERM then SIGINT while the server hangs: status $status after $elapsed_ms ms"

# While connecting: the frozen server takes the connection but never answers it.
freeze
"$nrw" run "${period[@]}" --db "$uri" -o "$scratch/report.txt" 2>"$scratch/err.txt" &
run=$!
connected=
for _ in $(seq 1 200); do
  if has_socket "$run"; then
    connected=1
    break
  fi
  sleep 0.05
done
[ -n "$connected" ] || fail "the run never connected"
kill -TERM "$run"
status_within "$run" 15
thaw
[ "$status" = 143 ] || fail "connecting: status $status, expected 143: $(cat "$scratch/err.txt")"
no_files_left connecting
echo "SIGTERM while connecting to the hung server: status 143"
