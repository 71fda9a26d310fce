#!/usr/bin/env python3
"""Whole-process measurements, each against a plain Qt program run
alternately with it in the same session:

  startup   qfe_startup_editor (the editor started as main() starts it,
            with a 4 MiB ROM named on the command line and opened before
            the first paint) against qfe_startup_baseline (a plain Qt main
            window of the editor's client size, 517 x 473, with one text
            label that holds the same ROM's bytes, read whole): the time
            from spawn to the end of the first paint, the process's CPU time
            to then, and VmRSS then. For information also both programs
            without a ROM (the editor then paints its start picture).
  cli       `quillfont export ROM OUT.bmp` of the same ROM against
            qfe_cli_baseline (a process that links the Qt libraries
            quillfont links, starts a QCoreApplication and exits): wall time
            from spawn to exit. OUT.bmp is on tmpfs (/dev/shm, or the
            temporary folder where there is none): the export syncs its
            output before renaming it over the old file, and on a disk that
            sync alone outweighs the rest. The same export onto the disk
            (the temporary folder) is measured beside it, for information.

  text      `quillfont measure ROM MAP --text-file SCRIPT` of a script of
            10,000 lines of 44 characters and a space (450 KB, every line
            printed) against `quillfont -q info ROM` of the same ROM; the
            map is found by cells in Main (quillfont glyphs), the script
            drawn from its characters. CPU time, spawn to exit.

Beside the wall times each process's CPU time is recorded: on a busy
machine it is the steadier figure.

Every figure is the median of --runs rounds after one discarded warm-up run
of each program; in each round every program runs once, in alternating
order. The ratio of a round (a program's figure over its baseline's in the
same round) gives the spread. The window programs run on an X server of
their own (Xvfb, started through xvfb-run for the whole session) or, with
--platform offscreen, on Qt's offscreen platform.

--editor-from OTHER_BUILD runs the editor harness of another build folder
as a third program beside this one's (as "editor_other"): the way to
measure a change to the editor with and without it in the same session.

Usage: bench/startup.py --build-dir build-bench [--runs 15] [--platform xvfb]
       [--editor-from OTHER_BUILD] [--json results.json]
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROM_SIZE = 4 * 1024 * 1024
UNDER_XVFB = "QFE_BENCH_UNDER_XVFB"


def bench_path(build_dir, name):
    return os.path.join(build_dir, "bench", name)


def run_timed(cmd, env):
    """Runs cmd; returns (figures, stdout) with the wall time from spawn to
    exit and the CPU time (user + system) of the process, in ms."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        start = time.monotonic_ns()  # CLOCK_MONOTONIC, the clock of the harnesses' painted_ns
        proc = subprocess.Popen(cmd, env=env, stdout=out, stderr=err)
        _, status, usage = os.wait4(proc.pid, 0)
        wall = (time.monotonic_ns() - start) / 1e9
        proc.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        if proc.returncode != 0:
            raise RuntimeError("%s exited with %d:\n%s" % (" ".join(cmd), proc.returncode, err.read().decode()))
        figures = {"wall_ms": wall * 1000.0, "cpu_ms": (usage.ru_utime + usage.ru_stime) * 1000.0,
                   "spawn_ns": float(start)}
        return figures, out.read().decode()


def parse_figures(stdout):
    """The harness line: shown_ms=.. done_ms=.. painted_ns=.. paint_cpu_ms=..
    rss_kb=.. hwm_kb=.."""
    for line in stdout.splitlines():
        if line.startswith("shown_ms="):
            return {k: float(v) for k, v in (item.split("=") for item in line.split())}
    raise RuntimeError("no figures in the output:\n" + stdout)


def alternate(programs, runs):
    """Runs each of `programs` (name -> callable returning a dict of figures)
    once to warm up, then `runs` rounds, alternating which goes first.
    Returns name -> list of figure dicts."""
    names = list(programs)
    for name in names:
        programs[name]()
    results = {name: [] for name in names}
    for i in range(runs):
        order = names if i % 2 == 0 else list(reversed(names))
        for name in order:
            results[name].append(programs[name]())
    return results


def medians(samples):
    keys = samples[0].keys()
    return {k: statistics.median(s[k] for s in samples) for k in keys}


def spread(results, name, baseline, key):
    """The ratios of `name` over `baseline` round by round: (lowest, lower
    quartile, median, upper quartile, highest)."""
    ratios = sorted(m[key] / b[key] for m, b in zip(results[name], results[baseline]))
    if len(ratios) < 2:
        return (ratios[0],) * 5
    q = statistics.quantiles(ratios, n=4)
    return (ratios[0], q[0], statistics.median(ratios), q[2], ratios[-1])


def summarise(results, pairs):
    """Medians of every program, and the round-by-round spread of each
    (name, baseline, key) in `pairs`."""
    figures = {name: medians(samples) for name, samples in results.items()}
    figures["spread"] = {"%s/%s/%s" % p: spread(results, *p) for p in pairs}
    return figures


