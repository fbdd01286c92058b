#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole test suite twice: once as built, once under
# AddressSanitizer and UndefinedBehaviorSanitizer; then the tests of the libraries without the toolkit
# that start threads once more under ThreadSanitizer; then checks the install and the Debian package
# (never replacing or removing a vostrel package already installed on the machine); last, with clang,
# runs the fuzz targets for a minute each. Tests run headless and in sandboxed folders.
set -euo pipefail
cd "$(dirname "$0")/.."
VOSTREL_SANITIZE=1 scripts/setup.sh

export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j"$(nproc)"

# ThreadSanitizer (g++): only what needs no toolkit library, which is not instrumented; see
# VOSTREL_THREAD_SANITIZER in CMakeLists.txt.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOSTREL_THREAD_SANITIZER=ON >/dev/null
cmake --build build-tsan -j"$(nproc)"
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
ctest --test-dir build-tsan --output-on-failure -j"$(nproc)"

# The installed program and the Debian package, checked as a user would meet them.
scripts/check_install.sh build

# Fuzz targets (libFuzzer is clang's, see tests/fuzz/CMakeLists.txt): each runs for a bounded time from
# its seed corpus, all at once, in a scratch folder that keeps the inputs they find out of the tree. A
# crash stops the run with the target's report and the input that caused it.
if command -v clang++ >/dev/null; then
  CC=clang CXX=clang++ cmake -S tests/fuzz -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build-fuzz -j"$(nproc)"
  fuzz_work=$(mktemp -d)
  declare -A fuzz_runs=()
  for target in build-fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    seeds=tests/fuzz/corpus/${name#fuzz_}
    mkdir -p "$fuzz_work/$name"
    "$target" -max_total_time=60 -rss_limit_mb=2048 -artifact_prefix="$fuzz_work/$name-" \
      "$fuzz_work/$name" "$seeds" >"$fuzz_work/$name.log" 2>&1 &
    fuzz_runs[$!]=$name
  done
  fuzz_failed=0
  for pid in "${!fuzz_runs[@]}"; do
    name=${fuzz_runs[$pid]}
    if wait "$pid"; then
      echo "fuzz: $name clean ($(grep -o 'Done [0-9]* runs' "$fuzz_work/$name.log"))"
    else
      echo "fuzz: $name FAILED; its report:" >&2
      tail -n 60 "$fuzz_work/$name.log" >&2
      ls "$fuzz_work"/"$name"-* 2>/dev/null >&2 || true
      fuzz_failed=1
    fi
  done
  [ "$fuzz_failed" = 0 ] || exit 1
  rm -rf "$fuzz_work"
fi
