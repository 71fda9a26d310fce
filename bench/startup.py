#!/usr/bin/env python3
"""Whole-process measurements, each against a baseline program run
alternately with it in the same session:

  startup   qfe_startup_editor (the editor started as main() starts it:
            with a 4 MiB ROM named on the command line, opened before the
            first paint; and without one, showing its start picture) against
            qfe_startup_baseline (an empty 517 x 473 Qt main window): wall
            time from spawn to exit, and VmRSS once shown (with the ROM
            open). For reference also the baseline with one line of text
            (--text).
  cli       `quillfont export ROM OUT.bmp` of the same ROM against
            qfe_coreapp_baseline (a QCoreApplication started and left):
            wall time from spawn to exit. OUT.bmp is on tmpfs (/dev/shm,
            or the temporary folder where there is none): the export syncs
            its output before renaming it over the old file, and on a disk
            that sync alone outweighs the rest. The same export onto the
            disk (the temporary folder) is measured beside it, for
            information.

Beside the wall time each process's CPU time (user + system) is recorded:
on a busy machine it is the steadier figure.

Every figure is the median of --runs runs after one discarded warm-up run of
each program. The window programs run on an X server of their own (Xvfb,
started through xvfb-run for the whole session) or, with --platform
offscreen, on Qt's offscreen platform.

Usage: bench/startup.py --build-dir build-bench [--runs 15] [--platform xvfb]
       [--json results.json]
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
        start = time.perf_counter()
        proc = subprocess.Popen(cmd, env=env, stdout=out, stderr=err)
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        if proc.returncode != 0:
            raise RuntimeError("%s exited with %d:\n%s" % (" ".join(cmd), proc.returncode, err.read().decode()))
        figures = {"wall_ms": wall * 1000.0, "cpu_ms": (usage.ru_utime + usage.ru_stime) * 1000.0}
        return figures, out.read().decode()


def parse_figures(stdout):
    """The harness line: shown_ms=.. done_ms=.. rss_kb=.. hwm_kb=.."""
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


def measure_startup(build_dir, rom, runs, env):
    editor = bench_path(build_dir, "qfe_startup_editor")
    baseline = bench_path(build_dir, "qfe_startup_baseline")

    def program(cmd):
        def once():
            figures, out = run_timed(cmd, env)
            figures.update(parse_figures(out))
            return figures
        return once

    results = alternate({"editor": program([editor, rom]), "editor_no_rom": program([editor]),
                         "baseline": program([baseline]), "text_window": program([baseline, "--text"])}, runs)
    return {name: medians(samples) for name, samples in results.items()}


TMPFS = "/dev/shm"


def tmpfs_folder(fallback):
    """A new folder on tmpfs for the export's output, or `fallback` when
    there is no writable /dev/shm. Returns (path, on_tmpfs)."""
    if os.path.isdir(TMPFS) and os.access(TMPFS, os.W_OK):
        return tempfile.mkdtemp(prefix="qfe-bench-", dir=TMPFS), True
    return fallback, False


def measure_cli(build_dir, rom, runs, env, workdir):
    """quillfont export against the QCoreApplication baseline. "quillfont"
    writes onto tmpfs (the target's figure), "quillfont_disk" onto the
    disk's temporary folder (information only)."""
    quillfont = os.path.join(build_dir, "src", "cli", "quillfont")
    if not os.path.exists(quillfont):
        return None
    baseline = bench_path(build_dir, "qfe_coreapp_baseline")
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
    figures = {name: medians(samples) for name, samples in results.items()}
    figures["output_on_tmpfs"] = on_tmpfs
    return figures


def measure(build_dir, runs, platform):
    env = dict(os.environ)
    env["QT_QPA_PLATFORM"] = "xcb" if platform == "xvfb" else "offscreen"
    with tempfile.TemporaryDirectory(prefix="qfe-bench-") as workdir:
        rom = os.path.join(workdir, "bench-4mib.rom")
        subprocess.run([bench_path(build_dir, "qfe_bench_make_rom"), rom, str(ROM_SIZE)], check=True)
        startup = measure_startup(build_dir, rom, runs, env)
        cli = measure_cli(build_dir, rom, runs * 2, env, workdir)
    return {"platform": platform, "runs": runs, "startup": startup, "cli": cli}


def report(results):
    s = results["startup"]
    print("Start-up (%s, median of %d runs):" % (results["platform"], results["runs"]))
    print("  %-30s %10s %10s %7s %10s %7s %12s" % ("", "with ROM", "baseline", "ratio", "no ROM", "ratio",
                                                  "text window"))
    for key, label in (("wall_ms", "spawn to exit (ms)"), ("cpu_ms", "CPU time (ms)"),
                       ("shown_ms", "main() to first expose (ms)"), ("rss_kb", "VmRSS (kB)")):
        e, n, b, t = s["editor"][key], s["editor_no_rom"][key], s["baseline"][key], s["text_window"][key]
        print("  %-30s %10.1f %10.1f %6.2fx %10.1f %6.2fx %12.1f" % (label, e, b, e / b, n, n / b, t))
    c = results["cli"]
    if c is None:
        print("quillfont export: not built (no src/cli/quillfont in the build folder)")
        return
    print("quillfont export of a 4 MiB ROM (median of %d runs; output on %s, and on the disk beside it):"
          % (results["runs"] * 2, "tmpfs" if c.get("output_on_tmpfs") else "the temporary folder"))
    print("  %-30s %10s %10s %7s %10s %7s" % ("", "quillfont", "baseline", "ratio", "onto disk", "ratio"))
    for key, label in (("wall_ms", "spawn to exit (ms)"), ("cpu_ms", "CPU time (ms)")):
        e, b, d = c["quillfont"][key], c["baseline"][key], c["quillfont_disk"][key]
        print("  %-30s %10.1f %10.1f %6.2fx %10.1f %6.2fx" % (label, e, b, e / b, d, d / b))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir", default="build-bench")
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--platform", choices=("xvfb", "offscreen"),
                        default="xvfb" if shutil.which("xvfb-run") else "offscreen")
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
        return subprocess.run(cmd, env=env).returncode

    results = measure(build_dir, args.runs, args.platform)
    report(results)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=2)
    return 0


if __name__ == "__main__":
    sys.exit(main())