def measure_startup(build_dir, rom, runs, env, editor_from=None):
    editor = bench_path(build_dir, "qfe_startup_editor")
    baseline = bench_path(build_dir, "qfe_startup_baseline")

    def program(cmd):
        def once():
            figures, out = run_timed(cmd, env)
            figures.update(parse_figures(out))
            figures["first_paint_ms"] = (figures["painted_ns"] - figures["spawn_ns"]) / 1e6
            return figures
        return once

    programs = {"editor": program([editor, rom]), "baseline": program([baseline, rom]),
                "editor_no_rom": program([editor]), "baseline_no_rom": program([baseline])}
    pairs = [("editor", "baseline", "first_paint_ms"), ("editor", "baseline", "paint_cpu_ms"),
             ("editor", "baseline", "rss_kb"), ("editor_no_rom", "baseline_no_rom", "first_paint_ms"),
             ("editor_no_rom", "baseline_no_rom", "paint_cpu_ms"), ("editor_no_rom", "baseline_no_rom", "rss_kb")]
    if editor_from:
        programs["editor_other"] = program([bench_path(os.path.abspath(editor_from), "qfe_startup_editor"), rom])
        pairs += [("editor_other", "baseline", "first_paint_ms"), ("editor_other", "baseline", "paint_cpu_ms"),
                  ("editor_other", "baseline", "rss_kb"), ("editor_other", "editor", "first_paint_ms"),
                  ("editor_other", "editor", "paint_cpu_ms"), ("editor_other", "editor", "rss_kb")]
    return summarise(alternate(programs, runs), pairs)


def qt_libraries(binary):
    """The Qt libraries `binary` loads, by name (from ldd)."""
    out = subprocess.run(["ldd", binary], check=True, capture_output=True, text=True).stdout
    return sorted({line.split()[0] for line in out.splitlines() if line.strip().startswith("libQt")})


TMPFS = "/dev/shm"


def tmpfs_folder(fallback):
    """A new folder on tmpfs for the export's output, or `fallback` when
    there is no writable /dev/shm. Returns (path, on_tmpfs)."""
    if os.path.isdir(TMPFS) and os.access(TMPFS, os.W_OK):
        return tempfile.mkdtemp(prefix="qfe-bench-", dir=TMPFS), True
    return fallback, False


def measure_cli(build_dir, rom, runs, env, workdir):
    """quillfont export against the baseline process that links the same Qt
    libraries. "quillfont" writes onto tmpfs (the target's figure),
    "quillfont_disk" onto the disk's temporary folder (information only)."""
    quillfont = os.path.join(build_dir, "src", "cli", "quillfont")
    if not os.path.exists(quillfont):
        return None
    baseline = bench_path(build_dir, "qfe_cli_baseline")
    libraries = qt_libraries(quillfont)
    if qt_libraries(baseline) != libraries:
        raise RuntimeError("the baseline links other Qt libraries than quillfont: %s against %s"
                           % (qt_libraries(baseline), libraries))
    shm, on_tmpfs = tmpfs_folder(workdir)
    out = os.path.join(shm, "export.bmp")
    disk_out = os.path.join(workdir, "export-disk.bmp")

    def program(cmd):
        def once():
            return run_timed(cmd, env)[0]
        return once

    try:
        results = alternate({"quillfont": program([quillfont, "export", rom, out]),
                             "quillfont_disk": program([quillfont, "export", rom, disk_out]),
                             "baseline": program([baseline])}, runs)
        for path in (out, disk_out):
            if not os.path.exists(path) or os.path.getsize(path) == 0:
                raise RuntimeError("quillfont export wrote no picture to " + path)
    finally:
        if on_tmpfs:
            shutil.rmtree(shm, ignore_errors=True)
    figures = summarise(results, [("quillfont", "baseline", "wall_ms"), ("quillfont", "baseline", "cpu_ms")])
    figures["output_on_tmpfs"] = on_tmpfs
    figures["qt_libraries"] = libraries
    return figures


SCRIPT_LINES = 10000
SCRIPT_LINE_LENGTH = 44
SCRIPT_CHARACTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"


def measure_text(build_dir, rom, runs, env, workdir):
    """quillfont measure of a 10,000-line script against quillfont -q info of
    the same ROM."""
    quillfont = os.path.join(build_dir, "src", "cli", "quillfont")
    if not os.path.exists(quillfont):
        return None
    glyph_map = os.path.join(workdir, "bench.main.fnt")
    subprocess.run([quillfont, "-q", "glyphs", rom, "--set", "main", "--chars", SCRIPT_CHARACTERS, "--cell", "6",
                    "-o", glyph_map], check=True, env=env)
    script = os.path.join(workdir, "script.txt")
    # A fixed sequence, so that every run measures the same text.
    state = 12345
    lines = []
    for _ in range(SCRIPT_LINES):
        line = []
        for _ in range(SCRIPT_LINE_LENGTH):
            state = (state * 1103515245 + 12345) % (1 << 31)
            line.append((SCRIPT_CHARACTERS + "     ")[state % (len(SCRIPT_CHARACTERS) + 5)])
        lines.append("".join(line))
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")

    def program(cmd):
        def once():
            return run_timed(cmd, env)[0]
        return once

    results = alternate({"measure": program([quillfont, "measure", rom, glyph_map, "--text-file", script]),
                         "info": program([quillfont, "-q", "info", rom])}, runs)
    figures = summarise(results, [("measure", "info", "wall_ms"), ("measure", "info", "cpu_ms")])
    figures["script_bytes"] = os.path.getsize(script)
    return figures


