#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole test suite twice: once as built, once under
# AddressSanitizer and UndefinedBehaviorSanitizer; then the tests of the libraries without the toolkit
# that start threads once more under ThreadSanitizer; then checks the install and the Debian package.
# Tests run headless and in sandboxed folders.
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
