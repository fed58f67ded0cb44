"""The table of bench/desktop/gnome.sh: OUT holds one folder per size."""
import json
import os
import statistics
import sys

out, sizes = sys.argv[1], sys.argv[2:]
print("| under GNOME, median | " + " | ".join(sizes) + " |")
print("|---|" + "---|" * len(sizes))
rows = {"program's grab (portal, PNG read, primary cut)": [], "GNOME Shell's own screenshot": [],
        "grab ÷ Shell's (goal ≤ 1.2)": [], "release → picker shown, first capture": [],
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
for key, values in rows.items():
    print(f"| {key} | " + " | ".join(values) + " |")
