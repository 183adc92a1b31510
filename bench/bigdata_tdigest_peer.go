// The peer of bigdata_quantiles_bench's TDigestQuartiles (bench/bigdata_tdigest_peers.sh builds and runs
// it): a t-digest of compression 50 over the first 10^6 values exp(3u) of the benchmarks' 64-bit LCG
// (state = state * 6364136223846793005 + 1442695040888963407, state 42 at start, u = (state >> 11) 2^-53),
// then its three quartiles. Prints "first-ms <ms>" for the first pass of this fresh process and
// "ms <ms>" for each of the passes after it, and the quartiles.
package main

import (
	"fmt"
	"math"
	"os"
	"strconv"
	"time"

	"github.com/influxdata/tdigest"
)

func main() {
	passes := 3
	if len(os.Args) > 1 {
		passes, _ = strconv.Atoi(os.Args[1])
	}
	values := make([]float64, 1000000)
	state := uint64(42)
	for i := range values {
		state = state*6364136223846793005 + 1442695040888963407
		values[i] = math.Exp(3 * float64(state>>11) * 0x1p-53)
	}
	var q [3]float64
	for k := 0; k <= passes; k++ {
		start := time.Now()
		digest := tdigest.NewWithCompression(50)
		for _, x := range values {
			digest.Add(x, 1)
		}
		for j := range q {
			q[j] = digest.Quantile(0.25 * float64(j+1))
		}
		ms := float64(time.Since(start).Nanoseconds()) / 1e6
		if k == 0 {
			fmt.Printf("first-ms %.3f\n", ms)
		} else {
			fmt.Printf("ms %.3f\n", ms)
		}
	}
	fmt.Printf("quartiles %.6g %.6g %.6g\n", q[0], q[1], q[2])
}
