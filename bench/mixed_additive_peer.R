#!/usr/bin/Rscript
# Times in R the fits of mixed_additive_bench.cpp on the same data (10^4 rows): a gaussian additive model
# with 3 smooth terms (mgcv::gam with cubic regression splines) and 2 linear terms, and a binomial glm with
# 10 linear terms. Run: Rscript bench/mixed_additive_peer.R
suppressMessages(library(mgcv))
n <- 10000
i <- 1:n
x <- function(k) sin(0.1 * i * (k + 2) + k)
d <- data.frame(s1 = x(0), s2 = x(1), s3 = x(2), l1 = x(3), l2 = x(4))
d$y <- sin(2 * d$s1) + d$s2^2 + cos(3 * d$s3) + 0.5 * d$l1 - d$l2 + 0.3 * sin(12.9898 * i)
eta <- 0.2
b <- data.frame(row.names = i)
for (k in 0:9) { b[[paste0("x", k + 1)]] <- x(k); eta <- eta + 0.1 * (k + 1) * x(k) / 5 }
b$y <- as.numeric(sin(7.3 * i) * 0.5 + 0.5 < plogis(eta))
time <- function(label, expr) {
  s <- system.time(expr)[["elapsed"]]
  cat(sprintf("%-48s %10.3f ms\n", label, 1000 * s))
}
time("mgcv::gam 3 smooth (cr, k = 10) + 2 linear", gam(y ~ s(s1, bs = "cr") + s(s2, bs = "cr") + s(s3, bs = "cr") + l1 + l2, data = d))
time("glm binomial, 10 linear terms", glm(y ~ ., binomial(), data = b))
