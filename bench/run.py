"""Measures Tressac against the bare Qt reference window, both built in Release by the same
CMake, and prints one table of medians (min - max) with the targets; writes the same as JSON.

Run through ./dev.sh bench, which builds first:
    /usr/bin/python3 bench/run.py BUILD_DIR [--rounds N] [--json FILE] [--instructions-only]
"""

import argparse
import datetime
import json
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile

MIB = 1024


def summary(values):
    values = [v for v in values if v is not None]
    if not values:
        return None
    return {"median": statistics.median(values), "min": min(values), "max": max(values),
            "samples": values}


class Xvfb:
    """A private X server on a display number it picks itself, and nothing else on it."""

    def __enter__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        if not number:
            sys.exit("bench: Xvfb did not start")
        self.display = ":" + number
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()


class Bench:
    def __init__(self, build, display, runtime_dir):
        self.build = os.path.abspath(build)
        self.programs = {"tressac": os.path.join(self.build, "tressac"),
                         "reference": os.path.join(self.build, "bench", "reference")}
        self.tool = lambda name: os.path.join(self.build, "bench", name)
        # The same bare environment for both: no session bus, no desktop settings.
        self.env = {"PATH": "/usr/bin:/bin", "HOME": runtime_dir, "LANG": "C.UTF-8",
                    "XDG_RUNTIME_DIR": runtime_dir, "DISPLAY": display,
                    "QT_QPA_PLATFORM": "xcb"}

    def json_of(self, command, platform_name="xcb"):
        env = dict(self.env, QT_QPA_PLATFORM=platform_name)
        out = subprocess.run(command, env=env, capture_output=True, text=True, check=True)
        return json.loads(out.stdout.strip().splitlines()[-1])

    def interleaved(self, rounds, measure):
        """measure(name) for both programs, alternating which goes first each round."""
        results = {"tressac": [], "reference": []}
        for i in range(rounds):
            order = ["tressac", "reference"] if i % 2 == 0 else ["reference", "tressac"]
            for name in order:
                results[name].append(measure(name))
        return results

    def startup(self, rounds):
        for name in self.programs:  # warm-up: caches of fonts, files, the dynamic linker
            self.json_of([self.tool("bench_watch"), "startup", self.programs[name]])
        return self.interleaved(rounds, lambda name: self.json_of(
            [self.tool("bench_watch"), "startup", self.programs[name]]))

    def instructions(self, rounds, out_dir):
        """Instructions from exec until the program has ended, closed by the watcher as soon as
        its ten card places are drawn: callgrind counts the same start of both programs."""
        os.makedirs(out_dir, exist_ok=True)
        count = {"n": 0}

        def measure(name):
            count["n"] += 1
            out = os.path.join(out_dir, f"callgrind.{name}.{count['n']}")
            # Tressac builds its outcome box's icon once idle after its first paint: idle
            # work, which the start-up count leaves out as it leaves out the idle wait.
            self.json_of([self.tool("bench_watch"), "close", "valgrind", "--tool=callgrind",
                          "--quiet", "--toggle-collect=Form1::buildBoxIcon()", "--collect-atstart=yes",
                          f"--callgrind-out-file={out}", self.programs[name]])
            return callgrind_total(out)
        return self.interleaved(rounds, measure)

    def turns(self, rounds):
        return self.interleaved(rounds, lambda name: self.json_of(
            [self.tool("bench_watch"), "turn", self.programs[name]])["turns"])

    def long_game(self, rounds):
        return self.interleaved(rounds, lambda name: self.json_of(
            [self.tool("bench_longgame"), name, "10000"], "offscreen"))

    def pauses(self):
        return self.json_of([self.tool("bench_pauses"), "20", "5"])

    def stripped_size(self, name):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, name)
            subprocess.run(["strip", "-o", path, self.programs[name]], check=True)
            return os.path.getsize(path)

    def ldd_packages(self, name):
        out = subprocess.run(["ldd", self.programs[name]], capture_output=True, text=True,
                             check=True).stdout
        paths = [word for line in out.splitlines() for word in line.split()
                 if word.startswith("/")]
        return packages_of(paths)


def callgrind_total(path):
    with open(path) as out:
        for line in out:
            if line.startswith("totals:") or line.startswith("summary:"):
                return int(line.split()[1])
    sys.exit(f"bench: no total in {path}")


