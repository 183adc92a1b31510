#!/usr/bin/Rscript
# Times in R a fit of the data of mixed_em_bench.cpp (1,000 groups of 100 rows, random intercept and
# slope, 5 fixed effects, ML): lme4::lmer to convergence, and nlme::lme with 25 EM iterations before its
# own optimizer (which reports a false convergence on these data; returnObject keeps the fit).
# Run: Rscript bench/mixed_em_peer.R
suppressMessages({library(lme4); library(nlme)})
n <- 100000
i <- 0:(n - 1)
g <- i %/% 100
t <- (i %% 100) / 10
y <- 10 + 0.5 * t
d <- data.frame(g = factor(g), t = t)
for (k in 3:5) {
  x <- sin(0.37 * i * k + k)
  d[[paste0("x", k)]] <- x
  y <- y + k * x
}
d$y <- y + 2 * sin(1.7 * g) + 0.3 * cos(2.3 * g) * t + sin(12.9898 * i) * 1.5
time <- function(label, expr) {
  s <- system.time(expr)[["elapsed"]]
  cat(sprintf("%-44s %10.3f ms\n", label, 1000 * s))
}
time("lme4::lmer ML, 1e5 rows, 1000 groups", lmer(y ~ t + x3 + x4 + x5 + (t | g), d, REML = FALSE))
time("nlme::lme ML, niterEM 25", lme(y ~ t + x3 + x4 + x5, random = ~ t | g, data = d, method = "ML",
                                     control = lmeControl(niterEM = 25, returnObject = TRUE)))
