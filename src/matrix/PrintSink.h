#pragma once
// The print sink of the econometrics engine as the matrix printers see it: it says which output format a
// report is wanted in and takes the text. The engine's own sink record implements it; the matrix library
// only asks the format and appends text, so it needs nothing else of the engine.

#include <string_view>

namespace norvatek {

class PrintSink {
public:
    // Format bits of `format()`.
    static constexpr int kPlain = 0x01;
    static constexpr int kTeX = 0x02;
    static constexpr int kDocument = 0x04;
    static constexpr int kRTF = 0x08;
    static constexpr int kTeXEquation = 0x20;
    static constexpr int kCSV = 0x80;
    static constexpr int kHasMinus = 0x800;

    virtual ~PrintSink() = default;

    // The whole format word (a set of the bits above).
    virtual int format() const = 0;
    // The CSV field delimiter.
    virtual char delimiter() const = 0;
    // Appends text to the report the sink writes into.
    virtual void append(std::string_view text) = 0;

    bool plainFormat() const { return (format() & kPlain) != 0; }
    bool texFormat() const { return (format() & kTeX) != 0; }
    bool rtfFormat() const { return (format() & kRTF) != 0; }
    bool csvFormat() const { return (format() & kCSV) != 0; }
};

}  // namespace norvatek
