"""Pintravo against other screenshot tools, driven by bench/compare.sh.

    compare.py measure --size WxH --shot PINTRAVO_SHOT --bench PINTRAVO_BENCH --measure MEASURE_PROCESS
                       --disk-dir DIR --log-dir DIR --out FILE.json [--rounds N]
        on the X server in $DISPLAY (an Xvfb of that size, started by compare.sh):
        puts a generated photo on the root window, times whole processes run by
        run with their files on a tmpfs and in DIR on the disk, runs the
        in-process benchmarks, and writes what it measured
    compare.py table FILE.json...
        prints one table of every size side by side, with the goals

Whole processes are timed by bench/measure_process from the fork to the
reaping of the child; peak memory is the child's maximum resident set
(wait4's rusage). Each round runs every tool once, in an order that turns
round by round, so a ratio between two tools is taken inside one round
("paired run by run") and the median of those ratios is quoted. Each timed
run writes over the same output file.
"""
import argparse
import json
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import photo  # noqa: E402  (bench/photo.py)

WARM_UP = 2
MEASURE = None  # bench/measure_process, built with the benchmarks


def run_timed(argv, env=None, log=None):
    """(milliseconds, peak resident KB, exit status) of one whole process."""
    out = subprocess.run([MEASURE, *argv], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=log or subprocess.DEVNULL, env=env, text=True, check=True).stdout.split()
    return float(out[0]), int(out[1]), int(out[2])


class Tool:
    def __init__(self, key, label, argv, output, env=None, fresh_name=False, note=""):
        self.key, self.label, self.argv, self.output = key, label, argv, output
        self.env, self.fresh_name, self.note = env, fresh_name, note

    def available(self):
        return shutil.which(self.argv[0]) is not None

    def run(self, log):
        if self.fresh_name and os.path.exists(self.output):
            os.unlink(self.output)  # it will not write over a file
        ms, rss, status = run_timed(self.argv, self.env, log)
        if status != 0:
            raise RuntimeError(f"{' '.join(self.argv)} exited with {status}")
        if self.output and not os.path.getsize(self.output):
            raise RuntimeError(f"{' '.join(self.argv)} left no file {self.output}")
        return ms, rss


