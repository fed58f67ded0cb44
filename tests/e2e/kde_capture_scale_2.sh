#!/bin/bash
# kde_capture.sh on an output at scale 2, large enough for the main window.
name=kde_capture_scale_2 E2E_SCALE=2 E2E_OUTPUT=2048x1536 exec "$(dirname "$0")/kde_capture.sh"
