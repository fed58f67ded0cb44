"""Prints bench/capture.sh's tables from what its run left in OUT:

    /usr/bin/python3 bench/capture.py OUT SIZE...

OUT/SIZE/wayland/grab.json: Google Benchmark's aggregates of the Wayland grabs
(screen copy, screenshot portal, screen cast);
OUT/SIZE/{x11,wayland}/latency.jsonl: one line per program start, the times of
each capture in order (the first is the program's first capture);
OUT/SIZE/{x11,wayland}/request.jsonl: the same starts' captures started by
`pintravo --capture`, and that second process's whole life.
"""
import json
import os
import statistics
import sys
import time

PICKER_GOAL_MS = 120  # the 100 ms wait and 20 ms more, at 3840x2160
FIRST_GOAL_MS = 20    # the first capture of a start, above the later ones' median
GRAB_GOAL = 1.3       # the program's screen copy against the bare one
REQUEST_GOAL_MS = 40  # `pintravo --capture` against the button, and the hand-over process alone


def percentile(values, p):
    ordered = sorted(values)
    at = (len(ordered) - 1) * p / 100
    low = int(at)
    high = min(low + 1, len(ordered) - 1)
    return ordered[low] + (ordered[high] - ordered[low]) * (at - low)


def fmt(v):
    return f"{v:.3g}" if v < 100 else f"{v:.0f}"


def spread(values):
    """median (10th–90th percentile, largest)"""
    if not values:
        return "–"
    return (f"{fmt(statistics.median(values))} ({fmt(percentile(values, 10))}–{fmt(percentile(values, 90))}, "
            f"max {fmt(max(values))})")


def latency(out, size, system):
    path = os.path.join(out, size, system, "latency.jsonl")
    if not os.path.exists(path):
        return None
    first, later, first_release, later_release = [], [], [], []
    error = None
    with open(path) as f:
        for line in f:
            run = json.loads(line)
            if "error" in run:
                error = run["error"]
                continue
            picker, window = run["press_to_picker_ms"], run["release_to_window_ms"]
            first += picker[:1]
            later += picker[1:]
            first_release += window[:1]
            later_release += window[1:]
    return {"first": first, "later": later, "first_release": first_release, "later_release": later_release,
            "error": error}


def requests(out, size, system):
    path = os.path.join(out, size, system, "request.jsonl")
    if not os.path.exists(path):
        return None
    to_picker, hand_over, error = [], [], None
    with open(path) as f:
        for line in f:
            run = json.loads(line)
            if "error" in run:
                error = run["error"]
                continue
            to_picker += run["command_to_picker_ms"]
            hand_over += run["hand_over_ms"]
    return {"to_picker": to_picker, "hand_over": hand_over, "error": error}


def grab(out, size, run="grab"):
    path = os.path.join(out, size, "wayland", run + ".json")
    if not os.path.exists(path):
        return None
    with open(path) as f:
        data = json.load(f)
    found = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") == "median":
            found[b["run_name"].split("/")[0]] = b
    return found


