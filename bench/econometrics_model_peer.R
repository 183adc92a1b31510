# Times sandwich::vcovCL's clustered meat on the scores econometrics_model_bench.cpp uses
# (k = 20, T = 1e5, 1000 clusters; the bread is the identity as there).
# Run: Rscript bench/econometrics_model_peer.R   (needs r-cran-sandwich)
library(sandwich)
T <- 100000; k <- 20
t <- rep(0:(T - 1), k); j <- rep(0:(k - 1), each = T)
G <- matrix(((t * 7919 + j * 104729 + t * j * 31) %% 1000) / 1000 - 0.5, T, k)
cl <- (0:(T - 1)) %% 1000
estfun.dummy <- function(x, ...) G
nobs.dummy <- function(object, ...) T
timing <- system.time(for (r in 1:5) m <- meatCL(structure(list(), class = "dummy"), cluster = cl, type = "HC0",
                                                  cadjust = TRUE))
cat(sprintf("R sandwich::meatCL clustered meat, k 20, T 1e5, 1000 clusters: %.1f ms\n", 1000 * timing[["elapsed"]] / 5))
