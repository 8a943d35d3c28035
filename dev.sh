#!/usr/bin/env bash
# TolvarNote developer entry point.
#   ./dev.sh run    install what is missing, build, start the application
#   ./dev.sh test   install what is missing, build, run the whole test suite headless
#   ./dev.sh bench  install what is missing, build, run the benchmarks
#   ./dev.sh asan [quick | gui [ctest options]]
#                   build the core libraries and their tests with AddressSanitizer
#                   and UndefinedBehaviorSanitizer in build-asan/ and run them;
#                   "quick": only the archive, JSON and store tests;
#                   "gui": the whole program, then the tests of the widgets,
#                   editors, windows and plug-ins (long; options after "gui"
#                   go to ctest, e.g. ./dev.sh asan gui -R tst_zscrollthumb)
# TOLVARNOTE_WERROR=ON in the environment makes a compiler warning in the
# project's own code fail the build (CI sets it).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${TOLVARNOTE_BUILD_DIR:-$here/build}"
werror="${TOLVARNOTE_WERROR:-OFF}"

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qtbase5-dev qtbase5-private-dev libqt5sql5-sqlite qtscript5-dev libqt5webkit5-dev
  libqt5x11extras5-dev libx11-dev libxtst-dev libxi-dev
  libminizip-dev zlib1g-dev libgumbo-dev
  xvfb xauth xdotool x11-utils fonts-dejavu-core adwaita-icon-theme openbox imagemagick
  python3 unzip sqlite3 libjs-jquery
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "dev.sh: installing ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

# A new build folder is made for Ninja, whose rebuilds check only what
# changed; a folder made earlier keeps the generator it was made with.
generator_args() {
  if [ ! -f "$1/CMakeCache.txt" ] && command -v ninja >/dev/null; then
    echo "-GNinja"
  fi
}

configure_and_build() {
  cmake -S "$here" -B "$build" $(generator_args "$build") \
    -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" -DTOLVARNOTE_WERROR="$werror" >/dev/null
  cmake --build "$build" --parallel "$(nproc)"
}

cmd="${1:-}"
case "$cmd" in
  run)
    install_missing
    configure_and_build
    exec "$build/app/tolvarnote" "${@:2}"
    ;;
  test)
    install_missing
    configure_and_build
    cd "$build"
    # Most tests run offscreen; the few that need a real X server get Xvfb.
    QT_QPA_PLATFORM=offscreen xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
      ctest --output-on-failure --parallel "$(nproc)" --timeout 300
    ;;
  bench)
    install_missing
    configure_and_build
    # Each benchmark runs to its end whatever the one before it did; the
    # failures are listed at the end and make the command fail.
    failed=()
    run_bench() {
      local name="$1"
      shift
      echo
      echo "== $name"
      local status=0
      QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$build/bench/$name" "$@" || status=$?
      if [ "$status" -ne 0 ]; then
        echo "dev.sh: $name failed (exit $status)"
        failed+=("$name")
      fi
    }
    run_bench store_bench "${@:2}"
    for b in sync_bench grid_bench gui_bench nav_bench notelist_bench preview_bench enex_bench export_bench; do
      run_bench "$b"
    done
    if [ ${#failed[@]} -gt 0 ]; then
      echo "dev.sh: benchmarks that failed: ${failed[*]}"
      exit 1
    fi
    ;;
  asan)
    install_missing
    asan_build="${TOLVARNOTE_ASAN_DIR:-$here/build-asan}"
    flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
    set_="${2:-}"
    core_only=ON
    [ "$set_" = "gui" ] && core_only=OFF
    cmake -S "$here" -B "$asan_build" $(generator_args "$asan_build") -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTOLVARNOTE_CORE_ONLY="$core_only" -DTOLVARNOTE_WERROR="$werror" \
      -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
    # The build runs the note template and example store packers, built with
    # the sanitizers too: they are checked for leaks as well. What other
    # libraries do wrong is left out (tests/sanitizers).
    export ASAN_OPTIONS="abort_on_error=1:strict_string_checks=1:suppressions=$here/tests/sanitizers/asan.supp"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$here/tests/sanitizers/ubsan.supp"
    cd "$asan_build"
    case "$set_" in
      quick) cmake --build . --parallel "$(nproc)" --target quick_tests ;;
      *) cmake --build . --parallel "$(nproc)" ;;
    esac
    # The tests report no leaks: process-wide singletons live until exit.
    export ASAN_OPTIONS="detect_leaks=0:$ASAN_OPTIONS"
    case "$set_" in
      quick)
        QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 600 -L quick
        ;;
      gui)
        QT_QPA_PLATFORM=offscreen xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
          ctest --output-on-failure --parallel "$(nproc)" --timeout 1200 -L '^(widgets|editor|gui|plugins)$' "${@:3}"
        ;;
      *)
        QT_QPA_PLATFORM=offscreen xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
          ctest --output-on-failure --parallel "$(nproc)" --timeout 600
        ;;
    esac
    ;;
  *)
    echo "usage: $0 run|test|bench|asan [quick|gui]" >&2
    exit 2
    ;;
esac
