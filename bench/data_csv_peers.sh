#!/bin/sh
# Times loading the two CSV files of data_csv_bench (10^6 x 20 numbers; 10^5 mixed rows) here, with
# pandas.read_csv and with R data.table::fread, on the very same files in one run, and prints each time and
# each peer's time over ours (above 1: we are faster). Best of three runs each; fread and our loader use
# their default threads (all cores), pandas one thread; the numeric file is also read on one thread by
# fread and by our loader.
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
OURS=$("$BENCH" --benchmark_filter=Load --benchmark_format=json 2>/dev/null)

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
PY
