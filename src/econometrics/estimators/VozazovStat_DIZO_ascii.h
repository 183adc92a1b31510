#pragma once
// Plots drawn with characters into the engine's text output: an x-y scatter of one or two series against a
// third (a grid with axes, zero lines and marks) and a time-series plot with one 70-character bar per
// observation. Every plot goes to `outputResults`; a caller that wants it in its report installs its report
// text there first.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/EngineContext.h"
#include "econometrics/core/EngineTypes.h"

namespace norvatek {

struct VozazovStat_DIZO_dataset;
class VozazovStat_DIZO_utils;

// Option letters of the plots.
inline constexpr std::int32_t PLOT_OPT_O = 0x4000;   // one scale (x-y: 40 rows)
inline constexpr std::int32_t PLOT_OPT_S = 0x40000;  // time-series plot

class VozazovStat_DIZO_ascii {
public:
    explicit VozazovStat_DIZO_ascii(EngineContext& context = EngineContext::current());

    std::shared_ptr<VozazovStat_DIZO_utils> utils;
    std::shared_ptr<std::string> outputResults = std::make_shared<std::string>();

    // 0, 13, 16 (a one-member list without the time-series flag) or 35.
    EngineError textplot(const RozivList& list, const VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    EngineError ascii_plot(const RozivList& list, const VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    EngineError ascii_scatter(const RozivList& list, const VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    // y2 and y2name may be empty (one series); 35 when a range is missing, nothing drawn.
    EngineError graphyzx(std::span<const double> y1, std::span<const double> y2, std::span<const double> x,
                         std::int64_t n, const std::string& yname, const std::string& y2name,
                         const std::string& xname, std::int32_t opt);
    EngineError graphyx(std::span<const double> y, std::span<const double> x, std::int64_t n,
                        const std::string& yname, const std::string& xname);
    static std::int64_t z_to_xy(std::int64_t v1, std::int64_t v2, std::vector<double>& x, std::vector<double>& y,
                                const VozazovStat_DIZO_dataset& dset);
    static std::int64_t z_to_xyz(std::int64_t v1, std::int64_t v2, std::int64_t v3, std::vector<double>& x,
                                 std::vector<double>& y, std::vector<double>& z, const VozazovStat_DIZO_dataset& dset);
    static void printgx(double x, std::string& out);
    static void bufspace(std::int64_t n, std::string& out);
    static void initpx(std::int64_t w, std::vector<char>& row);
    static void drawline(std::int64_t w, std::string& out);
    static void prntdate(std::int64_t t, std::int64_t n, const VozazovStat_DIZO_dataset& dset, std::string& out);

private:
    EngineContext& m_context;
};

}  // namespace norvatek
