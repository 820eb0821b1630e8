#!/usr/bin/env bash
# Builds the Debian package of the build folder $1, unpacks it into a scratch root and runs the
# installed tarvolin-admin from there: its help, and a demo made from the lists it installed.
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d /tmp/tarvolin-package.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "test_package: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
debs=("$scratch"/out/tarvolin_*.deb)
[ -f "${debs[0]}" ] || fail "no tarvolin_*.deb in $scratch/out"
deb=${debs[0]}

info=$(dpkg-deb --field "$deb" Package Depends)
echo "$info"
grep -q '^Package: tarvolin$' <<<"$info" || fail "the package is not named tarvolin"
for dependency in libqt6widgets6 libqt6sql6-sqlite libqt6sql6-psql libsqlite3-0 libpq5 postgresql-client; do
  grep -q "$dependency" <<<"$info" || fail "the package does not depend on $dependency"
done

root=$scratch/root
dpkg-deb -x "$deb" "$root"
for file in usr/bin/tarvolin usr/bin/tarvolin-admin usr/share/tarvolin/bancos.csv usr/share/tarvolin/cidades.csv \
            usr/share/applications/tarvolin.desktop usr/share/icons/hicolor/scalable/apps/tarvolin.svg \
            usr/share/man/man1/tarvolin.1.gz usr/share/man/man1/tarvolin-admin.1.gz; do
  [ -f "$root/$file" ] || fail "the package has no /$file"
done
grep -q '^Exec=tarvolin$' "$root/usr/share/applications/tarvolin.desktop" || fail "the desktop entry does not start tarvolin"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/tarvolin.desktop"
fi
for page in tarvolin tarvolin-admin; do
  gzip -dc "$root/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH $(tr a-z A-Z <<<"$page") 1" ||
    fail "the manual page of $page is not a manual page"
done

admin=$root/usr/bin/tarvolin-admin
# Read whole before it is searched: grep -q stops reading at its match, and the tool's later
# writes would then end it with SIGPIPE, which pipefail takes for a failure.
help=$("$admin" help) || fail "the installed tarvolin-admin help failed"
grep -q '^Usage: tarvolin-admin COMMAND' <<<"$help" || fail "the installed tarvolin-admin shows no help"

# The installed bank list cut to its first five banks: a demo that shows five banks read the lists
# of its own install, not the ones built into it nor those of the source tree.
lists=$root/usr/share/tarvolin
head -n 6 "$lists/bancos.csv" >"$scratch/bancos.csv"
mv "$scratch/bancos.csv" "$lists/bancos.csv"
cities=$(($(grep -c . "$lists/cidades.csv") - 1))
out=$(cd "$scratch" && env -u TARVOLIN_DATA_DIR "$admin" demo "$scratch/demo" --no-passwords)
echo "$out"
grep -q " 5 banks, $cities cities," <<<"$out" || fail "the demo did not use the installed lists"
[ -f "$scratch/demo/dblocal.db" ] && [ -f "$scratch/demo/dados/banco.db" ] || fail "the demo made no databases"
echo "test_package: $deb installs and runs"
