#!/usr/bin/Rscript
# Times in R the work of mixed_smoother_bench.cpp on the same data: smooth.spline with 6 degrees of freedom
# (the smoother's target 5 plus the linear part) and the same number of knots (209 positions for 10^5
# distinct values).
# Run: Rscript bench/mixed_smoother_peer.R
n <- 100000
i <- 0:(n - 1)
x <- i / n
y <- sin(2 * pi * x) + 0.3 * sin(97 * i)
w <- 1 + (i %% 7) / 7
ctl <- list(low = 1e-10, high = 1.5, tol = 1e-3, eps = 2.44e-4)
run <- function() smooth.spline(x, y, w, df = 6, nknots = 209, control.spar = ctl)
times <- replicate(5, system.time(run())[["elapsed"]])
cat(sprintf("%-44s %10.3f ms\n", "R smooth.spline(df = 6) 1e5 points", 1000 * min(times)))
