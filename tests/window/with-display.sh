#!/usr/bin/env bash
# Runs a window test program on the display there is, or on a virtual one (xvfb-run, with
# Mesa's software renderer) where there is none. With neither, the tests skip, saying why.
# Under AddressSanitizer the GL driver (Mesa, loaded at run time and unloaded before the
# leak check) leaves allocations that the leak check reports with no frames to suppress them
# by: leaks are not checked here (every other error is; the drawing code that is not GL runs
# in brakmoor_tests with the leak check on).
if [[ -n "${ASAN_OPTIONS:-}" ]]; then export ASAN_OPTIONS="${ASAN_OPTIONS}:detect_leaks=0"; fi
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then exec "$@"; fi
if command -v xvfb-run >/dev/null; then exec xvfb-run -a -s "-screen 0 1280x720x24" "$@"; fi
echo "with-display.sh: no display and no xvfb-run; the window tests skip" >&2
exec "$@"
