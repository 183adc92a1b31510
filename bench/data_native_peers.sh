#!/bin/sh
# Times loading and saving 10^6 rows of 20 numbers here (data_native_bench: the native format and CSV) and
# in the peers, on the very same data in one run, and prints each time and the ratios (ours over the
# peer's; below 1: we are faster). Peers, from Debian: Python's pickle (python3, with python3-pandas
# holding the data as a data frame, pickled with the highest protocol to a file and read back), and
# R's data.table fwrite (r-base-core, r-cran-data.table) on its default threads, writing the table fread
# read from the same CSV file. Best of three runs each; ours on all cores.
# Our saver writes a temporary file beside the target, flushes it to the disk and renames it over the
# target, so that a failed or interrupted save never leaves a half-written file. A plain pickle.dump does
# none of that; "pickle save, durable" times pickle doing the same (write a temporary file, fsync it,
# rename it over the target, fsync the folder), so that the two savers are compared on the same work. Both
# pickle figures and both ratios are printed.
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
OURS=$("$BENCH" --benchmark_format=json 2>/dev/null)

FWRITE=$(Rscript -e '
suppressMessages(library(data.table))
dir <- Sys.getenv("NORVATEK_NATIVE_BENCH_DIR")
x <- fread(file.path(dir, "numeric.csv"))
out <- file.path(dir, "fwrite.csv")
cat(min(sapply(1:3, function(i) system.time(fwrite(x, out))[["elapsed"]])) * 1000, getDTthreads(), "\n")
unlink(out)
')

OURS="$OURS" FWRITE="$FWRITE" $PYTHON - <<'PY'
import json, os, pickle, time
import pandas as pd

folder = os.environ["NORVATEK_NATIVE_BENCH_DIR"]
ours = {b["name"].split("/")[0]: b["real_time"] for b in json.loads(os.environ["OURS"])["benchmarks"]
        if b.get("aggregate_name") == "min"}
fwrite_ms, fwrite_threads = os.environ["FWRITE"].split()
fwrite_ms = float(fwrite_ms)

frame = pd.read_csv(os.path.join(folder, "numeric.csv"))
path = os.path.join(folder, "frame.pickle")

def best(f):
    times = []
    for _ in range(3):
        start = time.perf_counter()
        f()
        times.append((time.perf_counter() - start) * 1000)
    return min(times)

def dump():
    with open(path, "wb") as out:
        pickle.dump(frame, out, protocol=pickle.HIGHEST_PROTOCOL)

def load():
    with open(path, "rb") as source:
        pickle.load(source)

def dump_durably():
    temporary = path + ".partial"
    with open(temporary, "wb") as out:
        pickle.dump(frame, out, protocol=pickle.HIGHEST_PROTOCOL)
        out.flush()
        os.fsync(out.fileno())
    os.replace(temporary, path)
    directory = os.open(folder, os.O_RDONLY)
    try:
        os.fsync(directory)
    finally:
        os.close(directory)

pickle_save = best(dump)
pickle_save_durable = best(dump_durably)
pickle_load = best(load)
os.remove(path)

print(f"{'work':<34}{'ms':>9}")
for name, ms in [("native load (ours)", ours["BM_NativeLoad"]), ("CSV load (ours)", ours["BM_CsvLoad"]),
                 ("pickle load", pickle_load), ("native save (ours)", ours["BM_NativeSave"]),
                 ("CSV save (ours)", ours["BM_CsvSave"]), ("pickle save", pickle_save),
                 ("pickle save, durable", pickle_save_durable),
                 (f"fwrite ({fwrite_threads} threads)", fwrite_ms)]:
    print(f"{name:<34}{ms:>9.0f}")
print()
print(f"native load / CSV load     {ours['BM_NativeLoad'] / ours['BM_CsvLoad']:6.2f}")
print(f"native load / pickle load  {ours['BM_NativeLoad'] / pickle_load:6.2f}")
print(f"native save / CSV save     {ours['BM_NativeSave'] / ours['BM_CsvSave']:6.2f}")
print(f"native save / pickle save  {ours['BM_NativeSave'] / pickle_save:6.2f}")
print(f"native save / durable pickle {ours['BM_NativeSave'] / pickle_save_durable:6.2f}")
print(f"CSV save / fwrite          {ours['BM_CsvSave'] / fwrite_ms:6.2f}")
PY
