// Speed of the two expression languages evaluated row after row, as the variable-transformation filter
// and the attribute expressions use them: parse once, then evaluate every row. The dictionary form of
// the mathematical expressions looks every variable up by name and is shown for comparison with the
// bound form, which reads each variable from its position.

#include "data/expressions/AttributeExpression.h"
#include "data/expressions/MathematicalExpression.h"
#include "data/expressions/StringTokenizer.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace norvatek;

constexpr int kRows = 1'000'000;
const char* const kTransform = "ifelse([X>MEAN],(X-MEAN)/(SD),-sqrt(abs(X-MEAN))/SD)";

std::vector<double> rowValues() {
    std::vector<double> values(kRows);
    for (int i = 0; i < kRows; ++i) values[static_cast<std::size_t>(i)] = (i % 1000) * 0.37;
    return values;
}

void BM_MathExpressionBound(benchmark::State& state) {
    const auto values = rowValues();
    MathematicalExpression expression;
    auto tree = expression.parse(kTransform);
    const std::vector<std::string> names = {"X", "MEAN", "SD"};
    tree->bindSymbols(names);
    for (auto _ : state) {
        double sum = 0;
        double slots[3] = {0, 150.0, 80.0};
        for (double x : values) {
            slots[0] = x;
            sum += tree->evalBound(slots);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_MathExpressionBound)->Unit(benchmark::kMillisecond);

void BM_MathExpressionDictionary(benchmark::State& state) {
    const auto values = rowValues();
    MathematicalExpression expression;
    auto tree = expression.parse(kTransform);
    MathSymbols symbols = {{"X", 0},   {"MEAN", 150.0},  {"SD", 80.0}, {"MAX", 369.63},
                           {"MIN", 0}, {"COUNT", kRows}, {"SUM", 0},   {"SUMSQUARED", 0}};
    double& x = symbols.find("X")->second;
    for (auto _ : state) {
        double sum = 0;
        for (double v : values) {
            x = v;
            sum += tree->eval(symbols);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_MathExpressionDictionary)->Unit(benchmark::kMillisecond);

void BM_AttributeExpression(benchmark::State& state) {
    const auto values = rowValues();
    AttributeExpression expression;
    expression.convertInfixToPostfix("(a1-150)/80*a2+sqrt(abs(a1))^2");
    for (auto _ : state) {
        double sum = 0;
        double row[2] = {0, 2.0};
        for (double v : values) {
            row[0] = v;
            sum += *expression.evaluate(row);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_AttributeExpression)->Unit(benchmark::kMillisecond);

// One tokenizer reading a cost-matrix-like text of 10^5 numbers on 10^3 lines.
void BM_TokenizeNumbers(benchmark::State& state) {
    std::string text;
    for (int line = 0; line < 1000; ++line) {
        for (int i = 0; i < 100; ++i) text += std::to_string(line * 0.25 + i) + " ";
        text += "% row comment\n";
    }
    for (auto _ : state) {
        StringTokenizer t;
        t.stringTokenizer(text);
        t.CommentChar('%');
        t.EolIsSignificant(true);
        t.WhiteSpaceChars(0, 32);
        double sum = 0;
        while (t.NextToken() != StringTokenizer::TT_EOF) sum += t.GetNumValue();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(BM_TokenizeNumbers)->Unit(benchmark::kMillisecond);

}  // namespace
