#pragma once
// The engine's print sink as the matrix printers see it: the format and delimiter of a PRN record, and
// the report text that the printing object appends to. It adds no text path of its own.

#include <string>
#include <string_view>

#include "econometrics/core/PRN.h"
#include "matrix/PrintSink.h"

namespace norvatek {

class PrnSink : public PrintSink {
public:
    PrnSink(const PRN* prn, std::string& report) : m_prn(prn), m_report(report) {}

    int format() const override { return prn_format(m_prn); }
    char delimiter() const override { return prn_delim(m_prn); }
    void append(std::string_view text) override { m_report.append(text); }

private:
    const PRN* m_prn;
    std::string& m_report;
};

}  // namespace norvatek
