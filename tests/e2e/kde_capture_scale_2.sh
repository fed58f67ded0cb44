#!/bin/bash
# kde_capture.sh on an output at scale 2.
name=kde_capture_scale_2 E2E_SCALE=2 exec "$(dirname "$0")/kde_capture.sh"
