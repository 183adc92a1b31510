#!/bin/sh
# Times loading the two CSV files of data_csv_bench (10^6 x 20 numbers; 10^5 mixed rows) here, with
# pandas.read_csv and with R data.table::fread, on the very same files in one run, and prints each time and
# each peer's time over ours (above 1: we are faster). Best of three runs each; fread and our loader use
# their default threads (all cores), pandas one thread; the numeric file is also read on one thread by
# fread and by our loader. Then the statistics workspace's own reader over our loader on the numeric file,
# and the peak memory of a process that loads the numeric file (ours, fread) over the file's size.
#
# Usage: bench/data_csv_peers.sh <path to the data_csv_bench program>
set -eu
BENCH=${1:?usage: data_csv_peers.sh <path to data_csv_bench>}
PYTHON=/usr/bin/python3

# The peers come from Debian.
missing=""
$PYTHON -c 'import pandas' 2>/dev/null || missing="$missing python3-pandas"
Rscript -e 'suppressMessages(library(data.table))' >/dev/null 2>&1 || missing="$missing r-base-core r-cran-data.table"
if [ -n "$missing" ]; then
    apt-get install -y --no-install-recommends $missing >/dev/null
fi

NORVATEK_CSV_BENCH_DIR=${NORVATEK_CSV_BENCH_DIR:-${TMPDIR:-/tmp}/norvatek-csv-bench}
export NORVATEK_CSV_BENCH_DIR
OURS=$("$BENCH" --benchmark_filter='Load|WorkspaceReadNumeric' --benchmark_format=json 2>/dev/null)
# Peak resident memory in KB of a process that loads the numeric file (our bench loads it three times in turn).
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
OURS_KB=$(peak "$BENCH" --benchmark_filter='BM_CsvLoadNumeric/')
FREAD_KB=$(peak Rscript -e 'suppressMessages(library(data.table)); x <- fread(file.path(Sys.getenv("NORVATEK_CSV_BENCH_DIR"), "numeric.csv"))')
export OURS_KB FREAD_KB

FREAD=$(Rscript -e '
suppressMessages(library(data.table))
dir <- Sys.getenv("NORVATEK_CSV_BENCH_DIR")
best <- function(f) min(sapply(1:3, function(i) system.time(f())[["elapsed"]])) * 1000
cat(best(function() fread(file.path(dir, "numeric.csv"))), "\n")
cat(best(function() fread(file.path(dir, "mixed.csv"), na.strings = c("", "NA"))), "\n")
cat(best(function() fread(file.path(dir, "numeric.csv"), nThread = 1)), "\n")
')

OURS="$OURS" FREAD="$FREAD" $PYTHON - <<'PY'
import json, os, time
import pandas as pd

folder = os.environ["NORVATEK_CSV_BENCH_DIR"]
ours = {b["name"].split("/")[0]: b["real_time"] for b in json.loads(os.environ["OURS"])["benchmarks"]}
fread = [float(x) for x in os.environ["FREAD"].split()]

def best(f):
    times = []
    for _ in range(3):
        start = time.perf_counter()
        f()
        times.append((time.perf_counter() - start) * 1000)
    return min(times)

rows = [
    ("numeric 10^6 x 20", ours["BM_CsvLoadNumeric"],
     best(lambda: pd.read_csv(os.path.join(folder, "numeric.csv"))), fread[0]),
    ("mixed 10^5 rows", ours["BM_CsvLoadMixed"],
     best(lambda: pd.read_csv(os.path.join(folder, "mixed.csv"), na_values=["NA"])), fread[1]),
    ("numeric, 1 thread", ours["BM_CsvLoadNumericOneThread"],
     best(lambda: pd.read_csv(os.path.join(folder, "numeric.csv"))), fread[2]),
]
print(f"{'file':<20}{'ours ms':>10}{'pandas ms':>11}{'fread ms':>10}{'pandas/ours':>13}{'fread/ours':>12}")
for name, o, p, f in rows:
    print(f"{name:<20}{o:>10.0f}{p:>11.0f}{f:>10.0f}{p / o:>13.2f}{f / o:>12.2f}")

workspace = ours["BM_WorkspaceReadNumeric"]
print(f"workspace reader {workspace:.0f} ms: {workspace / ours['BM_CsvLoadNumeric']:.2f} x our loader on all "
      f"threads, {workspace / ours['BM_CsvLoadNumericOneThread']:.2f} x on one thread")
size = os.path.getsize(os.path.join(folder, "numeric.csv")) / 1024
print(f"peak memory loading numeric.csv: ours {int(os.environ['OURS_KB']) / size:.2f} x the file, "
      f"fread {int(os.environ['FREAD_KB']) / size:.2f} x the file")
PY
