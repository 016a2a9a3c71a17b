#!/usr/bin/env bash
# Runs a command with a private PostgreSQL cluster of its own:
#
#   scripts/with-postgres.sh CMD [ARGS...]
#
# starts a cluster in a temporary folder (scripts/pg-cluster.sh), runs CMD with its
# connection URI in NRW_TEST_PG, then stops the cluster and removes the folder, whatever
# CMD's outcome. The status is CMD's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -gt 0 ] || { sed -n '2,8p' "$0" >&2; exit 2; }

folder=$(mktemp -d "${TMPDIR:-/tmp}/nrw-pg.XXXXXX")
chmod 755 "$folder"
# shellcheck disable=SC2317  # run by the trap below
cleanup() {
  "$here/pg-cluster.sh" stop "$folder/cluster" fast || true
  rm -rf "$folder"
}
trap cleanup EXIT
NRW_TEST_PG=$("$here/pg-cluster.sh" start "$folder/cluster")
export NRW_TEST_PG
# Tests that start clusters of their own put them here, so they go with this one.
export NRW_TEST_PG_SCRATCH=$folder
status=0
"$@" || status=$?
exit $status
