#!/bin/bash
# The real program's memory over 30 captures in a row on a 1024 x 768 screen,
# driven with xdotool: resident memory does not grow from the first capture to
# the last by more than 1 MB (one 200 x 100 cut left behind per capture would
# be 2.3 MB), and no more than two screen-sized blocks of shared memory are
# mapped. bench/memory.sh does the measuring; on its own it runs 200 captures
# on a 3840 x 2160 screen.
set -euo pipefail
: "${PINTRAVO:?}" "${TESTS_DIR:?}"
SIZE=1024x768 CAPTURES=30 GROWTH_MB=1 exec "$TESTS_DIR/../bench/memory.sh"
