#!/usr/bin/env bash
# The Debian package of a build tree, as a fresh machine would get it: made by cpack,
# unpacked by dpkg into a temporary root, and run from there with nothing of the build tree
# in reach: its version, its manual page, its library dependencies, a demo database and a
# report printed from it.
#   DebianPackage_test.sh BUILD_DIR CPACK VERSION
set -euo pipefail
build=$1 cpack=$2 version=$3

root=$(mktemp -d "${TMPDIR:-/tmp}/nrw-package-XXXXXX")
trap 'rm -rf "$root"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

(cd "$build" && "$cpack" -G DEB -B "$root/out" >"$root/cpack.log" 2>&1) ||
  { cat "$root/cpack.log" >&2; fail "cpack"; }
debs=("$root"/out/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  fail "one .deb expected, found: ${debs[*]}"
fi
deb=${debs[0]}

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsqlite3 libicu libfmt libstdc++6; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done

dpkg -x "$deb" "$root/fs"
nrw=$root/fs/usr/bin/nrw
for file in usr/bin/nrw usr/lib/nrw/libnrwhost.so usr/lib/nrw/kvrIndicadores.so \
            usr/share/nrw/reports/kvrIndicadores.json; do
  [ -f "$root/fs/$file" ] || fail "missing $file"
done
man=$(find "$root/fs/usr/share/man/man1" -name 'nrw.1*' | head -1)
[ -n "$man" ] || fail "missing the manual page"
zcat -f "$man" | grep -q '^\.SH ENVIRONMENT' || fail "manual page without its ENVIRONMENT section"

# The installed binaries find each other through their relative rpaths only.
for binary in "$nrw" "$root/fs/usr/lib/nrw/kvrIndicadores.so"; do
  runpath=$(readelf -d "$binary" | grep -E 'RPATH|RUNPATH' || true)
  grep -q "$build" <<<"$runpath" && fail "$binary keeps the build tree in its rpath: $runpath"
  # shellcheck disable=SC2016  # a literal $ORIGIN
  grep -q '\$ORIGIN' <<<"$runpath" || fail "$binary has no \$ORIGIN rpath: $runpath"
done
host_library=$(ldd "$nrw" | awk '/libnrwhost/ {print $3}')
if [ -z "$host_library" ] ||
   [ "$(realpath "$host_library")" != "$(realpath "$root/fs/usr/lib/nrw/libnrwhost.so")" ]; then
  fail "libnrwhost not found in the package: ${host_library:-none}"
fi

export -n NRW_PLUGIN_PATH NRW_REPORT_PATH 2>/dev/null || true
unset NRW_PLUGIN_PATH NRW_REPORT_PATH
cd "$root"
[ "$("$nrw" --version)" = "nrw $version" ] || fail "nrw --version: $("$nrw" --version)"
"$nrw" demo-db -o demo.db --employees 40 --companies 2 --from 2025-01 --to 2025-03
"$nrw" run --db demo.db --today 2025-04-10 -p pQuebra=1 \
  -p pDataInicial=01/01/2025 -p pDataFinal=31/03/2025 -o report.txt
grep -q "Indicadores Econômicos e Sociais" report.txt || fail "report without its title"
grep -q "Sexo - Masculino" report.txt || fail "report without its indicator rows"
echo "package $(basename "$deb") installs and runs"
