#!/usr/bin/env bash
# Sets up, builds quillbay-cli and runs it (a text scan of the home folder by default;
# arguments pass through). Build messages go to standard error so that standard output
# carries only the report.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
cmake --build build -j"$(nproc)" --target quillbay-cli >&2
exec build/bin/quillbay-cli "$@"
