"""The table of bench/desktop/gnome.sh: OUT holds one folder per size."""
import json
import os
import statistics
import sys

out, sizes = sys.argv[1], sys.argv[2:]
print("| under GNOME, median | " + " | ".join(sizes) + " |")
print("|---|" + "---|" * len(sizes))
rows = {"screenshot portal's grab (PNG read, primary cut)": [], "GNOME Shell's own screenshot": [],
        "screenshot portal's grab ÷ Shell's": [], "release → picker shown, first capture of a start": [],
        "release → picker shown, later captures": []}
for size in sizes:
    folder = os.path.join(out, size)
    grab = json.load(open(os.path.join(folder, "grab.json")))
    runs = [b for b in grab["benchmarks"] if b.get("run_type") == "iteration"]
    grab_s = statistics.median(b["real_time"] for b in runs) / 1000 if runs else float("nan")
    shell_s = statistics.median(json.load(open(os.path.join(folder, "shell.json")))["shell_screenshot_s"])
    starts = [json.loads(line)["picker_s"] for line in open(os.path.join(folder, "latency.jsonl"))]
    first = statistics.median(s[0] for s in starts)
    later = statistics.median(t for s in starts for t in s[1:])
    for key, value in zip(rows, [f"{grab_s:.2f} s", f"{shell_s:.2f} s", f"{grab_s / shell_s:.2f}",
                                 f"{first:.2f} s", f"{later:.2f} s"]):
        rows[key].append(value)
    # One frame of the screen cast (absent from runs made before it was measured).
    cast_file = os.path.join(folder, "screencast.json")
    cast = [b for b in json.load(open(cast_file))["benchmarks"]
            if b["run_name"].startswith("WaylandGrab_Screencast/") and not b.get("error_occurred")] \
        if os.path.exists(cast_file) else []
    cast_rows = {"screen-cast grab (the program's source)": lambda b: f"{b['real_time']:.0f} ms",
                 "bare PipeWire frame": lambda b: f"{b['bare_ms']:.0f} ms",
                 "screen-cast grab ÷ bare (goal ≤ 1.3)": lambda b: f"{b['x_bare']:.2f}",
                 "screen-cast session running": lambda b: f"{b['shared_ms']:.0f} ms"}
    for key, cell in cast_rows.items():
        rows.setdefault(key, []).append(cell(cast[0]) if cast else "not measured")
for key, values in rows.items():
    print(f"| {key} | " + " | ".join(values) + " |")
