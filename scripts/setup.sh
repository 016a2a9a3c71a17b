#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test, lint, fuzz, benchmark and
# package: the first word of each line of scripts/packages.txt, which also says what each
# is for. Safe to run again: packages already installed are left as they are.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

mapfile -t packages < <(sed -e 's/#.*//' "$here/packages.txt" | awk 'NF {print $1}')

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
"$here/require.sh" --all
