#!/bin/sh
# Times bigdata_quantiles_bench's TDigestQuartiles (a t-digest of compression 50 over 10^6 values, then its
# three quartiles) against the same work in a t-digest compiled from Debian's packages, alternately in three
# rounds of fresh processes (bench/peer_rounds.py), both sides of a round pinned to the same core, and prints
# each side's best of the same count of passes, its first pass in a fresh process and ours over the peer's.
# Debian has no package of R's t-digest (CRAN's tdigest, a merging t-digest in C): the peer is the Go
# t-digest of golang-github-influxdata-tdigest-dev, also a merging digest (values gathered, sorted and merged
# into the centroids a buffer at a time), compiled to native code as R's C is; the Java t-digest of
# libt-digest-java (version 3.0) inserts each value into a tree, another algorithm, and is not used.
#
# Usage: bench/bigdata_tdigest_peers.sh <path to the bigdata_quantiles_bench program>
# (needs golang-go and golang-github-influxdata-tdigest-dev; installed when missing)
set -eu
BENCH=${1:?usage: bigdata_tdigest_peers.sh <path to bigdata_quantiles_bench>}
HERE=$(cd "$(dirname "$0")" && pwd)

missing=""
command -v go >/dev/null 2>&1 || missing="$missing golang-go"
[ -d /usr/share/gocode/src/github.com/influxdata/tdigest ] || missing="$missing golang-github-influxdata-tdigest-dev"
if [ -n "$missing" ]; then
    apt-get install -y --no-install-recommends $missing >/dev/null
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/norvatek-tdigest-peer.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cp "$HERE/bigdata_tdigest_peer.go" "$WORK/main.go"
(cd "$WORK" && GO111MODULE=off GOPATH=/usr/share/gocode GOCACHE="$WORK/cache" go build -o tdigest-peer main.go)

cat > "$WORK/rounds.py" <<'PY'
import sys
import peer_rounds

program, peer = sys.argv[1], sys.argv[2]
PASSES = 3
print(peer_rounds.machine(), flush=True)
cores = peer_rounds.OneCorePerRound()

def ours():
    # The passes after the first of the process, as the peer's follow its process's first.
    times, first, _ = peer_rounds.ours(program, "TDigestQuartiles", PASSES + 1)
    return times[1:], first

peer_rounds.show("t-digest 1e6 values, compression 50, 3 quartiles / Go t-digest", *peer_rounds.alternate(
    cores.ours_first(ours), lambda: peer_rounds.command_side([peer, str(PASSES)])), width=66)
cores.release()
PY
PYTHONPATH="$HERE" /usr/bin/python3 "$WORK/rounds.py" "$BENCH" "$WORK/tdigest-peer"
