#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test, lint, fuzz, benchmark and
# package: the first word of each line of scripts/packages.txt, which also says what each
# is for. Safe to run again: packages already installed are left as they are.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

mapfile -t packages < <(sed -e 's/#.*//' "$here/packages.txt" | awk 'NF {print $1}')

# The packages among the arguments that apt has no version of.
no_candidate() {
  for p in "$@"; do
    apt-cache policy "$p" 2>/dev/null | grep -q 'Candidate: [^(]' || echo "$p"
  done
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  # Debian 12 ships some packages (clang-tidy-22) only in its security suite, which a
  # system set up by debootstrap lacks: add it when a package has no candidate without it.
  if [ -n "$(no_candidate "${missing[@]}")" ] && grep -q '^VERSION_CODENAME=bookworm' /etc/os-release &&
     ! grep -rqs 'bookworm-security' /etc/apt/sources.list /etc/apt/sources.list.d; then
    echo "deb http://deb.debian.org/debian-security bookworm-security main" |
      "${sudo[@]}" tee /etc/apt/sources.list.d/debian-security.list >/dev/null
    "${sudo[@]}" apt-get update -qq
  fi
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
"$here/require.sh" --all
