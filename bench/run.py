#!/usr/bin/env python3
"""Runs every benchmark and prints the table of targets (`make bench`).

In-process (qfe_bench, Google Benchmark, offscreen platform): repetitions
interleaved in random order, so that a slow spell of the machine hits a
target's figure and its baseline alike; the figure of each benchmark is the
median over the repetitions. Whole processes: bench/startup.py.

Usage: bench/run.py [--build-dir build-bench] [--repetitions 15] [--runs 15]
       [--platform xvfb|offscreen] [--markdown FILE]
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# (label, measured benchmark, baseline benchmark, limit)
IN_PROCESS_TARGETS = [
    ("1. Paint event, pointer moving inside a cell",
     "BM_PaintEvent_MouseEvent/new_cell:0", "BM_MemcpyBoxes", 3.0),
    ("1. Paint event, pointer entering another cell",
     "BM_PaintEvent_MouseEvent/new_cell:1", "BM_MemcpyBoxes", 3.0),
    ("2. Open a 4 MiB ROM (LoadFont + InitEditor, views drawn)",
     "BM_OpenRom", "BM_ReadRomFile", 1.5),
]


def run_in_process(build_dir, repetitions):
    binary = os.path.join(build_dir, "bench", "qfe_bench")
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        done = subprocess.run([binary, "--benchmark_repetitions=%d" % repetitions,
                               "--benchmark_enable_random_interleaving=true", "--benchmark_min_time=0.2",
                               "--benchmark_out_format=json", "--benchmark_out=" + out.name],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            sys.exit("qfe_bench failed:\n" + done.stderr)
        report = json.load(open(out.name))
    samples = {}
    for b in report["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]
        entry = samples.setdefault(b["run_name"], {"cpu_us": [], "wall_us": []})
        entry["cpu_us"].append(b["cpu_time"] * scale)
        entry["wall_us"].append(b["real_time"] * scale)
    return {name: {k: statistics.median(v) for k, v in s.items()} for name, s in samples.items()}


def run_processes(build_dir, runs, platform):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        cmd = [sys.executable, os.path.join(HERE, "startup.py"), "--build-dir", build_dir, "--runs", str(runs),
               "--platform", platform, "--json", out.name]
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
        return json.load(open(out.name))


def verdict(ratio, limit):
    return "met" if ratio <= limit else "missed"


def table(bench, procs, repetitions):
    rows = []
    for label, measured, baseline, limit in IN_PROCESS_TARGETS:
        m, b = bench[measured]["cpu_us"], bench[baseline]["cpu_us"]
        rows.append((label, "%.1f µs" % m, "%.1f µs" % b, m / b, limit))
    s = procs["startup"]
    b = s["baseline"]["wall_ms"]
    e = s["editor_no_rom"]["wall_ms"]
    rows.append(("3. Start-up, spawn to exit, no ROM (start picture)", "%.1f ms" % e, "%.1f ms" % b, e / b, 1.25))
    e = s["editor"]["wall_ms"]
    rows.append(("3. Start-up, spawn to exit, ROM on the command line", "%.1f ms" % e, "%.1f ms" % b, e / b, 1.25))
    e, b = s["editor"]["rss_kb"] / 1024, s["baseline"]["rss_kb"] / 1024
    rows.append(("3. Resident memory (VmRSS), ROM open", "%.1f MiB" % e, "%.1f MiB" % b, e / b, 1.25))
    c = procs["cli"]
    if c is not None:
        e, b = c["quillfont"]["wall_ms"], c["baseline"]["wall_ms"]
        rows.append(("4. quillfont export of a 4 MiB ROM (output on tmpfs), spawn to exit", "%.1f ms" % e, "%.1f ms" % b, e / b, 1.3))
    else:
        rows.append(("4. quillfont export of a 4 MiB ROM (output on tmpfs), spawn to exit", "not built", "", None, 1.3))

    lines = ["| Target | Measured (median) | Baseline (median) | Ratio | Limit | |",
             "|---|---:|---:|---:|---:|---|"]
    for label, m, b, ratio, limit in rows:
        if ratio is None:
            lines.append("| %s | %s | | | %.2fx | |" % (label, m, limit))
        else:
            lines.append("| %s | %s | %s | %.2fx | %.2fx | %s |" % (label, m, b, ratio, limit, verdict(ratio, limit)))

    details = ["", "In-process figures: thread CPU time, median of %d interleaved repetitions "
               "(wall time beside it, in µs):" % repetitions, ""]
    details.append("| Benchmark | CPU | Wall |")
    details.append("|---|---:|---:|")
    for name in sorted(bench):
        details.append("| %s | %.1f | %.1f |" % (name, bench[name]["cpu_us"], bench[name]["wall_us"]))
    details += ["", "Whole processes (%s platform, median of %d runs; CPU = user + system):"
                % (procs["platform"], procs["runs"]), ""]
    details.append("| Program | Spawn to exit (ms) | CPU (ms) | main() to first expose (ms) | VmRSS (MiB) |")
    details.append("|---|---:|---:|---:|---:|")
    for name, label in (("editor", "editor, ROM on the command line"), ("editor_no_rom", "editor, no ROM"),
                        ("baseline", "empty 517 x 473 window"),
                        ("text_window", "same window with one text label")):
        f = s[name]
        details.append("| %s | %.1f | %.1f | %.1f | %.1f |" % (label, f["wall_ms"], f["cpu_ms"], f["shown_ms"],
                                                              f["rss_kb"] / 1024))
    if c is not None:
        rows_cli = [("quillfont", "quillfont export (output on tmpfs)"),
                    ("quillfont_disk", "quillfont export (output on the disk, for information)"),
                    ("baseline", "QCoreApplication only")]
        if not c.get("output_on_tmpfs", True):
            rows_cli[0] = ("quillfont", "quillfont export (no /dev/shm: output in the temporary folder)")
        for name, label in rows_cli:
            if name not in c:  # results of an older startup.py
                continue
            f = c[name]
            details.append("| %s | %.1f | %.1f | | |" % (label, f["wall_ms"], f["cpu_ms"]))
    return "\n".join(lines + details) + "\n"


def main():
    parser = argparse.ArgumentParser(description="Runs the benchmarks and prints the table of targets.")
    parser.add_argument("--build-dir", default="build-bench")
    parser.add_argument("--repetitions", type=int, default=15)
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--platform", choices=("xvfb", "offscreen"),
                        default="xvfb" if shutil.which("xvfb-run") else "offscreen")
    parser.add_argument("--markdown", help="also write the table to this file "
                        "(default: bench-results.md in the build folder)")
    args = parser.parse_args()
    build_dir = os.path.abspath(args.build_dir)

    print("In-process benchmarks (%d interleaved repetitions)..." % args.repetitions, flush=True)
    bench = run_in_process(build_dir, args.repetitions)
    print("Whole processes (%d runs, %s)..." % (args.runs, args.platform), flush=True)
    procs = run_processes(build_dir, args.runs, args.platform)

    text = table(bench, procs, args.repetitions)
    print()
    print(text)
    out = args.markdown or os.path.join(build_dir, "bench-results.md")
    with open(out, "w") as f:
        f.write(text)
    print("Written to", out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
