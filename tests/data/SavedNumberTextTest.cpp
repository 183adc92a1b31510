// The texts the savers write for numbers, over a dense table of values: the CSV saver writes the shortest
// text that reads back, the native format the six-decimal text wherever that reads back and the shortest
// text otherwise. The short decimal writer that now writes the commonest values directly must write those
// very bytes.

#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/io/CSVSaver.h"
#include "platform/ShortDecimal.h"

#include <gtest/gtest.h>
#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace norvatek {
namespace {

// The values: k-decimal numbers at every magnitude (as a reader makes them from their texts), their
// neighbouring doubles, the edges of the writer's range, values that are not finite, and random doubles.
std::vector<double> denseValues() {
    std::vector<double> values;
    const auto both = [&values](double v) {
        values.push_back(v);
        values.push_back(-v);
    };
    std::mt19937_64 engine(124);
    for (int k = 0; k <= 8; ++k) {
        const double ten = std::pow(10.0, k);
        for (std::int64_t i = 1; i <= 3000; ++i) both(static_cast<double>(i) / ten);
        for (int e = 3; e <= 16; ++e) {
            std::uniform_int_distribution<std::int64_t> digits(1, static_cast<std::int64_t>(std::pow(10.0, e)));
            for (int n = 0; n < 1000; ++n) {
                const double v = static_cast<double>(digits(engine)) / ten;
                both(v);
                both(std::nextafter(v, 0.0));
                both(std::nextafter(v, 2 * v));
            }
        }
    }
    for (const double v : {1e-4, 1e9, 999999999.999999, 999999999.9999995, 0.99999995, 9.9999995, 0.9999995,
                           99999.9999995, 1e-5, 1e-6, 1e-7, 1e15, 1e16, 1e20, 0.1 + 0.2, 1.0 / 3.0,
                           9007199254740992.0, 123456789.123456, 100000.0, 1e6, 0.5e-4, 0.00015})
        for (const double w : {v, std::nextafter(v, 0.0), std::nextafter(v, 2 * v)}) both(w);
    for (const double v : {0.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max(), std::numeric_limits<double>::min()})
        both(v);
    values.push_back(std::numeric_limits<double>::quiet_NaN());
    std::uniform_real_distribution<double> exponent(-6.0, 11.0);
    std::uniform_int_distribution<std::uint64_t> bits;
    for (int n = 0; n < 50000; ++n) {
        both(std::pow(10.0, exponent(engine)));
        std::uint64_t pattern = bits(engine);
        double v;
        std::memcpy(&v, &pattern, sizeof v);
        values.push_back(v);
    }
    return values;
}

// The native format's text for a number, the long way: the six-decimal text when it reads back (-0 with
// its sign), else the shortest.
std::string nativeText(double value) {
    std::string text = Utilities::doubleToString(value, 6);
    if (!std::isfinite(value)) return text;
    double back = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), back);
    if (res.ec == std::errc() && back == value && std::signbit(back) == std::signbit(value)) return text;
    return fmt::format("{}", value);
}

TEST(SavedNumberText, BothSaversWriteEachValueAsBefore) {
    const std::vector<double> values = denseValues();
    constexpr std::size_t kWidth = 1000;
    AttributeList attributes;
    for (std::size_t c = 0; c < kWidth; ++c) attributes.push_back(AttributeProperties::numeric(fmt::format("x{}", c)));
    const auto header = InstancesDataset::create("numbers", std::move(attributes), 0);
    std::size_t written = 0;
    for (std::size_t first = 0; first < values.size(); first += kWidth) {
        std::vector<double> row(values.begin() + static_cast<std::ptrdiff_t>(first),
                                values.begin() + static_cast<std::ptrdiff_t>(std::min(values.size(), first + kWidth)));
        std::string native, csv;
        for (std::size_t c = 0; c < row.size(); ++c) {
            const double v = row[c];
            if (c > 0) native += ',', csv += ',';
            native += std::isnan(v) ? "?" : nativeText(v);
            csv += std::isnan(v) ? "?" : std::isinf(v) ? (v > 0 ? "Infinity" : "-Infinity") : fmt::format("{}", v);
            char text[platform::kShortDecimalRoom];
            if (platform::writeShortDecimal(text, v)) ++written;
        }
        const std::size_t width = row.size();
        const auto instance = Instance::make(1.0, row);
        EXPECT_EQ(instance->toString(), native) << "values from " << first;
        if (width == kWidth) {
            instance->setDataset(header.get());
            EXPECT_EQ(CSVSaver::instanceToString(*instance, *header), csv) << "values from " << first;
        }
    }
    // A good share of the table is written by the short decimal writer (the rest the long way).
    EXPECT_GT(written, values.size() / 10);
}

TEST(SavedNumberText, ShortDecimalsOnlyWhereTheyAreTheShortestPlainText) {
    struct Case {
        double value;
        const char* text;  // nullptr: left to the savers' long way
    };
    const Case cases[] = {{1234.567, "1234.567"}, {-0.5, "-0.5"},       {3.0, "3"},
                          {1e-4, "0.0001"},       {-120000.0, "-120000"}, {123456789.123456, "123456789.123456"},
                          {0.1 + 0.2, nullptr},   {1.0 / 3.0, nullptr}, {1e-5, nullptr},
                          {1e9, nullptr},         {0.0, nullptr},       {-0.0, nullptr},
                          {std::nan(""), nullptr}, {-std::numeric_limits<double>::infinity(), nullptr}};
    for (const Case& c : cases) {
        char text[platform::kShortDecimalRoom];
        const char* end = platform::writeShortDecimal(text, c.value);
        if (!c.text) {
            EXPECT_EQ(end, nullptr) << c.value;
        } else {
            ASSERT_NE(end, nullptr) << c.value;
            EXPECT_EQ(std::string(text, static_cast<std::size_t>(end - text)), c.text);
        }
    }
}

}  // namespace
}  // namespace norvatek
