#!/usr/bin/env bash
# Runs a window test program on the display there is, or on a virtual one (xvfb-run, with
# Mesa's software renderer) where there is none. With neither, the tests skip, saying why.
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then exec "$@"; fi
if command -v xvfb-run >/dev/null; then exec xvfb-run -a -s "-screen 0 1280x720x24" "$@"; fi
echo "with-display.sh: no display and no xvfb-run; the window tests skip" >&2
exec "$@"
