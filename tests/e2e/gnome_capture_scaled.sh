#!/bin/bash
# gnome_capture.sh in a GNOME session at scale 2, where Mutter lays out its
# monitors in device pixels: the picker shows the whole frozen screen one to
# one, and a drag takes exactly the pixels under it.
name=gnome_capture_scaled E2E_SCALE=2 E2E_OUTPUT=1920x1080 exec "$(dirname "$0")/gnome_capture.sh" "$@"