def packages_of(paths):
    packages = set()
    for path in paths:
        candidates = [path, os.path.realpath(path)]
        candidates += [c[4:] if c.startswith("/usr/") else "/usr" + c for c in list(candidates)]
        for candidate in candidates:
            out = subprocess.run(["dpkg", "-S", candidate], capture_output=True, text=True)
            # A diverted file is told of first ("diversion by libc6 from: PATH"), then its owner.
            owners = [line for line in out.stdout.splitlines()
                      if not line.startswith("diversion ")]
            if out.returncode == 0 and owners:
                packages.add(owners[0].split(":")[0].split(",")[0].strip())
                break
        else:
            packages.add("(no package: " + path + ")")
    return sorted(packages)


def figure(name, unit, tressac, reference, target, met):
    ratio = None
    if tressac and reference and reference["median"]:
        ratio = tressac["median"] / reference["median"]
    return {"figure": name, "unit": unit, "tressac": tressac, "reference": reference,
            "ratio": ratio, "target": target, "met": met}


def turn_figures(samples):
    """Per program: the first turn of each process, and the turns after it."""
    first = {n: [t[0] for t in runs if t[0]] for n, runs in samples.items()}
    later = {n: [t for run in runs for t in run[1:] if t] for n, runs in samples.items()}
    rows = []
    for label, turns in (("first in a run", first), ("later", later)):
        of = lambda name, f: summary([f(t) for t in turns[name]])
        percent = lambda t: 100.0 * t["turn_cpu_ns"] / (t["turn_ms"] * 1e6)
        tp, rp = of("tressac", percent), of("reference", percent)
        rows.append(figure(f"Computer's turn, {label}: CPU (% of wall)", "%", tp, rp,
                           "<= 1 %", None if tp is None else tp["median"] <= 1.0))
        for key, unit, scale in (("turn_cpu_ns", "CPU ms", 1e-6), ("turn_ticks", "CPU ticks", 1),
                                 ("turn_ms", "wall ms", 1)):
            rows.append(figure(f"  its {unit}", unit, of("tressac", lambda t: t[key] * scale),
                               of("reference", lambda t: t[key] * scale), "", None))
    return rows


def instruction_rows(bench, rounds):
    print(f"bench: start-up under callgrind, {rounds} rounds ...", file=sys.stderr)
    counted = bench.instructions(rounds, os.path.join(bench.build, "bench-callgrind"))
    t = summary([n / 1e6 for n in counted["tressac"]])
    r = summary([n / 1e6 for n in counted["reference"]])
    return [figure("Start-up to ten backs drawn, then closed (million instructions)", "Minstr",
                   t, r, "ratio <= 1.05", t["median"] / r["median"] <= 1.05)]


