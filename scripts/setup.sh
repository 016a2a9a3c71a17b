#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test, benchmark and package
# (help2man writes the manual page, dpkg-dev reads the package's library dependencies; the
# tests read workbooks back with libzip and libxml2, PDFs with poppler).
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libsqlite3-dev sqlite3
  libicu-dev
  libfmt-dev libcli11-dev nlohmann-json3-dev
  libabsl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-format time python3 bc
  libpq-dev postgresql
  libcairo2-dev libpango1.0-dev fonts-dejavu-core
  libxlsxwriter-dev libcpp-httplib-dev libssl-dev libsodium-dev openssl
  gettext libc-l10n libboost-locale-dev help2man
  clang libclang-rt-14-dev libfuzzer-14-dev
  poppler-utils chromium chromium-driver python3-selenium
  libreoffice-calc-nogui python3-openpyxl
  libzip-dev libxml2-dev libpoppler-cpp-dev
  dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
