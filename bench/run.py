#!/usr/bin/env python3
"""Runs every benchmark and prints the table of targets (`make bench`).

Every target is the editor's figure over a plain Qt program's doing the
same job, both measured in the same run:

  1. one paint event (a pointer move with the button held, inside a cell
     and into another cell) against a bare widget pair that repaints two
     images of the boxes' sizes (Qt's scribble idiom)           limit 1.5x
  2. opening a 4 MiB ROM (the editing session's open; the window's open
     and its repaint are shown beside) against reading the file limit 1.5x
  3. start-up to the first paint, and resident memory then, with a 4 MiB
     ROM open, against a plain Qt window with one text label that holds
     the ROM's bytes                                           limit 1.25x
  4. `quillfont export` against a process that links the same Qt
     libraries and does nothing                                 limit 1.3x
  5. a paint event with the Text Preview open on a 500-line text against
     the same paint event with the preview closed              limit 1.2x
  6. `quillfont measure` of a 10,000-line script (450 KB, every line
     printed) against `quillfont -q info` of the same ROM       limit 1.3x

The figures are CPU time: the machine is shared, and the wall time also
counts the time a program waited for a core (the wall times are printed
beside). In-process (qfe_bench, Google Benchmark, offscreen platform): the
thread's CPU time, repetitions interleaved in random order, so that a slow
spell of the machine hits a target's figure and its baseline alike; the
figure of each benchmark is the median over the repetitions. Whole
processes (bench/startup.py): the process's CPU time, the median of the
rounds. The spread is that of the ratios taken repetition by repetition
(round by round): its quartiles.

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
     "BM_PaintEvent_MouseEvent/new_cell:0", "BM_Scribble_MouseEvent/new_cell:0", 1.5),
    ("1. Paint event, pointer entering another cell",
     "BM_PaintEvent_MouseEvent/new_cell:1", "BM_Scribble_MouseEvent/new_cell:1", 1.5),
    ("2. Open a 4 MiB ROM (read, checked, decoded, strip built, both views rendered)",
     "BM_OpenRomSession", "BM_ReadRomFile", 1.5),
    ("5. Paint event inside a cell, Text Preview open on 500 lines that all use the painted column",
     "BM_PaintWithPreview/preview:1", "BM_PaintWithPreview/preview:0", 1.2),
]
# Shown with the targets, without a limit.
IN_PROCESS_INFO = [
    ("(info) Open a 4 MiB ROM in the window (and Qt's switch to the editing state; the repaint apart)",
     "BM_OpenRom/painted:0", "BM_ReadRomFile"),
    ("(info) Open a 4 MiB ROM with the editing area's first paint",
     "BM_OpenRom/painted:1", "BM_ReadRomFile"),
]


def quartiles(values):
    values = sorted(values)
    if len(values) < 2:
        return values[0], values[0]
    q = statistics.quantiles(values, n=4)
    return q[0], q[2]


def run_in_process(build_dir, repetitions):
    """Medians of each benchmark (cpu_us, wall_us) and, per benchmark, the
    CPU time of each repetition by its index (for the spread)."""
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
        entry = samples.setdefault(b["run_name"], {"cpu_us": [], "wall_us": [], "by_repetition": {}})
        entry["cpu_us"].append(b["cpu_time"] * scale)
        entry["wall_us"].append(b["real_time"] * scale)
        entry["by_repetition"][b.get("repetition_index", len(entry["cpu_us"]) - 1)] = b["cpu_time"] * scale
    return {name: {"cpu_us": statistics.median(s["cpu_us"]), "wall_us": statistics.median(s["wall_us"]),
                   "by_repetition": s["by_repetition"]} for name, s in samples.items()}


def run_processes(build_dir, runs, platform):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        cmd = [sys.executable, os.path.join(HERE, "startup.py"), "--build-dir", build_dir, "--runs", str(runs),
               "--platform", platform, "--json", out.name]
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
        return json.load(open(out.name))


def verdict(ratio, limit):
    return "met" if ratio <= limit else "missed"


def table(bench, procs, repetitions):
    rows = []  # (label, measured, baseline, ratio, (q1, q3), limit or None)
    for label, measured, baseline, limit in IN_PROCESS_TARGETS:
        m, b = bench[measured], bench[baseline]
        pairs = [m["by_repetition"][k] / b["by_repetition"][k] for k in m["by_repetition"] if k in b["by_repetition"]]
        rows.append((label, "%.1f µs" % m["cpu_us"], "%.1f µs" % b["cpu_us"], m["cpu_us"] / b["cpu_us"],
                     quartiles(pairs), limit))
    info_rows = []
    for label, measured, baseline in IN_PROCESS_INFO:
        m, b = bench[measured], bench[baseline]
        pairs = [m["by_repetition"][k] / b["by_repetition"][k] for k in m["by_repetition"] if k in b["by_repetition"]]
        info_rows.append((label, "%.1f µs" % m["cpu_us"], "%.1f µs" % b["cpu_us"], m["cpu_us"] / b["cpu_us"],
                          quartiles(pairs), None))
    s = procs["startup"]
    spread = s["spread"]

    def process_row(label, name, base, key, unit, scale, limit):
        m, b = s[name][key] / scale, s[base][key] / scale
        lo, q1, med, q3, hi = spread["%s/%s/%s" % (name, base, key)]
        rows.append((label, ("%.1f " + unit) % m, ("%.1f " + unit) % b, m / b, (q1, q3), limit))

    process_row("3. Start-up to the first paint, 4 MiB ROM open (CPU time)", "editor", "baseline",
                "paint_cpu_ms", "ms", 1, 1.25)
    process_row("3. Resident memory at the first paint, 4 MiB ROM open (VmRSS)", "editor", "baseline",
                "rss_kb", "MiB", 1024, 1.25)
    def command_row(label, part, name, base, limit):
        """A command line target: CPU time of `name` against `base`."""
        c = procs.get(part)
        if c is None:
            rows.append((label, "not built", "", None, None, limit))
            return
        m, b = c[name]["cpu_ms"], c[base]["cpu_ms"]
        lo, q1, med, q3, hi = c["spread"]["%s/%s/cpu_ms" % (name, base)]
        rows.append((label, "%.1f ms" % m, "%.1f ms" % b, m / b, (q1, q3), limit))

    command_row("4. quillfont export of a 4 MiB ROM, output on tmpfs (CPU time, spawn to exit)",
                "cli", "quillfont", "baseline", 1.3)
    command_row("6. quillfont measure of a 10,000-line script against quillfont -q info, same ROM (CPU time)",
                "text", "measure", "info", 1.3)
    # For information: the open with its paint, the same start-up in wall
    # time, and the start without a ROM.
    rows += info_rows
    process_row("(info) Start-up to the first paint, 4 MiB ROM open (wall time)", "editor", "baseline",
                "first_paint_ms", "ms", 1, None)
    process_row("(info) Start-up to the first paint, no ROM (CPU time)", "editor_no_rom", "baseline_no_rom",
                "paint_cpu_ms", "ms", 1, None)
    process_row("(info) Resident memory at the first paint, no ROM", "editor_no_rom", "baseline_no_rom",
                "rss_kb", "MiB", 1024, None)

    lines = ["| Target | Measured (median) | Baseline (median) | Ratio | Spread (quartiles) | Limit | |",
             "|---|---:|---:|---:|---:|---:|---|"]
    for label, m, b, ratio, quarts, limit in rows:
        if ratio is None:
            lines.append("| %s | %s | | | | %.2fx | |" % (label, m, limit))
            continue
        lines.append("| %s | %s | %s | %.3fx | %.2fx to %.2fx | %s | %s |"
                     % (label, m, b, ratio, quarts[0], quarts[1], "%.2fx" % limit if limit else "",
                        verdict(ratio, limit) if limit else ""))

    details = ["", "In-process figures: thread CPU time, median of %d interleaved repetitions "
               "(wall time beside it, in µs):" % repetitions, ""]
    details.append("| Benchmark | CPU | Wall |")
    details.append("|---|---:|---:|")
    for name in sorted(bench):
        details.append("| %s | %.1f | %.1f |" % (name, bench[name]["cpu_us"], bench[name]["wall_us"]))
    details += ["", "Whole processes (%s platform, median of %d rounds; CPU time counted from the process's "
                "start):" % (procs["platform"], procs["runs"]), ""]
    details.append("| Program | Spawn to first paint (ms) | CPU to first paint (ms) | Spawn to exit (ms) "
                   "| CPU to exit (ms) | VmRSS at first paint (MiB) |")
    details.append("|---|---:|---:|---:|---:|---:|")
    for name, label in (("editor", "editor, 4 MiB ROM on the command line"),
                        ("baseline", "one-label window holding the 4 MiB ROM"),
                        ("editor_no_rom", "editor, no ROM (start picture)"),
                        ("baseline_no_rom", "one-label window, no ROM")):
        f = s[name]
        details.append("| %s | %.1f | %.1f | %.1f | %.1f | %.1f |" % (label, f["first_paint_ms"], f["paint_cpu_ms"],
                                                                      f["wall_ms"], f["cpu_ms"], f["rss_kb"] / 1024))
    c = procs.get("cli")
    if c is not None:
        details += ["", "Command line (median of %d rounds; Qt libraries of both: %s):"
                    % (procs["runs"] * 2, ", ".join(c["qt_libraries"])), ""]
        details.append("| Program | Spawn to exit (ms) | CPU (ms) |")
        details.append("|---|---:|---:|")
        rows_cli = [("quillfont", "quillfont export (output on tmpfs)"),
                    ("quillfont_disk", "quillfont export (output on the disk, for information)"),
                    ("baseline", "same Qt libraries, QCoreApplication only")]
        if not c.get("output_on_tmpfs", True):
            rows_cli[0] = ("quillfont", "quillfont export (no /dev/shm: output in the temporary folder)")
        for name, label in rows_cli:
            f = c[name]
            details.append("| %s | %.1f | %.1f |" % (label, f["wall_ms"], f["cpu_ms"]))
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
