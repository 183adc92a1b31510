#!/usr/bin/Rscript
# Times in R the work of mixed_bridge_bench.cpp on the same data: the 10-level factor's missing values
# filled with its mode, the design built by model.matrix (constant, 10 numeric, 9 indicators) and lm.
# Run: Rscript bench/mixed_bridge_peer.R
n <- 100000
i <- 0:(n - 1)
d <- data.frame(row.names = NULL, i = i)
y <- 1 + 0.5 * sin(13 * i)
for (j in 0:9) {
  x <- sin(0.37 * i * (j + 1) + j)
  d[[paste0("x", j + 1)]] <- x
  y <- y + 0.1 * (j + 1) * x
}
level <- (7 * i) %% 10
y <- y + 0.2 * level
g <- factor(paste0("L", level), levels = paste0("L", 0:9))
g[i %% 20 == 7] <- NA
d$g <- g
d$y <- y
d$i <- NULL
run <- function() {
  e <- d
  mode <- names(which.max(table(e$g)))
  e$g[is.na(e$g)] <- mode
  summary(lm(y ~ ., e))  # lm builds the design with model.matrix
}
times <- replicate(3, system.time(run())[["elapsed"]])
cat(sprintf("%-44s %10.3f ms\n", "R mode fill + model.matrix + lm 1e5 x 20", 1000 * min(times)))
