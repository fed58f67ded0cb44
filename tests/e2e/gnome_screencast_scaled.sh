#!/bin/bash
# gnome_screencast.sh in a GNOME session at scale 2: GNOME's dialog drawn at
# twice the size, the frame in the monitor's device pixels, taken one to one.
name=gnome_screencast_scaled E2E_SCALE=2 E2E_OUTPUT=1920x1080 exec "$(dirname "$0")/gnome_screencast.sh" "$@"