def measure(build_dir, runs, platform, editor_from=None):
    env = dict(os.environ)
    env["QT_QPA_PLATFORM"] = "xcb" if platform == "xvfb" else "offscreen"
    with tempfile.TemporaryDirectory(prefix="qfe-bench-") as workdir:
        rom = os.path.join(workdir, "bench-4mib.rom")
        subprocess.run([bench_path(build_dir, "qfe_bench_make_rom"), rom, str(ROM_SIZE)], check=True)
        startup = measure_startup(build_dir, rom, runs, env, editor_from)
        cli = measure_cli(build_dir, rom, runs * 2, env, workdir)
        text = measure_text(build_dir, rom, runs * 2, env, workdir)
    return {"platform": platform, "runs": runs, "startup": startup, "cli": cli, "text": text}


def report(results):
    s = results["startup"]
    names = [n for n in ("editor", "baseline", "editor_other", "editor_no_rom", "baseline_no_rom") if n in s]
    print("Start-up (%s, median of %d rounds; the ratios are the editor's over the label window's):"
          % (results["platform"], results["runs"]))
    print("  %-34s" % "" + "".join("%16s" % n for n in names))
    for key, label in (("first_paint_ms", "spawn to first paint (ms)"), ("paint_cpu_ms", "CPU to first paint (ms)"),
                       ("wall_ms", "spawn to exit (ms)"), ("cpu_ms", "CPU to exit (ms)"),
                       ("rss_kb", "VmRSS at first paint (kB)")):
        print("  %-34s" % label + "".join("%16.1f" % s[n][key] for n in names))
    for pair, (lo, q1, med, q3, hi) in sorted(s["spread"].items()):
        print("  ratio %-44s median %.3fx, quartiles %.3fx .. %.3fx, range %.3fx .. %.3fx"
              % (pair, med, q1, q3, lo, hi))
    t = results.get("text")
    if t is not None:
        print("quillfont measure of a %d-line script (%d bytes) against quillfont -q info (median of %d rounds):"
              % (SCRIPT_LINES, t["script_bytes"], results["runs"] * 2))
        for key, label in (("wall_ms", "spawn to exit (ms)"), ("cpu_ms", "CPU time (ms)")):
            m, b = t["measure"][key], t["info"][key]
            print("  %-30s %10.1f %10.1f %6.2fx" % (label, m, b, m / b))
    c = results["cli"]
    if c is None:
        print("quillfont export: not built (no src/cli/quillfont in the build folder)")
        return
    print("quillfont export of a 4 MiB ROM (median of %d rounds; output on %s, and on the disk beside it):"
          % (results["runs"] * 2, "tmpfs" if c.get("output_on_tmpfs") else "the temporary folder"))
    print("  Qt libraries of both: %s" % " ".join(c["qt_libraries"]))
    print("  %-30s %10s %10s %7s %10s %7s" % ("", "quillfont", "baseline", "ratio", "onto disk", "ratio"))
    for key, label in (("wall_ms", "spawn to exit (ms)"), ("cpu_ms", "CPU time (ms)")):
        e, b, d = c["quillfont"][key], c["baseline"][key], c["quillfont_disk"][key]
        print("  %-30s %10.1f %10.1f %6.2fx %10.1f %6.2fx" % (label, e, b, e / b, d, d / b))
    for pair, (lo, q1, med, q3, hi) in sorted(c["spread"].items()):
        print("  ratio %-44s median %.3fx, quartiles %.3fx .. %.3fx, range %.3fx .. %.3fx"
              % (pair, med, q1, q3, lo, hi))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir", default="build-bench")
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--platform", choices=("xvfb", "offscreen"),
                        default="xvfb" if shutil.which("xvfb-run") else "offscreen")
    parser.add_argument("--editor-from", help="another build folder whose editor harness runs beside this one's")
    parser.add_argument("--json", help="also write the medians to this file")
    args = parser.parse_args()
    build_dir = os.path.abspath(args.build_dir)

    if args.platform == "xvfb" and not os.environ.get(UNDER_XVFB):
        # One X server for the whole session, so that its start is in no figure.
        env = dict(os.environ, **{UNDER_XVFB: "1"})
        cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable, os.path.abspath(__file__),
               "--build-dir", build_dir, "--runs", str(args.runs), "--platform", "xvfb"]
        if args.json:
            cmd += ["--json", os.path.abspath(args.json)]
        if args.editor_from:
            cmd += ["--editor-from", os.path.abspath(args.editor_from)]
        return subprocess.run(cmd, env=env).returncode

    results = measure(build_dir, args.runs, args.platform, args.editor_from)
    report(results)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=2)
    return 0


if __name__ == "__main__":
    sys.exit(main())
