#pragma once
// The searches of attribute selection: a search walks the attributes or subsets of a dataset with a built
// evaluator and returns the attribute set it chose. Searches that can rank attributes answer
// getRankedOutput and offer the ranked-output operations; a ranking is a Matrix with one row per ranked
// attribute, best first: column 0 the attribute position, column 1 its merit.
//
// Copies are made through the keyed archive, which carries the search's option list ("Options").

#include "attributeselection/ASEvaluation.h"
#include "data/options/OptionHandler.h"
#include "matrix/Matrix.h"
#include "platform/Object.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

// The threshold that means "none" wherever a search keeps a merit threshold (the negative of the largest
// single-precision value); tests for a threshold compare with exactly this value.
inline constexpr double kNoThreshold = -3.4028234663852886e38;

class ASSearch : public platform::Codable, public OptionHandler {
public:
    virtual bool getRankedOutput() const { return false; }
    virtual bool getStartSetHandler() const { return false; }

    // The chosen attribute set, or nothing when the search cannot run (it alerts). `data` may be null for a
    // search that continues its previous run.
    virtual std::optional<std::vector<long>> search(const std::shared_ptr<ASEvaluation>& /*evaluator*/,
                                                    const InstancesDataset* /*data*/) {
        return std::nullopt;
    }
    virtual std::string toString() const { return {}; }

    // ---- Ranked output (the defaults do nothing) ------------------------------------------------------
    virtual std::optional<Matrix> rankedAttributes() { return std::nullopt; }
    virtual void setThreshold(double /*threshold*/) {}
    virtual double getThreshold() const { return 0.0; }
    virtual void setNumToSelect(long /*n*/) {}
    virtual long getNumToSelect() const { return 0; }
    virtual long getCalculatedNumToSelect() { return 0; }
    virtual void setGenerateRanking(bool /*generate*/) {}
    virtual bool getGenerateRanking() const { return false; }

    virtual std::string globalInfo() const { return {}; }

    // A new search of the named class with the options applied; alert "Class Error" and nothing when no
    // search has that name.
    static std::shared_ptr<ASSearch> forName(std::string_view className, std::vector<std::string> options);
    // Copies through the keyed archive; alert "Search Model Error" / "No model classifier set" without a
    // model.
    static std::optional<std::vector<std::shared_ptr<ASSearch>>> makeCopies(const ASSearch* model, long num);

    std::string className() const override { return "ASSearch"; }
    // Key "Options".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
};

// Names the searches that rank; the ranking searches answer the predicate themselves.
class RankedOutputSearch : public ASSearch {
public:
    std::string className() const override { return "RankedOutputSearch"; }
};

// The number of ranking rows whose merit is strictly above the threshold (a merit that is not a number is
// not counted), over all rows.
long countAboveThreshold(const Matrix& ranking, double threshold);

// A start set of 0-based positions written back 1-based with "%lf", separated by "," (2.000000,4.000000).
std::string startIndicesToString(const std::vector<long>& starting);

}  // namespace norvatek
