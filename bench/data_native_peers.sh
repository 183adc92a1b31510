#!/bin/sh
# Times loading and saving 10^6 rows of 20 numbers here (data_native_bench: the native format and CSV) and
# in the peers, on the very same data, every side once a round in three rounds (bench/peer_rounds.py), and
# prints each side's best of the same count of runs and its first run in a fresh process, and the ratios
# (ours over the other's; below 1: we are faster). Peers, from Debian: Python's pickle (python3, with
# python3-pandas holding the data as a data frame, pickled with the highest protocol to a file and read
# back), and R's data.table fwrite (r-base-core, r-cran-data.table) writing the table fread read from the
# same CSV file, on the threads our side has (every core this process may run on: pin the script with
# taskset to compare on fewer).
# Our saver writes a temporary file beside the target, flushes it to the disk and renames it over the
# target, so that a failed or interrupted save never leaves a half-written file. A plain pickle.dump does
# none of that; "pickle save, durable" times pickle doing the same (write a temporary file, fsync it,
# rename it over the target, fsync the folder), so that the two savers are compared on the same work. Both
# pickle figures and both ratios are printed.
#
# First, our two loads on one thread (one stretch of rows), both sides of a round on the same core, the next
# round on the next: the native load over the CSV load of the same rows.
#
# Usage: bench/data_native_peers.sh <path to the data_native_bench program>
set -eu
BENCH=${1:?usage: data_native_peers.sh <path to data_native_bench>}
PYTHON=/usr/bin/python3

missing=""
$PYTHON -c 'import pandas' 2>/dev/null || missing="$missing python3-pandas"
Rscript -e 'suppressMessages(library(data.table))' >/dev/null 2>&1 || missing="$missing r-base-core r-cran-data.table"
if [ -n "$missing" ]; then
    apt-get install -y --no-install-recommends $missing >/dev/null
fi

NORVATEK_NATIVE_BENCH_DIR=${NORVATEK_NATIVE_BENCH_DIR:-${TMPDIR:-/tmp}/norvatek-native-bench}
export NORVATEK_NATIVE_BENCH_DIR
# The files the peers read are the benchmark's: one quick run writes them when missing.
"$BENCH" --benchmark_filter='^BM_(CsvSave|NativeLoad)(/|$)' --benchmark_repetitions=1 >/dev/null 2>&1

FWRITE=$(mktemp --suffix=.R)
PEER=$(mktemp --suffix=.py)
trap 'rm -f "$FWRITE" "$PEER"' EXIT
cat > "$FWRITE" <<'R'
suppressMessages(library(data.table))
setDTthreads(0)
dir <- Sys.getenv("NORVATEK_NATIVE_BENCH_DIR")
x <- fread(file.path(dir, "numeric.csv"))
out <- file.path(dir, "fwrite.csv")
for (k in 0:3) cat(if (k == 0) "first-ms" else "ms", system.time(fwrite(x, out))[["elapsed"]] * 1000, "\n")
cat("threads", getDTthreads(), "\n")
unlink(out)
R
cat > "$PEER" <<'PY'
import os, pickle, sys
import pandas as pd
import peer_rounds

folder = os.environ["NORVATEK_NATIVE_BENCH_DIR"]
path = os.path.join(folder, "frame.pickle")

def frame():
    return pd.read_csv(os.path.join(folder, "numeric.csv"))

def save():
    data = frame()
    def dump():
        with open(path, "wb") as out:
            pickle.dump(data, out, protocol=pickle.HIGHEST_PROTOCOL)
    return dump

def save_durably():
    data = frame()
    def dump():
        temporary = path + ".partial"
        with open(temporary, "wb") as out:
            pickle.dump(data, out, protocol=pickle.HIGHEST_PROTOCOL)
            out.flush()
            os.fsync(out.fileno())
        os.replace(temporary, path)
        directory = os.open(folder, os.O_RDONLY)
        try:
            os.fsync(directory)
        finally:
            os.close(directory)
    return dump

def load():
    if not os.path.exists(path):
        save()()
    def read():
        with open(path, "rb") as source:
            pickle.load(source)
    return read

peer_rounds.serve_peer({"save": save, "save_durably": save_durably, "load": load})
program, fwrite = sys.argv[1], sys.argv[2]
ours = lambda name: lambda: peer_rounds.ours(program, name, 3)[:2]
python = lambda work: lambda: peer_rounds.python_side(__file__, work, 3)
print(peer_rounds.machine(), flush=True)
for name in ("numeric.zorid", "numeric.csv"):
    print(f"{name}: {os.path.getsize(os.path.join(folder, name)) / 1e6:.1f} MB", flush=True)
# The two loads on one thread, both sides of a round pinned to the same core.
cores = peer_rounds.OneCorePerRound()
one = peer_rounds.rounds({"native load, 1 thread": cores.ours_first(ours("BM_NativeLoadOneThread")),
                          "CSV load, 1 thread": ours("BM_CsvLoadOneThread")})
cores.release()
peer_rounds.show("native load / CSV load, 1 thread, 1 core", *one["native load, 1 thread"],
                 *one["CSV load, 1 thread"], width=44)
best = peer_rounds.rounds({
    "native load (ours)": ours("BM_NativeLoad"), "CSV load (ours)": ours("BM_CsvLoad"),
    "pickle load": python("load"),
    "native save (ours)": ours("BM_NativeSave"), "CSV save (ours)": ours("BM_CsvSave"),
    "pickle save": python("save"), "pickle save, durable": python("save_durably"),
    f"fwrite ({len(os.sched_getaffinity(0))} threads)": lambda: peer_rounds.command_side(["Rscript", fwrite])})
if os.path.exists(path):
    os.remove(path)
print(f"{'work':<34}{'best ms':>9}{'first ms':>10}")
for name, (ms, first) in best.items():
    print(f"{name:<34}{ms:>9.0f}{first:>10.0f}")
print()
fwrite_name = next(name for name in best if name.startswith("fwrite"))
for a, b in [("native load (ours)", "CSV load (ours)"), ("native load (ours)", "pickle load"),
             ("native save (ours)", "CSV save (ours)"), ("native save (ours)", "pickle save"),
             ("native save (ours)", "pickle save, durable"), ("CSV save (ours)", fwrite_name)]:
    print(f"{a.replace(' (ours)', '') + ' / ' + b.replace(' (ours)', ''):<44}{best[a][0] / best[b][0]:6.2f}"
          f"   first {best[a][1] / best[b][1]:6.2f}")
PY
PYTHONPATH="$(cd "$(dirname "$0")" && pwd)" $PYTHON "$PEER" "$BENCH" "$FWRITE"