def collect(bench, rounds):
    # The start-up goal is judged on the instruction count; the times, whose ratio spreads by
    # about 0.1 from one run to the next, stand beside it with no target.
    rows = instruction_rows(bench, max(2, rounds // 3))
    print(f"bench: start-up, {rounds} rounds after a warm-up ...", file=sys.stderr)
    startup = bench.startup(rounds)
    print(f"bench: computer's turns, {rounds} runs of 3 turns ...", file=sys.stderr)
    turns = bench.turns(rounds)
    print("bench: 20 pauses of each, 5 closes in a pause ...", file=sys.stderr)
    pauses = bench.pauses()
    long_rounds = max(2, rounds // 2)
    print(f"bench: 10,000 deals, {long_rounds} rounds ...", file=sys.stderr)
    long_game = bench.long_game(long_rounds)

    field = lambda name, key, scale=1.0: summary(
        [r[key] * scale if r[key] >= 0 else None for r in startup[name]])
    for key, label in (("map_ms", "  exec to window mapped (ms)"),
                       ("drawn_ms", "  exec to ten backs drawn (ms)")):
        rows.append(figure(label, "ms", field("tressac", key), field("reference", key), "",
                           None))
    t, r = field("tressac", "rss_kib", 1 / MIB), field("reference", "rss_kib", 1 / MIB)
    rows.append(figure("Resident 1 s after mapped (MiB)", "MiB", t, r, "<= reference + 3 MiB",
                       t["median"] <= r["median"] + 3))
    t = summary([g["growth_kib"] for g in long_game["tressac"]])
    r = summary([g["growth_kib"] for g in long_game["reference"]])
    rows.append(figure("Resident growth, deal 100 to 10,000 (KiB)", "KiB", t, r, "< 1024 KiB",
                       t["max"] < 1024))
    t = summary([g["rss_kib_at_end"] / MIB for g in long_game["tressac"]])
    r = summary([g["rss_kib_at_end"] / MIB for g in long_game["reference"]])
    rows.append(figure("  resident after 10,000 deals, offscreen (MiB)", "MiB", t, r, "", None))
    rows += turn_figures(turns)

    t = summary([us / 1000 for us in pauses["tressac_us"]])
    r = summary([us / 1000 for us in pauses["reference_us"]])
    rows.append(figure("Pause overshoot past 1 s, 20 pauses (ms)", "ms", t, r,
                       "min > 0, median <= 1, max <= 5",
                       t["min"] > 0 and t["median"] <= 1 and t["max"] <= 5))
    # The close quits the application; the program ends at once, its pause waiting no more.
    t = summary([us / 1000 for us in pauses["close_cpu_us"]])
    rows.append(figure("Close in a pause, 5 closes: CPU to the end (ms)", "ms", t, None,
                       "<= 10 ms", t["max"] <= 10))
    rows.append(figure("  its wall ms", "ms", summary([us / 1000 for us in pauses["close_wall_us"]]),
                       None, "", None))
    t, r = field("tressac", "idle_ticks"), field("reference", "idle_ticks")
    rows.append(figure("Idle CPU over 3 s (ticks)", "ticks", t, r, "0", t["max"] == 0))
    t, r = field("tressac", "idle_cpu_ns", 1e-6), field("reference", "idle_cpu_ns", 1e-6)
    rows.append(figure("  idle CPU over 3 s (ms, all threads)", "ms", t, r, "", None))

    sizes = {n: bench.stripped_size(n) / 1024 for n in bench.programs}
    rows.append(figure("Executable, stripped (KiB)", "KiB", summary([sizes["tressac"]]),
                       summary([sizes["reference"]]), "", None))
    # What the program mapped one second after its window, Qt's plugins included.
    packages = {n: {"ldd": bench.ldd_packages(n),
                    "mapped": packages_of(startup[n][-1]["libraries"])}
                for n in bench.programs}
    for runs in startup.values():
        for r in runs:
            del r["libraries"]
    for kind, label in (("ldd", "Run-time packages, ldd"), ("mapped", "  mapped when running")):
        rows.append(figure(label, "packages", summary([len(packages["tressac"][kind])]),
                           summary([len(packages["reference"][kind])]), "", None))
    return rows, packages


def cell(value):
    if value is None:
        return "–"
    if value["min"] == value["max"]:
        return number(value["median"])
    return f"{number(value['median'])} ({number(value['min'])}–{number(value['max'])})"


def number(x):
    if isinstance(x, int) or float(x).is_integer():
        return str(int(x))
    return f"{x:.2f}" if abs(x) < 100 else f"{x:.1f}"


def table(rows):
    lines = ["| Figure | Tressac | Reference | Ratio | Target | Met |",
             "|---|---|---|---|---|---|"]
    for row in rows:
        ratio = "–" if row["ratio"] is None else f"{row['ratio']:.2f}"
        met = {True: "yes", False: "**no**", None: ""}[row["met"]]
        lines.append(f"| {row['figure']} | {cell(row['tressac'])} | {cell(row['reference'])} "
                     f"| {ratio} | {row['target']} | {met} |")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--json", default=None)
    parser.add_argument("--instructions-only", action="store_true",
                        help="only the start-up in instructions, --rounds times; no JSON")
    args = parser.parse_args()
    json_path = args.json or os.path.join(args.build, "bench-results.json")

    runtime_dir = tempfile.mkdtemp(prefix="tressac-bench-")
    try:
        with Xvfb() as xvfb:
            bench = Bench(args.build, xvfb.display, runtime_dir)
            if args.instructions_only:
                print(table(instruction_rows(bench, args.rounds)))
                return
            rows, packages = collect(bench, args.rounds)
    finally:
        shutil.rmtree(runtime_dir, ignore_errors=True)

    header = (f"{datetime.date.today().isoformat()}, {os.cpu_count()} cores, "
              f"{platform.machine()}, Linux {platform.release()}, Xvfb, "
              f"{args.rounds} rounds; medians (min–max)")
    print(header)
    print()
    print(table(rows))
    print()
    for name in ("tressac", "reference"):
        print(f"{name} run-time packages (ldd): {', '.join(packages[name]['ldd'])}")
    extra = sorted(set(packages["tressac"]["mapped"]) - set(packages["tressac"]["ldd"]))
    print(f"tressac also maps at run time: {', '.join(extra)}")
    with open(json_path, "w") as out:
        json.dump({"date": datetime.date.today().isoformat(), "cores": os.cpu_count(),
                   "machine": platform.machine(), "kernel": platform.release(),
                   "rounds": args.rounds, "figures": rows, "packages": packages}, out,
                  indent=2)
    print(f"\nJSON: {json_path}")


if __name__ == "__main__":
    main()
