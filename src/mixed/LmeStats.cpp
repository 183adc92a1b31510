/*
 * Writes the opening part of a mixed-model report and then runs the fit, handing the same text on
 * to the fitter. The model request and the labels of the individuals must be in place before the
 * call, because both the header and the fit read them. Effects dropped from the design are also
 * dropped from the names passed on, so that names and fitted columns agree. The outcome comes back
 * as a code, a convergence flag and a status line.
 */
#include "mixed/LmeStats.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <cmath>

#include "mixed/Messages.h"
#include "platform/StatusLine.h"

namespace norvatek {

namespace {

// A count as the text of a number: whole values without decimals.
std::string numberText(double v) {
    // The 1e15 bound keeps the cast within the range of long long and turns infinity away, which
    // passes the floor test; 12.0 gives "12" and 2.5 gives "2.5".
    return v == std::floor(v) && std::abs(v) < 1e15 ? fmt::format("{}", static_cast<long long>(v)) : fmt::format("{}", v);
}

// Cuts at the first marker, so "clinic_SUB_ID2" becomes "clinic"; a name without it comes back
// whole.
std::string beforeSubId(const std::string& name) {
    const auto at = name.find("_SUB_ID");
    return at == std::string::npos ? name : name.substr(0, at);
}

}  // namespace

std::int64_t LmeStats::fitMixedModel(MixedModelCall& call) {
    platform::StopScope running;
    platform::setMessage(mixedmsg::kFittingMixed);
    // Bound by reference, so the assignment below changes the shared string itself and other
    // holders of it see the new text.
    std::string& out = *outputResults;
    out = "Mixed Effects Model\n";
    call.info = 0;
    if (call.nr != 0) {
        out += " Newton Raphson (NR) Algorithm (profile likelihood)\n";
        out += fmt::sprintf("   Number of EM iterations done before NR iterations begin = %ld\n", static_cast<long>(call.nem));
    } else {
        out += " EM Algorithm\n";
    }
    out += " ";
    out += call.rml != 0 ? " RML Estimation\n" : " ML Estimation\n";
    out += fmt::sprintf(" Number of fixed effects (length of beta): %ld\n", static_cast<long>(call.p));
    if (!call.omitted.empty()) {
        out += mixedmsg::kOmittedCollinear;
        for (const auto& name : call.omitted) out += " " + name;
        out += " \n";
    }
    out += fmt::sprintf(" Number of random effects (length of b sub i): %ld\n", static_cast<long>(call.q));
    if (!call.omittedRandom.empty()) {
        out += mixedmsg::kOmittedCollinear;
        for (const auto& name : call.omittedRandom) out += " " + name;
        out += " \n";
    }
    out += fmt::sprintf(" Number of individuals (level 1 micro units): %ld\n", static_cast<long>(call.m));
    out += " Individual composed from the following grouping variables:\n";
    // Grouping by "clinic_SUB_ID" and "ward" prints "clinic*ward"; without a list the line stays
    // empty.
    if (lmeModel && lmeModel->grouping_Effects) {
        const auto& grouping = *lmeModel->grouping_Effects;
        for (std::size_t g = 0; g < grouping.size(); ++g) out += (g == 0 ? "" : "*") + beforeSubId(grouping[g]);
    }
    out += "\n===============================\n\n";
    out += " Observations per individual:\n";
    out += " Individual:\t  Observations\n";
    // A single individual gets its count without a label.
    if (call.m < 2) {
        if (!call.nvec.empty()) out += "Number of Observations:\t " + numberText(call.nvec.front()) + "\n";
    } else {
        for (std::int64_t i = 0; i < call.m; ++i) {
            const auto k = static_cast<std::size_t>(i);
            // Labels and counts are matched by position, and whichever list is too short yields
            // empty text instead of a read past its end.
            const std::string label = k < xRay->size() ? (*xRay)[k] : std::string();
            out += label + ":\t " + (k < call.nvec.size() ? numberText(call.nvec[k]) : std::string()) + "\n";
        }
    }
    out += "\n";
    if (call.betaj == 0) {
        out += " The fixed effects will only be calculated at the last iteration.\n";
        out += " This has no impact on the parameter estimates.\n";
        out += " \n";
    }
    if (call.bjob == 0) {
        out += " The random effects will only be calculated at the last iteration.\n";
        out += " This has no impact on the parameter  estimates.\n";
        out += " ";
    }
    out += fmt::sprintf(" Maximum iterations: \t%ld\n", static_cast<long>(call.maxit));
    out += "==================================\n\n";
    out += " ";

    static const std::vector<std::string> none;
    const LmeModelStructure* spec = lmeModel.get();
    const auto list = [&](const TextList& l) -> const std::vector<std::string>& { return l ? *l : none; };
    // The report names the fixed effects that were fitted.
    std::vector<std::string> fixed = spec ? list(spec->fixed_Effects) : none;
    // Works on a copy, so the model's own list keeps the omitted names. With "INTERCEPT", "dose"
    // and "dose2" requested and "dose2" omitted, two names remain for two columns.
    for (const auto& name : call.omitted) {
        const auto at = std::find(fixed.begin(), fixed.end(), name);
        if (at != fixed.end()) fixed.erase(at);
    }
    // The same for the random effects, whose columns come first in the design.
    std::vector<std::string> random = spec ? list(spec->random_Effects) : none;
    for (const auto& name : call.omittedRandom) {
        const auto at = std::find(random.begin(), random.end(), name);
        if (at != random.end()) random.erase(at);
    }
    const auto code = linearMixedRegression(call, spec ? spec->response : std::string(), fixed, random,
                                            spec ? spec->trace : 0, *xRay, out, traceStream);
    // A fit that stopped with a code also counts as converged here, so the flag has meaning only
    // when the code is 0; the code must be checked first.
    converged = code != 0 || call.converged;
    platform::clearMessage(converged ? mixedmsg::kFitDone : mixedmsg::kEmNotConvergedStatus);
    return code;
}

}  // namespace norvatek
