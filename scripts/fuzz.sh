#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 180), one after the
# other (fuzz/README.md says what each one checks).
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
# Each target keeps what it finds in build-fuzz/corpus-TARGET, so a later run goes on from there;
# the filters the engines' comparison starts from are fuzz/corpus/filters, which the tests replay.
# The comparison of the engines runs against a throwaway PostgreSQL server that this script starts,
# as scripts/test.sh does. The settings target runs without a network (unshare -n), since settings
# make the program connect where they say. A fault stops its target and leaves the input that shows
# it in build-fuzz/TARGET-crash-*; the script goes on with the next target and fails at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-180}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_money fuzz_filter fuzz_filter_backends fuzz_documentos fuzz_cmc7 fuzz_csv
                                     fuzz_documento_cliente fuzz_settings)

bash scripts/install-deps.sh
build=$root/build-fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DTARVOLIN_FUZZ=ON -DTARVOLIN_SANITIZE=ON \
  -DTARVOLIN_TESTS=OFF -DTARVOLIN_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" tarvolin-admin

pgdir=""
cleanup() {
  if [ -n "$pgdir" ]; then
    bash scripts/pg.sh stop "$pgdir/cluster" || true
    rm -rf "$pgdir"
  fi
}
trap cleanup EXIT

# Inputs to start from, where the target's own corpus is still empty.
seed() {
  local target=$1 corpus=$2
  [ -z "$(ls -A "$corpus")" ] || return 0
  case $target in
  fuzz_csv)
    head -c 2000 data/bancos.csv >"$corpus/bancos"
    head -c 2000 data/cidades.csv >"$corpus/cidades"
    ;;
  fuzz_documento_cliente)
    printf 'Cliente antigo\r\npaga em dia\r\n' >"$corpus/ansi"
    printf '\xef\xbb\xbfS\xc3\xa3o Jo\xc3\xa3o\r\n' >"$corpus/utf8"
    printf '\xff\xfeS\x00\xe3\x00o\x00\r\x00\n\x00' >"$corpus/utf16"
    ;;
  fuzz_settings)
    # Settings files as the admin tool writes them: local data inside the working directory,
    # elsewhere, and a server.
    local work
    work=$(mktemp -d)
    "$build/tools/tarvolin-admin" settings "$work/local" --local "$work/local/dados" >/dev/null
    "$build/tools/tarvolin-admin" settings "$work/elsewhere" --local /var/empty/dados >/dev/null
    TARVOLIN_DB_PASSWORD=segredo "$build/tools/tarvolin-admin" settings "$work/server" --server 127.0.0.1 \
      --port 5432 --user tarvolin --database banco >/dev/null
    for kind in local elsewhere server; do cp "$work/$kind/dblocal.db" "$corpus/$kind"; done
    rm -rf "$work"
    ;;
  esac
}

failed=()
for target in "${targets[@]}"; do
  corpus=$build/corpus-$target
  mkdir -p "$corpus"
  seed "$target" "$corpus"
  corpora=("$corpus")
  runner=()
  options=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$build/$target-")
  case $target in
  fuzz_filter_backends)
    if [ -z "$pgdir" ]; then
      pgdir=$(mktemp -d /tmp/tarvolin-pg.XXXXXX)
      chmod 755 "$pgdir"
      eval "$(bash scripts/pg.sh start "$pgdir/cluster")"
      export TARVOLIN_PGHOST TARVOLIN_PGPORT TARVOLIN_PGUSER TARVOLIN_PGPASSWORD
    fi
    corpora+=("$root/fuzz/corpus/filters")
    options+=(-max_len=512 -timeout=60)
    ;;
  fuzz_settings)
    if unshare -n true 2>/dev/null; then
      runner=(unshare -n)
    elif unshare -rn true 2>/dev/null; then
      runner=(unshare -rn)
    else
      echo "== $target skipped: it needs a process without a network (unshare -n)" >&2
      failed+=("$target")
      continue
    fi
    options+=(-timeout=60)
    ;;
  esac
  echo "== $target for ${seconds}s"
  status=0
  QT_LOGGING_RULES="default.warning=false" ASAN_OPTIONS=detect_leaks=1 \
    "${runner[@]}" "$build/fuzz/$target" "${options[@]}" "${corpora[@]}" >"$build/$target.log" 2>&1 || status=$?
  grep -E '^(stat::|fuzz_filter_backends:)|DONE|SUMMARY|disagree|accepted|vanished|was read|wrote' \
    "$build/$target.log" | tail -n 12 || true
  if [ $status -ne 0 ]; then
    echo "== $target found a fault (exit $status); see $build/$target.log" >&2
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Faults or skipped targets: ${failed[*]}" >&2
  exit 1
fi
