"""Alternated timing of one of our benchmarks and its peer, for the peer scripts.

Both sides run the same work in rounds, ours then the peer's, so that both see the same load on a shared
machine; each round is a fresh process on each side. In a round our benchmark program runs the one
benchmark with `passes` repetitions and reports, beside its passes, the first run of a fresh process
(its first_ms counter); the peer's process times its work `passes` + 1 times, the first of them being the
first run of that fresh process. Each side's figure is the best of its passes over all rounds (the same
count on both sides), and the best of its first runs.

A peer side is a command that prints one line "first-ms <ms>" and one line "ms <ms>" per later pass
(see print_passes), or a Python callable run in a fresh process of the script that defines it
(see python_side).
"""
import json
import os
import subprocess
import sys
import time

ROUNDS = 3


def ours(program, name, passes, env=None):
    """Our benchmark `name` (its full name) alone in a fresh run of `program`: its passes' real times and
    its first run in a fresh process, in milliseconds (first is None when the benchmark shows none)."""
    result = subprocess.run([program, f"--benchmark_filter=^{name}(/|$)", "--benchmark_format=json",
                             f"--benchmark_repetitions={passes}"], capture_output=True, text=True, check=True,
                            env=None if env is None else {**os.environ, **env})
    scale = {"s": 1e3, "ms": 1.0, "us": 1e-3, "ns": 1e-6}
    runs = [b for b in json.loads(result.stdout)["benchmarks"] if b.get("run_type") == "iteration"]
    times = [b["real_time"] * scale[b.get("time_unit", "ns")] for b in runs]
    first = runs[0].get("first_ms") if runs else None
    return times, first, runs


def command_side(argv, env=None):
    """A peer run as a command: its first run and its later passes, in milliseconds."""
    result = subprocess.run(argv, capture_output=True, text=True, check=True,
                            env=None if env is None else {**os.environ, **env})
    first, times = None, []
    for line in result.stdout.splitlines():
        fields = line.split()
        if len(fields) == 2 and fields[0] == "first-ms":
            first = float(fields[1])
        elif len(fields) == 2 and fields[0] == "ms":
            times.append(float(fields[1]))
    if first is None or not times:
        raise RuntimeError(f"{argv[0]} printed no times:\n{result.stdout}\n{result.stderr}")
    return times, first


def print_passes(work, passes):
    """In the peer's fresh process: times `work` once and then `passes` times more, printing the lines
    command_side reads."""
    for k in range(passes + 1):
        start = time.perf_counter()
        work()
        ms = (time.perf_counter() - start) * 1e3
        print(f"first-ms {ms:.3f}" if k == 0 else f"ms {ms:.3f}", flush=True)


def python_side(script, work, passes, env=None):
    """A peer work of a Python script run in a fresh process: `/usr/bin/python3 script --peer work passes`,
    which the script answers with serve_peer."""
    return command_side(["/usr/bin/python3", script, "--peer", work, str(passes)], env)


def serve_peer(works):
    """When this script was started as a peer side (--peer <work> <passes>), times that work (a callable
    of `works`, which prepares its data untimed and answers the work) and exits."""
    if len(sys.argv) >= 4 and sys.argv[1] == "--peer":
        print_passes(works[sys.argv[2]](), int(sys.argv[3]))
        sys.exit(0)


def rounds(sides, count=ROUNDS):
    """Runs every side once a round, in the order given, `count` rounds; each side is a function answering
    (passes, first). Answers for each side its best pass and its best first run."""
    times = {name: [] for name in sides}
    firsts = {name: [] for name in sides}
    for _ in range(count):
        for name, side in sides.items():
            passes, first = side()
            times[name] += passes
            if first is not None:
                firsts[name].append(first)
    return {name: (min(times[name]), min(firsts[name]) if firsts[name] else float("nan")) for name in sides}


def alternate(our_side, peer_side, count=ROUNDS):
    """Ours and the peer's in rounds: (our best, our best first, peer best, peer best first)."""
    best = rounds({"ours": our_side, "peer": peer_side}, count)
    return (*best["ours"], *best["peer"])


def against(label, our_side, peers, count=ROUNDS, width=52):
    """Our side and every peer of `peers` (name: side) in the same rounds; one line (show) for each peer."""
    best = rounds({"ours": our_side, **peers}, count)
    for name in peers:
        show(f"{label} / {name}", *best["ours"], *best[name], width=width)


def show(label, ours_ms, our_first, peer_ms, peer_first, width=52):
    """One line: both sides' best passes and first runs, ours over the peer's for each. The line's ratio is
    that of the best passes; the ratio of the first runs in fresh processes follows it as a figure of its
    own ("ratio 1.49 (first 1.03)" is 1.49: a peer whose first run is slow makes the second small)."""
    print(f"{label:<{width}} ours {ours_ms:9.1f} ms (first {our_first:9.1f})  peer {peer_ms:9.1f} ms "
          f"(first {peer_first:9.1f})  ratio {ours_ms / peer_ms:5.2f} (first {our_first / peer_first:5.2f})",
          flush=True)


def machine():
    """The processor (its model name, family and model as the kernel tells them), the cores this process may
    run on and the 1-minute load: the first line of a peer script's output, since a ratio holds for the
    processor it was taken on."""
    fields = {}
    try:
        with open("/proc/cpuinfo") as info:
            for line in info:
                key, _, value = line.partition(":")
                key = key.strip()
                if not key and fields:
                    break
                fields.setdefault(key, value.strip())
    except OSError:
        pass
    name = fields.get("model name", "unknown processor")
    return (f"processor {name} (family {fields.get('cpu family', '?')}, model {fields.get('model', '?')}), "
            f"{len(os.sched_getaffinity(0))} cores free to this run, 1-minute load {os.getloadavg()[0]:.1f}")


class OneCorePerRound:
    """Pins this script, and so the processes it starts, to one core when ours starts a round (ours comes
    first in each round); the peer's side of the round runs on the same core, and the next round on the next
    core. On a shared machine the cores differ by a quarter in speed for as long as a process runs (what
    runs beside them), and a side whose best round drew a faster core than the other's best would win by
    that alone."""

    def __init__(self):
        self.cores = sorted(os.sched_getaffinity(0))
        self.round = 0

    def ours_first(self, side):
        def run():
            os.sched_setaffinity(0, {self.cores[self.round % len(self.cores)]})
            self.round += 1
            return side()
        return run

    def release(self):
        os.sched_setaffinity(0, self.cores)


def lcg_uniforms(n, seed=42):
    """The first n uniforms of the benchmarks' 64-bit LCG (state = state * 6364136223846793005 +
    1442695040888963407 mod 2^64 from `seed`, each new state giving (state >> 11) * 2^-53), computed a
    block at a time: x_{k+j} = a^j x_k + c (a^{j-1} + ... + 1) (mod 2^64)."""
    import numpy as np

    a, c, mask, block = 6364136223846793005, 1442695040888963407, (1 << 64) - 1, 4096
    powers = np.empty(block, dtype=np.uint64)
    offsets = np.empty(block, dtype=np.uint64)
    p, o = 1, 0
    for j in range(block):
        o = (o * a + c) & mask
        p = (p * a) & mask
        powers[j], offsets[j] = p, o
    states = np.empty(n, dtype=np.uint64)
    s = np.uint64(seed)
    with np.errstate(over="ignore"):
        for start in range(0, n, block):
            m = min(block, n - start)
            states[start:start + m] = powers[:m] * s + offsets[:m]
            s = states[start + m - 1]
    return (states >> np.uint64(11)).astype(np.float64) * 2.0**-53
