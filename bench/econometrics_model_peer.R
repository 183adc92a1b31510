# Times sandwich::vcovCL on the scores econometrics_model_bench.cpp uses (k = 20, T = 1e5, 1000 clusters,
# HC0 with the cluster adjustment; the bread is the identity as there). Given the benchmark program, runs
# it first so that both timings come from one run.
# Run: Rscript bench/econometrics_model_peer.R [path to econometrics_model_bench]   (needs r-cran-sandwich)
args <- commandArgs(trailingOnly = TRUE)
if (length(args) > 0) system2(args[1], "--benchmark_format=console")
library(sandwich)
T <- 100000; k <- 20
t <- rep(0:(T - 1), k); j <- rep(0:(k - 1), each = T)
G <- matrix(((t * 7919 + j * 104729 + t * j * 31) %% 1000) / 1000 - 0.5, T, k)
cl <- (0:(T - 1)) %% 1000
estfun.dummy <- function(x, ...) G
nobs.dummy <- function(object, ...) T
bread.dummy <- function(x, ...) T * diag(k)
fit <- structure(list(), class = "dummy")
timing <- system.time(for (r in 1:5) V <- vcovCL(fit, cluster = cl, type = "HC0", cadjust = TRUE))
cat(sprintf("R sandwich::vcovCL, k 20, T 1e5, 1000 clusters: %.1f ms\n", 1000 * timing[["elapsed"]] / 5))
