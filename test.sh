#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. The plain pass builds the
# binaries, the application and its tests; the core and CLI tests are built and run once,
# under AddressSanitizer and UndefinedBehaviorSanitizer (the tool server parses untrusted
# input), rather than once plain and again sanitized.
set -euo pipefail
cd "$(dirname "$0")"

SECONDS=0
./scripts/install-deps.sh
echo "test.sh: install took ${SECONDS}s"
# Includes run one way between the layers of the code and every Q_INVOKABLE has a caller in
# QML; both fail fast, before any build.
./scripts/check-layers.py
./scripts/check-invokables.py
# Every QML text item draws outside text as plain text, not as markup.
./scripts/check-plain-text.py

jobs=$(nproc 2>/dev/null || echo 2)

SECONDS=0
# Line tables (-g1) are all a stack profile or a crash trace needs, at a fraction of the
# compile time of full debug information (run.sh builds the same way).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DQUILLBAY_CORE_TESTS=OFF -DQUILLBAY_TEST_SHARDS=4 >/dev/null
cmake --build build -j "$jobs"
echo "test.sh: plain build took ${SECONDS}s"
SECONDS=0
# Every QML file of the application's module, checked against the module's C++ types: an
# unknown property or type fails the run.
cmake --build build --target all_qmllint
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300
echo "test.sh: QML lint and tests took ${SECONDS}s"
# The application photographed headless: at its usual and at its smallest size, with demo
# data, and (two runs side by side, as they mostly wait) at twice the scale on a small screen
# (1600 x 1000 pixels: every window and sheet must fit it) and with the accessibility
# switches on.
SECONDS=0
./scripts/app-shots.sh build/shots
./scripts/app-shots.sh build/shots-min --min-size
./scripts/app-shots.sh build/shots-demo --demo
./tests/app/demo_activity_check.sh build/shots-demo
./scripts/app-shots.sh build/shots-x2 --scale 2 --screen 1600x1000 --demo >build/shots-x2.log 2>&1 &
x2=$!
./scripts/app-shots.sh build/shots-a11y --accessibility >build/shots-a11y.log 2>&1 &
a11y=$!
wait $x2 || { cat build/shots-x2.log >&2; exit 1; }
wait $a11y || { cat build/shots-a11y.log >&2; exit 1; }
echo "test.sh: application pictures in build/shots, build/shots-min, build/shots-demo," \
  "build/shots-x2 and build/shots-a11y (${SECONDS}s)"
# What every picture shows, what the CLI prints, the tool server's tool descriptions and every
# text the sources can show (sheets, popovers, alerts, errors) name Linux things: no macOS word.
./scripts/check-linux-words.py --cli build/bin/quillbay-cli --sources . build/shots \
  build/shots-min build/shots-demo build/shots-x2 build/shots-a11y

# The core and CLI tests under the sanitizers, so only they are built (the Qt application is
# left out of that pass); the CLI tests drive the sanitized quillbay-cli. Line tables (-g1)
# are all a sanitizer report needs, and compile faster than full debug info.
SECONDS=0
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DQUILLBAY_SANITIZE=ON -DQUILLBAY_BENCH=OFF -DQUILLBAY_APP=OFF -DQUILLBAY_TEST_SHARDS=4 >/dev/null
cmake --build build-asan -j "$jobs" --target quillbay-tests-core quillbay-tests-cli
echo "test.sh: sanitizer build took ${SECONDS}s"
SECONDS=0
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600 -L 'core|cli'
echo "test.sh: sanitizer tests took ${SECONDS}s"
