#!/bin/sh
# Times loading the two CSV files of data_csv_bench (10^6 x 20 numbers; 10^5 mixed rows) here, with
# pandas.read_csv and with R data.table::fread, on the very same files. Every side runs once a round in a
# fresh process, three rounds (bench/peer_rounds.py), and each line prints both sides' best of the same
# count of runs and their first runs in fresh processes, and ours over the peer's (below 1: we are faster).
# fread and our loader on every core this process may run on (pin the script with taskset to compare on
# fewer), pandas on one thread; both files are also read on one thread by fread and by our loader. The
# script sets fread's threads itself: an environment with OMP_NUM_THREADS=1 would cap it at one thread even
# when asked for more, and its own default is half the cores. Each line's figure is the ratio of the best
# passes; "first" is the first run of a fresh process (fread's is slow) and is a figure of its own. Then the statistics workspace's own reader over our loader
# on the numeric file, and the peak memory of a fresh process that loads the numeric file once (ours:
# the benchmark's first-run process, which makes one pass; fread and pandas: one read) over the file's size.
#
# Usage: bench/data_csv_peers.sh <path to the data_csv_bench program> [row]
# With a row ("mixed, 1 thread", say) only the lines whose label is that row are timed, without the
# workspace and memory figures.
set -eu
BENCH=${1:?usage: data_csv_peers.sh <path to data_csv_bench> [row]}
ROW=${2:-}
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
# The files the peers read are the benchmark's: one quick run writes them when missing.
NORVATEK_BENCH_FIRST_RUN=1 "$BENCH" --benchmark_filter='^BM_CsvLoad(Mixed|Numeric)(/|$)' >/dev/null 2>&1

WORK=$(mktemp -d "${TMPDIR:-/tmp}/norvatek-csv-peers.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cat > "$WORK/fread.R" <<'R'
args <- commandArgs(TRUE)
suppressMessages(library(data.table))
setDTthreads(0)
every <- length(parallel::mcaffinity())
dir <- Sys.getenv("NORVATEK_CSV_BENCH_DIR")
works <- list(
  numeric = function() fread(file.path(dir, "numeric.csv"), nThread = every),
  mixed = function() fread(file.path(dir, "mixed.csv"), na.strings = c("", "NA"), nThread = every),
  numeric1 = function() fread(file.path(dir, "numeric.csv"), nThread = 1),
  mixed1 = function() fread(file.path(dir, "mixed.csv"), na.strings = c("", "NA"), nThread = 1))
work <- works[[args[1]]]
for (k in 0:as.integer(args[2]))
  cat(if (k == 0) "first-ms" else "ms", 1000 * system.time(work())[["elapsed"]], "\n")
R
cat > "$WORK/peers.py" <<'PY'
import os, subprocess, sys
import peer_rounds

folder = os.environ["NORVATEK_CSV_BENCH_DIR"]

def numeric():
    import pandas as pd
    return lambda: pd.read_csv(os.path.join(folder, "numeric.csv"))

def mixed():
    import pandas as pd
    return lambda: pd.read_csv(os.path.join(folder, "mixed.csv"), na_values=["NA"])

peer_rounds.serve_peer({"numeric": numeric, "mixed": mixed})
program, work, row = sys.argv[1], sys.argv[2], sys.argv[3]
ours = lambda name: lambda: peer_rounds.ours(program, name, 3)[:2]
fread = lambda w: lambda: peer_rounds.command_side(["Rscript", os.path.join(work, "fread.R"), w, "3"])
pandas = lambda w: lambda: peer_rounds.python_side(__file__, w, 3)
print(peer_rounds.machine(), flush=True)
for label, name, peers in (
        ("numeric 10^6 x 20", "BM_CsvLoadNumeric", {"pandas": pandas("numeric"), "fread": fread("numeric")}),
        ("mixed 10^5 rows", "BM_CsvLoadMixed", {"pandas": pandas("mixed"), "fread": fread("mixed")}),
        ("numeric, 1 thread", "BM_CsvLoadNumericOneThread", {"fread, 1 thread": fread("numeric1")}),
        ("mixed, 1 thread", "BM_CsvLoadMixedOneThread", {"fread, 1 thread": fread("mixed1")})):
    if not row or label == row:
        peer_rounds.against(label, ours(name), peers, width=40)
if row:
    print(f"1-minute load {os.getloadavg()[0]:.1f}")
    sys.exit(0)

best = peer_rounds.rounds({"workspace": ours("BM_WorkspaceReadNumeric"), "loader": ours("BM_CsvLoadNumeric"),
                           "loader, 1 thread": ours("BM_CsvLoadNumericOneThread")})
workspace = best["workspace"][0]
print(f"workspace reader {workspace:.0f} ms: {workspace / best['loader'][0]:.2f} x our loader on all threads, "
      f"{workspace / best['loader, 1 thread'][0]:.2f} x on one thread")

def peak_kb(argv, env=None):
    """The largest resident memory of a process running argv, in KB (GNU time's %M)."""
    result = subprocess.run(["/usr/bin/time", "-f", "%M", *argv], capture_output=True, text=True, check=True,
                            env=None if env is None else {**os.environ, **env})
    return int(result.stderr.strip().splitlines()[-1])

size = os.path.getsize(os.path.join(folder, "numeric.csv")) / 1024
loads = {
    "ours": peak_kb([program, "--benchmark_filter=^BM_CsvLoadNumeric(/|$)"], {"NORVATEK_BENCH_FIRST_RUN": "1"}),
    "fread": peak_kb(["Rscript", "-e", "suppressMessages(library(data.table)); "
                      "x <- fread(file.path(Sys.getenv('NORVATEK_CSV_BENCH_DIR'), 'numeric.csv'))"]),
    "pandas": peak_kb(["/usr/bin/python3", "-c", "import os, pandas; pandas.read_csv(os.path.join("
                       "os.environ['NORVATEK_CSV_BENCH_DIR'], 'numeric.csv'))"]),
}
print("peak memory of a process loading numeric.csv once: " +
      ", ".join(f"{name} {kb / size:.2f} x the file" for name, kb in loads.items()))
print(f"1-minute load {os.getloadavg()[0]:.1f}")
PY
PYTHONPATH="$(cd "$(dirname "$0")" && pwd)" $PYTHON "$WORK/peers.py" "$BENCH" "$WORK" "$ROW"
