#!/usr/bin/env bash
# Extracts the program's messages (Tr and TrFormat calls in host/, app/ and payroll/) into
# po/nrw.pot and merges them into every catalogue po/LANG.po; new messages then wait there for
# their translation. The English catalogue is the messages themselves.
set -euo pipefail
shopt -s nullglob
cd "$(dirname "$0")/.."
scripts/require.sh git xgettext msgmerge msginit

git ls-files 'host/*.cpp' 'host/*.h' 'app/*.cpp' 'app/*.h' 'payroll/*.cpp' 'payroll/*.h' |
  xgettext --files-from=- --language=C++ --from-code=UTF-8 --keyword=Tr --keyword=TrFormat \
    --package-name=nrw --no-wrap --sort-by-file --add-comments=TRANSLATORS: -o po/nrw.pot
for po in po/*.po; do
  msgmerge --quiet --update --backup=none --no-wrap "$po" po/nrw.pot
done
msginit --no-translator --no-wrap --locale=en --input=po/nrw.pot --output-file=po/en.po 2>/dev/null
sed -i "s/charset=ASCII/charset=UTF-8/" po/en.po
