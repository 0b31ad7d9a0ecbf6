#!/usr/bin/env bash
# Set up, build and then play or test Tressac on a Debian 12 or Debian 13 machine.
#   ./dev.sh setup  install the Debian packages that are missing, nothing more
#   ./dev.sh play   install what is missing, build, start the game
#   ./dev.sh test   install what is missing, build, run every test, then the unit tests
#                   again in a build with AddressSanitizer and UndefinedBehaviorSanitizer
#   ./dev.sh bench  install what is missing, build in Release, measure against bench/reference
set -euo pipefail
cd "$(dirname "$0")"

usage() { echo "usage: $0 setup|play|test|bench" >&2; exit 2; }
[ $# -eq 1 ] || usage

install_packages() {
    local wanted missing=()
    wanted=$(grep -v '^#' debian-packages.txt | grep -v '^$')
    for p in $wanted; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

build() {
    cmake -S . -B build -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
    cmake --build build --parallel "$(nproc)"
}

# The unit tests again, built with the sanitizers; the real-window tests drive the plain
# build's executable and are left out here.
sanitized_tests() {
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
    cmake --build build-asan --parallel "$(nproc)"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure --label-exclude realwindow \
        --parallel "$(nproc)"
}

case "$1" in
setup)
    install_packages
    ;;
play)
    install_packages
    build
    exec build/tressac
    ;;
test)
    install_packages
    build
    ctest --test-dir build --output-on-failure --parallel "$(nproc)"
    sanitized_tests
    ;;
bench)
    install_packages
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTRESSAC_BENCH=ON
    cmake --build build-bench --parallel "$(nproc)"
    exec /usr/bin/python3 bench/run.py build-bench
    ;;
*) usage ;;
esac