def main():
    out, sizes = sys.argv[1], sys.argv[2:]
    load = os.getloadavg()[0]
    print(f"{time.strftime('%Y-%m-%d')}, {os.cpu_count()} cores, load average over a minute at the end: {load:.2f}")
    print()
    print("#### The grab under sway (in process; medians of 5 repetitions)")
    print()
    print("| screen | program's screen copy | bare screen copy | × bare | `grim -t ppm` (whole process) | portal round trip |")
    print("|---|---|---|---|---|---|")
    goals = []
    for size in sizes:
        g = grab(out, size)
        if not g or "WaylandGrab_Screencopy" not in g:
            print(f"| {size} | not measured | | | | |")
            continue
        s = g["WaylandGrab_Screencopy"]
        portal = g.get("WaylandGrab_Portal")
        portal_ms = f"{fmt(portal['real_time'])} ms" if portal and not portal.get("error_occurred") else "–"
        print(f"| {size} | {fmt(s['real_time'])} ms | {fmt(s['bare_ms'])} ms | {s['x_bare']:.2f} | "
              f"{fmt(s['grim_ms'])} ms | {portal_ms} |")
        goals.append((f"screen copy ≤ {GRAB_GOAL} × the bare copy", size, f"{s['x_bare']:.2f}", s["x_bare"] <= GRAB_GOAL))
    print()
    print("#### One frame of the screen cast under sway (in process; medians of 5 repetitions)")
    print()
    print("| screen | portal | program's screen-cast grab | bare PipeWire frame | × bare | screenshot portal | session running |")
    print("|---|---|---|---|---|---|---|")
    for size in sizes:
        for run, name, portal in (("grab", "WaylandGrab_Screencast", "the desktop's"),
                                  ("screencast", "WaylandGrab_ScreencastStandIn", "the tests' stand-in")):
            c = (grab(out, size, run) or {}).get(name)
            if not c or c.get("error_occurred"):
                reason = c.get("error_message", "") if c else ""
                print(f"| {size} | {portal} | not measured{': ' + reason if reason else ''} | | | | |")
                continue
            portal_ms = f"{fmt(c['portal_ms'])} ms" if "portal_ms" in c else "–"
            print(f"| {size} | {portal} | {fmt(c['real_time'])} ms | {fmt(c['bare_ms'])} ms | {c['x_bare']:.2f} | "
                  f"{portal_ms} | {fmt(c['shared_ms'])} ms |")
            goals.append((f"screen-cast grab ≤ {GRAB_GOAL} × the bare PipeWire frame ({portal} portal)", size,
                          f"{c['x_bare']:.2f}", c["x_bare"] <= GRAB_GOAL))
    print()
    print("#### The capture as the screen shows it (ms: median (10th–90th percentile, largest))")
    print()
    failures = []
    print("| system | screen | press → picker, first capture | press → picker, later captures | "
          "release → main window, first capture | release → main window, later captures |")
    print("|---|---|---|---|---|---|")
    for system, name in (("x11", "X (Xvfb, openbox)"), ("wayland", "Wayland (sway)")):
        for size in sizes:
            t = latency(out, size, system)
            if not t:
                print(f"| {name} | {size} | not measured | | | |")
                continue
            print(f"| {name} | {size} | {spread(t['first'])} | {spread(t['later'])} | "
                  f"{spread(t['first_release'])} | {spread(t['later_release'])} |")
            if t["error"]:
                failures.append(f"{name} at {size}: {t['error']}")
            if size == "3840x2160":
                if not t["later"]:
                    goals.append((f"press → picker ≤ {PICKER_GOAL_MS} ms, median of later captures, {name}", size,
                                  "not measured", False))
                    continue
                median = statistics.median(t["later"])
                goals.append((f"press → picker ≤ {PICKER_GOAL_MS} ms, median of later captures, {name}", size,
                              f"{fmt(median)} ms", median <= PICKER_GOAL_MS))
                if t["first"]:
                    above = statistics.median(t["first"]) - median
                    goals.append((f"first capture's press → picker within {FIRST_GOAL_MS} ms of the later ones' "
                                  f"median (median of the starts), {name}", size, f"{fmt(above)} ms above",
                                  above <= FIRST_GOAL_MS))
    print()
    print("#### The capture started by `pintravo --capture` with the program running "
          "(ms: median (10th–90th percentile, largest))")
    print()
    print("| system | screen | button → picker | `pintravo --capture` → picker | difference of medians | "
          "the `--capture` process, start to end |")
    print("|---|---|---|---|---|---|")
    for system, name in (("x11", "X (Xvfb, openbox)"), ("wayland", "Wayland (sway)")):
        for size in sizes:
            t, r = latency(out, size, system), requests(out, size, system)
            if not t or not r or not r["to_picker"] or not t["later"]:
                print(f"| {name} | {size} | not measured | | | |")
                if r and r["error"]:
                    failures.append(f"{name} at {size}, by --capture: {r['error']}")
                continue
            difference = statistics.median(r["to_picker"]) - statistics.median(t["later"])
            print(f"| {name} | {size} | {spread(t['later'])} | {spread(r['to_picker'])} | {fmt(difference)} | "
                  f"{spread(r['hand_over'])} |")
            if r["error"]:
                failures.append(f"{name} at {size}, by --capture: {r['error']}")
            if size == "3840x2160":
                goals.append((f"`--capture` → picker ≤ button → picker + {REQUEST_GOAL_MS} ms, medians, {name}", size,
                              f"+{fmt(difference)} ms", difference <= REQUEST_GOAL_MS))
                hand = statistics.median(r["hand_over"])
                goals.append((f"the `--capture` process ≤ {REQUEST_GOAL_MS} ms, median, {name}", size,
                              f"{fmt(hand)} ms", hand <= REQUEST_GOAL_MS))
    for failure in failures:
        print()
        print(f"Failed: {failure}")
    print()
    print("#### Goals")
    print()
    print("| goal | screen | measured | met |")
    print("|---|---|---|---|")
    for goal, size, measured, met in goals:
        print(f"| {goal} | {size} | {measured} | {'yes' if met else 'no'} |")


if __name__ == "__main__":
    main()
