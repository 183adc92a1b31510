"""The header job on one machine, alone and in 1, 2 and 4 processes under mpirun, in alternated rounds.

Each round runs every way once, each a fresh process (mpirun's start-up included), in the order alone,
-np 1, -np 2, -np 4, so that all ways see the same load. Prints each way's median, fastest and slowest run,
its speed relative to -np 1 and to the run without mpirun (their medians over its own), and the 1-minute
load before and after; the result files of every way must be byte for byte the same.

    python3 bench/bigdata_job_processes.py [--program build/src/bigdata/norvatek-job] [--rows 10000000]
                                           [--rounds 5] [--quartiles]

The data (rows x 5 columns: four numeric, one nominal) are written once into $TMPDIR/norvatek-bench/.
"""
import argparse
import os
import pathlib
import random
import statistics
import subprocess
import tempfile
import time


def data_file(rows):
    folder = os.path.join(tempfile.gettempdir(), "norvatek-bench")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, f"job-rows-{rows}x5.csv")
    if not os.path.exists(path):
        draw = random.Random(20261215)
        with open(path + ".part", "w") as out:
            out.write("a,b,c,d,g\n")
            for _ in range(rows):
                out.write(f"{draw.gauss(0, 1):.3f},{draw.uniform(0, 20):.2f},{draw.gauss(50, 30):.2f},"
                          f"{draw.gauss(0, 2):.3f},{'abcde'[draw.randrange(5)]}\n")
        os.replace(path + ".part", path)
    return path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", default="build/src/bigdata/norvatek-job")
    parser.add_argument("--rows", type=int, default=10_000_000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--quartiles", action="store_true")
    args = parser.parse_args()
    data = data_file(args.rows)
    out = tempfile.mkdtemp(prefix="norvatek-job-processes-")
    mpirun = ["mpirun"] + (["--allow-run-as-root"] if os.geteuid() == 0 else [])
    ways = {"alone": []} | {f"-np {n}": mpirun + ["-np", str(n)] for n in (1, 2, 4)}
    times = {way: [] for way in ways}
    result = {way: os.path.join(out, way.replace(" ", "") + ".zorid") for way in ways}
    load_before = os.getloadavg()[0]
    for _ in range(args.rounds):
        for way, launcher in ways.items():
            command = launcher + [args.program, "header", "-i", data, "-o", result[way]]
            if args.quartiles:
                command.append("-compute-quartiles")
            start = time.perf_counter()
            subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            times[way].append((time.perf_counter() - start) * 1e3)
    results = {pathlib.Path(path).read_bytes() for path in result.values()}
    one = statistics.median(times["-np 1"])
    alone = statistics.median(times["alone"])
    print(f"header job, {args.rows} rows x 5 columns{' with quartiles' if args.quartiles else ''}, "
          f"{args.rounds} rounds, load {load_before:.1f} -> {os.getloadavg()[0]:.1f}")
    for way, runs in times.items():
        median = statistics.median(runs)
        print(f"  {way:6} median {median:7.0f} ms  (fastest {min(runs):.0f}, slowest {max(runs):.0f})  "
              f"speed relative to -np 1: {one / median:.2f}, to the run alone: {alone / median:.2f}")
    print("  results: " + ("byte for byte the same" if len(results) == 1 else "DIFFER"))


if __name__ == "__main__":
    main()
