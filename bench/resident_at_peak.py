#!/usr/bin/python3
"""The pixels a process holds resident, at its start and at its peak: reads
/proc/PID/smaps every INTERVAL seconds until the process ends or this sampler
is told to stop (SIGTERM, SIGINT).

Pixel memory is what a picture of a screen's size lives in: shared memory
(memfd files such as Qt's wayland-shm buffers and the screen copy's grab,
System V segments such as the MIT-SHM grab and Qt's xcb window surfaces) and
anonymous mappings (a QImage of a screen's size is a mapping of its own),
each counted where at least a tenth of SCREEN_BYTES is resident. Fonts,
libraries and the heap are not.

The first line is for scripts: the resident KB of the first sample, the pixel
KB in it, and the pixel KB of the sample with the most resident memory. Then,
for a person, that sample's pixel mappings one a line, largest first.

    resident_at_peak.py PID SCREEN_BYTES [INTERVAL]
"""
import signal
import sys
import time


def is_pixel_memory(name):
    return name == "anonymous" or "memfd:" in name or name.startswith("/SYSV")


def sample(pid, screen):
    """(resident KB, [(resident KB, name)] of the pixel mappings)."""
    total = 0
    pixels = []
    name = None
    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            fields = line.split()
            if not fields:
                continue
            if not fields[0].endswith(":"):  # a mapping's first line
                name = " ".join(fields[5:]) or "anonymous"
            elif fields[0] == "Rss:":
                kb = int(fields[1])
                total += kb
                if is_pixel_memory(name) and kb * 1024 >= screen / 10:
                    pixels.append((kb, name))
    return total, pixels


def main():
    pid, screen = sys.argv[1], int(sys.argv[2])
    interval = float(sys.argv[3]) if len(sys.argv) > 3 else 0.02
    stopped = []
    for number in (signal.SIGTERM, signal.SIGINT):
        signal.signal(number, lambda *_: stopped.append(True))
    first = best = None
    while not stopped:
        try:
            now = sample(pid, screen)
        except (FileNotFoundError, ProcessLookupError):
            break
        except OSError:
            continue  # the process changed its mappings while read: read again
        first = first or now
        if best is None or now[0] > best[0]:
            best = now
        time.sleep(interval)
    if first is None:
        sys.exit("resident_at_peak.py: the process was gone before the first sample")
    print(first[0], sum(kb for kb, _ in first[1]), sum(kb for kb, _ in best[1]))
    for kb, name in sorted(best[1], reverse=True):
        print(f"  {kb / 1024:8.0f} MB  {kb * 1024 / screen:5.2f} screens  {name}")


if __name__ == "__main__":
    main()
