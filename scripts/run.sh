#!/usr/bin/env bash
# The run command: installs what is missing, builds, makes the demo working directory ./demo
# (local mode, an embedded SQLite database) and starts the program on it.
#   bash scripts/run.sh [--no-passwords]   (the option is passed to the demo when it is made)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVOLIN_TESTS=OFF -DTARVOLIN_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)"

demo=$root/demo
if [ ! -f "$demo/dblocal.db" ]; then
  ./build/tools/tarvolin-admin demo "$demo" "$@"
fi

cd "$demo"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: starting the program under Xvfb on :99"
  Xvfb :99 -screen 0 1280x1024x24 >/dev/null 2>&1 &
  export DISPLAY=:99
  sleep 1
fi
exec "$root/build/program/tarvolin"