class Resident:
    """Pintravo already running, as it is when the user captures: one shot per
    request to `pintravo_shot --serve`, timed inside it (grab, encode, file).
    Its peak memory is the process's high-water mark so far."""

    def __init__(self, key, label, shot, kind, output, note=""):
        self.key, self.label, self.kind, self.output, self.note = key, label, kind, output, note
        self.shot, self.process = shot, None

    def available(self):
        return os.path.exists(self.shot)

    def run(self, log):
        if self.process is None:
            self.process = subprocess.Popen([self.shot, "--serve"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                            stderr=log, text=True)
        self.process.stdin.write(f"{self.kind} {self.output}\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().split(" ", 1)
        if answer[0] != "ok":
            raise RuntimeError(f"pintravo_shot --serve: {' '.join(answer).strip() or 'no answer'}")
        with open(f"/proc/{self.process.pid}/status") as status:
            peak = next(int(line.split()[1]) for line in status if line.startswith("VmHWM:"))
        return float(answer[1]), peak

    def close(self):
        if self.process:
            self.process.stdin.close()
            self.process.wait()


def rounds(tools, count, log):
    """Times every tool once per round; failing tools are dropped with their reason."""
    result = {t.key: {"label": t.label, "note": t.note, "ms": [], "rss_kb": []} for t in tools}
    live = [t for t in tools if t.available()]
    for t in tools:
        if t not in live:
            result[t.key]["error"] = "not installed"
    for r in range(WARM_UP + count):
        turn = r % max(1, len(live))
        for t in live[turn:] + live[:turn]:
            if "error" in result[t.key]:
                continue
            try:
                ms, rss = t.run(log)
            except (RuntimeError, OSError) as failure:
                result[t.key]["error"] = str(failure)
                continue
            if r >= WARM_UP:
                result[t.key]["ms"].append(ms)
                result[t.key]["rss_kb"].append(rss)
    for t in tools:
        if "error" in result[t.key]:
            result[t.key]["ms"], result[t.key]["rss_kb"] = [], []
        if hasattr(t, "close"):
            t.close()
    return result


def show_photo(size, work):
    """The generated photo on the root window; returns a PPM of the screen as it shows it."""
    from PIL import Image
    width, height = (int(v) for v in size.split("x"))
    picture = photo.photo(width, height)
    png, shown = os.path.join(work, "photo.png"), os.path.join(work, "screen.ppm")
    picture.save(png)
    # ImageMagick sets the root background and still exits with 1.
    subprocess.run(["display", "-window", "root", png], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["import", "-window", "root", shown], check=True)
    if Image.open(shown).convert("RGB").tobytes() != picture.convert("RGB").tobytes():
        raise SystemExit("compare.py: the root window does not show the photo")
    return shown


def session_bus(work):
    """A D-Bus session daemon of our own, for flameshot: (process, address)."""
    if not shutil.which("dbus-daemon"):
        return None, None
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return bus, bus.stdout.readline().strip()


def google_benchmark(binary, pattern, env, log):
    """Median real time and counters of each benchmark matching `pattern`."""
    log.flush()
    run = subprocess.run([binary, f"--benchmark_filter={pattern}", "--benchmark_repetitions=5",
                          "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
                         env=env, stdout=subprocess.PIPE, stderr=log, text=True)
    if run.returncode != 0:
        print(f"compare.py: {binary} ended with status {run.returncode}; see {log.name}", file=sys.stderr)
        return {}
    found = {}
    for b in json.loads(run.stdout)["benchmarks"]:
        if b.get("error_occurred"):
            found[b["run_name"]] = {"error": b.get("error_message", "")}
        elif b.get("aggregate_name") == "median":
            skip = {"name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
                    "repetition_index", "threads", "aggregate_name", "aggregate_unit", "iterations",
                    "real_time", "cpu_time", "time_unit", "label"}
            found[b["run_name"].split("/")[0]] = {
                "time": b["real_time"], "unit": b["time_unit"],
                "counters": {k: v for k, v in b.items() if k not in skip}}
    return found


def measure(args):
    global MEASURE
    MEASURE = args.measure
    work = tempfile.mkdtemp(prefix="pintravo-compare-")
    places = {"tmpfs": tempfile.mkdtemp(prefix="pintravo-compare-", dir="/dev/shm"),
              "disk": tempfile.mkdtemp(prefix="pintravo-compare-", dir=args.disk_dir)}
    log = open(os.path.join(args.log_dir, f"compare-{args.size}.log"), "w")
    bus, address = session_bus(work)
    try:
        screen = show_photo(args.size, work)
        bus_env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address or "disabled:")
        result = {"size": args.size, "rounds": args.rounds, "places": {}, "bmp": {}}
        load_before = os.getloadavg()
        for place, folder in places.items():
            f = lambda name: os.path.join(folder, name)  # noqa: E731
            jpeg_tools = [
                Tool("pintravo", "Pintravo, a process per shot (`pintravo_shot FILE`)",
                     [args.shot, f("pintravo.jpg")], f("pintravo.jpg")),
                Resident("resident", "Pintravo, resident (`pintravo_shot --serve`)", args.shot, "jpeg",
                         f("resident.jpg"), note="grab, encode and file only: no start-up, as in the running program"),
                Tool("scrot", "`scrot -q 90`", ["scrot", "-o", "-q", "90", f("scrot.jpg")], f("scrot.jpg")),
                Tool("maim", "`maim -f jpg -m 9`", ["maim", "-f", "jpg", "-m", "9", f("maim.jpg")], f("maim.jpg"),
                     note="quality 88: maim makes (m−1)×100/9 of -m, so q90 is out of its reach"),
                Tool("import", "`import -window root -quality 90 -sampling-factor 2x2`",
                     ["import", "-window", "root", "-quality", "90", "-sampling-factor", "2x2", f("import.jpg")],
                     f("import.jpg")),
                Tool("flameshot", "`flameshot full`", ["flameshot", "full", "-p", f("flameshot.jpg")],
                     f("flameshot.jpg"), env=bus_env, fresh_name=True,
                     note="quality 75 (it has no quality setting); a session bus of its own; "
                          "the file is removed before each run, as it will not write over one"),
                Tool("cjpeg", "`cjpeg -quality 90 -dct float -baseline` (encode alone, from a PPM of the screen)",
                     ["cjpeg", "-quality", "90", "-dct", "float", "-baseline", "-outfile", f("cjpeg.jpg"), screen],
                     f("cjpeg.jpg")),
            ]
            result["places"][place] = rounds(jpeg_tools, args.rounds, log)
            result["places"][place]["same_bytes_as_cjpeg"] = all(
                os.path.exists(f(name)) and os.path.exists(f("cjpeg.jpg"))
                and open(f(name), "rb").read() == open(f("cjpeg.jpg"), "rb").read()
                for name in ("pintravo.jpg", "resident.jpg"))
            bmp_tools = [
                Tool("pintravo", "Pintravo, a process per shot (`pintravo_shot --bmp FILE`)",
                     [args.shot, "--bmp", f("pintravo.bmp")], f("pintravo.bmp"), note="32 bits a pixel, the display's own"),
                Resident("resident", "Pintravo, resident (`pintravo_shot --serve`)", args.shot, "bmp",
                         f("resident.bmp"), note="32 bits a pixel"),
                Tool("scrot", "`scrot`", ["scrot", "-o", f("scrot.bmp")], f("scrot.bmp"), note="24 bits a pixel"),
                Tool("import", "`import -window root`", ["import", "-window", "root", f("import.bmp")],
                     f("import.bmp"), note="24 bits a pixel"),
            ]
            result["bmp"][place] = rounds(bmp_tools, args.rounds, log)
        result["startup"] = rounds([
            Tool("pintravo", "Pintravo (`pintravo_shot --version`)", [args.shot, "--version"], None,
                 note="the libraries pintravo_shot loads: Qt's core and graphics libraries with theirs, xcb, libjpeg"),
            Tool("scrot", "`scrot --version`", ["scrot", "--version"], None),
        ], args.rounds, log)

        # In-process: the grab against a bare MIT-SHM read, the encoder against
        # libjpeg, a band move; the BMP save against a plain write, in each place.
        env = dict(os.environ, QT_QPA_PLATFORM="xcb")
        result["inprocess"] = google_benchmark(
            args.bench, "^(Grab_CopyScreenToBmp|Encode_ScreenJpeg|BandMove_Picker)(/|$)", env, log)
        for place, folder in places.items():
            found = google_benchmark(args.bench, "^Save_ScreenBmp(/|$)", dict(env, PINTRAVO_BENCH_DIR=folder), log)
            result["inprocess"][f"Save_ScreenBmp {place}"] = found.get("Save_ScreenBmp", {"error": "did not run"})
        result["load"] = [load_before, os.getloadavg()]
        flameshots = subprocess.run(["pgrep", "-x", "flameshot"], stdout=subprocess.PIPE, text=True).stdout.split()
        result["flameshot_left_running"] = len(flameshots)
    finally:
        if bus:
            bus.terminate()
            bus.wait()
        log.close()
        for folder in [work, *places.values()]:
            shutil.rmtree(folder, ignore_errors=True)
    with open(args.out, "w") as out:
        json.dump(result, out)


# --- the table ---------------------------------------------------------------

def fmt(v, digits=3):
    if v is None:
        return "–"
    if abs(v) >= 100:
        return f"{v:,.0f}"
    return f"{v:.{digits}g}"


def median(values):
    return statistics.median(values) if values else None


def paired(a, b):
    """Median of a[i] / b[i] over the rounds both ran."""
    ratios = [x / y for x, y in zip(a, b) if y > 0]
    return median(ratios)


def best_peer(tools, peers):
    timed = [(median(tools[k]["ms"]), k) for k in peers if k in tools and tools[k]["ms"]]
    return min(timed)[1] if timed else None


def process_table(runs, sizes, keys, notes):
    """Rows of whole processes, the sizes side by side; ratios to the fastest
    peer of each size, paired run by run. Notes become footnotes."""
    best = {s: runs[s]["best"] for s in sizes}
    head = "| tool | " + " | ".join(f"{s}: median ms | × {best[s]} | peak RSS MB" for s in sizes) + " |"
    lines = [head, "|---" * (1 + 3 * len(sizes)) + "|"]
    for key in keys:
        first = runs[sizes[0]][key]
        cells = []
        for s in sizes:
            t = runs[s][key]
            if t.get("error"):
                cells += [f"did not run: {t['error']}", "", ""]
                continue
            cells += [fmt(median(t["ms"])), fmt(paired(t["ms"], runs[s][best[s]]["ms"]), 2),
                      fmt(median(t["rss_kb"]) / 1024 if t["rss_kb"] else None)]
        label = first["label"]
        if first.get("note"):
            if first["note"] not in notes:
                notes.append(first["note"])
            label += f" ({notes.index(first['note']) + 1})"
        lines.append(f"| {label} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def cpu_model():
    try:
        with open("/proc/cpuinfo") as info:
            return next(line.split(":", 1)[1].strip() for line in info if line.startswith("model name"))
    except (OSError, StopIteration):
        return platform.machine()


def table(args):
    results = []
    for name in args.files:
        with open(name) as f:
            results.append(json.load(f))
    sizes = [r["size"] for r in results]
    by_size = {r["size"]: r for r in results}
    loads = ", ".join(f"{r['load'][0][0]:.2f} → {r['load'][1][0]:.2f} at {r['size']}" for r in results)
    print(f"{time.strftime('%Y-%m-%d')}, {os.cpu_count()} cores ({cpu_model()}), Xvfb at depth 24 showing "
          f"bench/photo.py's picture; load average over a minute, before → after: {loads}. Whole processes: "
          f"median of {results[0]['rounds']} rounds after {WARM_UP} untimed ones, every tool once a round; "
          f"ratios are medians of the ratios within each round. In process: medians of 5 repetitions.")
    print()
    peers = ["scrot", "maim", "import", "flameshot"]
    notes = []
    goals = []
    for place, where in (("tmpfs", "a tmpfs (/dev/shm)"), ("disk", "the ext4 disk")):
        runs = {s: dict(by_size[s]["places"][place], best=best_peer(by_size[s]["places"][place], peers))
                for s in sizes}
        print(f"#### Full screen → JPEG file, whole process, file on {where}")
        print()
        print(process_table(runs, sizes, ["pintravo", "resident", *peers, "cjpeg"], notes))
        print()
        same = all(runs[s]["same_bytes_as_cjpeg"] for s in sizes)
        print(f"Pintravo's files are {'byte for byte' if same else 'NOT'} the files cjpeg makes of the same screen.")
        print()
        for s in sizes:
            for key, how in (("pintravo", "a process per shot"), ("resident", "resident")):
                goals.append((f"grab → JPEG file ≤ 0.5 × scrot: {how}, file on {place}", s,
                              paired(runs[s][key]["ms"], runs[s]["scrot"]["ms"]), 0.5))
    for place, where in (("tmpfs", "a tmpfs"), ("disk", "the ext4 disk")):
        runs = {s: dict(by_size[s]["bmp"][place], best=best_peer(by_size[s]["bmp"][place], ["scrot", "import"]))
                for s in sizes}
        print(f"#### Full screen → BMP file, whole process, file on {where}")
        print()
        print(process_table(runs, sizes, ["pintravo", "resident", "scrot", "import"], notes))
        print()
    runs = {s: dict(by_size[s]["startup"], best="scrot") for s in sizes}
    print("#### Start-up alone: load, print the version, exit")
    print()
    print(process_table(runs, sizes, ["pintravo", "scrot"], notes))
    print()
    for number, note in enumerate(notes, 1):
        print(f"({number}) {note}.  ")
    print()

    print("#### In process")
    print()
    print("| benchmark | " + " | ".join(f"{s}" for s in sizes) + " |")
    print("|---" * (1 + len(sizes)) + "|")

    def cell(s, name, show):
        b = by_size[s]["inprocess"].get(name)
        if not b or "error" in b:
            return f"did not run: {b.get('error') if b else 'see build-bench/compare/compare-' + s + '.log'}"
        return show(b)

    rows = [
        ("grab (`CopyScreenToBmp`) vs a bare MIT-SHM read, in turns", "Grab_CopyScreenToBmp",
         lambda b: f"{fmt(b['time'])} ms vs {fmt(b['counters']['bare_ms'])} ms: {fmt(b['counters']['x_bare'], 3)}×"),
        ("JPEG encode (`TJPEGImage`) vs libjpeg on RGB rows, in turns", "Encode_ScreenJpeg",
         lambda b: f"{fmt(b['time'])} ms vs {fmt(b['counters']['lib_ms'])} ms: {fmt(b['counters']['x_lib'], 3)}×"),
        ("BMP save on tmpfs vs write + fsync in place (plain write)", "Save_ScreenBmp tmpfs",
         lambda b: f"{fmt(b['time'])} ms vs {fmt(b['counters']['sync_ms'])} ms: {fmt(b['counters']['x_sync'], 3)}× "
                   f"({fmt(b['counters']['plain_ms'])} ms)"),
        ("BMP save on ext4 vs write + fsync in place (plain write)", "Save_ScreenBmp disk",
         lambda b: f"{fmt(b['time'])} ms vs {fmt(b['counters']['sync_ms'])} ms: {fmt(b['counters']['x_sync'], 3)}× "
                   f"({fmt(b['counters']['plain_ms'])} ms)"),
        ("one band move over the frozen screen (pixels repainted)", "BandMove_Picker",
         lambda b: f"{fmt(b['time'])} {b['unit']} ({fmt(b['counters']['painted_px'])} px)"),
    ]
    for label, name, show in rows:
        print(f"| {label} | " + " | ".join(cell(s, name, show) for s in sizes) + " |")
    print()
    for s in sizes:
        inproc = by_size[s]["inprocess"]
        if "counters" in inproc.get("Grab_CopyScreenToBmp", {}):
            goals.append(("grab ≤ 1.3 × a bare MIT-SHM read", s, inproc["Grab_CopyScreenToBmp"]["counters"]["x_bare"], 1.3))
        if "counters" in inproc.get("Encode_ScreenJpeg", {}):
            goals.append(("encode ≤ 1.1 × libjpeg's own", s, inproc["Encode_ScreenJpeg"]["counters"]["x_lib"], 1.1))
    band = [by_size[s]["inprocess"].get("BandMove_Picker", {}) for s in sizes]
    if len(sizes) > 1 and all("time" in b for b in band):
        same_pixels = len({b["counters"]["painted_px"] for b in band}) == 1
        goals.append((f"a band move costs the same: time at {sizes[-1]} ÷ time at {sizes[0]} ≤ 1.2"
                      f"{', the same pixels repainted' if same_pixels else ', DIFFERENT pixels repainted'}", "",
                      band[-1]["time"] / band[0]["time"] if same_pixels else float("inf"), 1.2))

    print("#### Goals")
    print()
    print("| goal | screen | measured | met |")
    print("|---|---|---|---|")
    for goal, s, value, limit in goals:
        met = "–" if value is None else ("yes" if value <= limit else f"no, {value / limit:.2f} × the limit")
        print(f"| {goal} | {s} | {fmt(value, 3)} | {met} |")
    left = [r["size"] for r in results if r.get("flameshot_left_running")]
    if left:
        print(f"\n(flameshot processes were still running after the runs on {', '.join(left)})")


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    m = sub.add_parser("measure")
    m.add_argument("--size", required=True)
    m.add_argument("--shot", required=True)
    m.add_argument("--bench", required=True)
    m.add_argument("--measure", required=True)
    m.add_argument("--out", required=True)
    m.add_argument("--rounds", type=int, default=15)
    m.add_argument("--disk-dir", required=True)
    m.add_argument("--log-dir", required=True)
    t = sub.add_parser("table")
    t.add_argument("files", nargs="+")
    args = parser.parse_args()
    measure(args) if args.command == "measure" else table(args)


if __name__ == "__main__":
    main()
