/*
 * Times HTML-to-text conversion and format-string expansion on short fixed inputs; DoNotOptimize
 * keeps the compiler from dropping the otherwise unused results.
 */
#include "platform/Text.h"

#include <benchmark/benchmark.h>

namespace {

void BM_HtmlToPlainTextPlain(benchmark::State& state) {
    const std::string text = "an ordinary value without markup of any kind";
    for (auto _ : state) benchmark::DoNotOptimize(norvatek::platform::htmlToPlainText(text));
}
BENCHMARK(BM_HtmlToPlainTextPlain);

void BM_HtmlToPlainTextMarkup(benchmark::State& state) {
    // Unlike the plain case, this has nested tags, a quoted attribute, an entity and a newline
    // between blocks.
    const std::string text = "<p>Some <b>bold</b> text &amp; an <a href=\"x\">anchor</a></p>\n<div>more</div>";
    for (auto _ : state) benchmark::DoNotOptimize(norvatek::platform::htmlToPlainText(text));
}
BENCHMARK(BM_HtmlToPlainTextMarkup);

void BM_StringWithFormat(benchmark::State& state) {
    // The L suffix makes 12 a long, as %ld expects; %.4f renders 0.5 as 0.5000.
    for (auto _ : state)
        benchmark::DoNotOptimize(norvatek::platform::stringWithFormat("%@ = %.4f (%ld)", "mean", 0.5, 12L));
}
BENCHMARK(BM_StringWithFormat);

}  // namespace
