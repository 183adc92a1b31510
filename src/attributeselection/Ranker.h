#pragma once
// The search for single-attribute evaluators: it asks the evaluator for the merit of every attribute on its
// own, orders the attributes from best to worst (of equal merits, the higher position first) and works out
// how many to retain: a fixed number, or all whose merit lies above a threshold. The class attribute and
// the attributes of the start set are left out of the ranking.

#include "attributeselection/ASSearch.h"
#include "data/options/Range.h"

namespace norvatek {

class Ranker : public ASSearch {
public:
    Ranker();

    bool getRankedOutput() const override { return true; }
    bool getStartSetHandler() const override { return false; }
    // A ranker always ranks.
    bool getGenerateRanking() const override { return true; }
    void setGenerateRanking(bool /*generate*/) override {}

    // The evaluated attributes, best first (the whole ranking; cutting it is the caller's business).
    std::optional<std::vector<long>> search(const std::shared_ptr<ASEvaluation>& evaluator,
                                            const InstancesDataset* data) override;
    // Alert "Reorder Attributes" and an empty ranking before any search.
    std::optional<Matrix> rankedAttributes() override;
    long getCalculatedNumToSelect() override;
    std::string toString() const override;
    // Start set, threshold and last search forgotten; the number to select stays.
    void resetOptions();

    bool inStarting(long attribute) const;
    void determineNumToSelectFromThreshold(const Matrix& ranking);
    std::string startSetToString() const;

    void setStartSet(std::string_view startSet) { m_startRange.setRanges(startSet); }
    std::string getStartSet() const { return m_startRange.getRanges(); }
    void setThreshold(double threshold) override { m_threshold = threshold; }
    double getThreshold() const override { return m_threshold; }
    void setNumToSelect(long n) override { m_numToSelect = n; }
    long getNumToSelect() const override { return m_numToSelect; }

    std::string numToSelectTipText() const;
    std::string thresholdTipText() const;
    std::string generateRankingTipText() const {
        return "A constant option. Ranker is only capable of generating  attribute rankings.";
    }
    std::string startSetTipText() const;

    // -P, -T, -N.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    std::string className() const override { return "Ranker"; }

private:
    std::optional<std::vector<long>> m_starting;
    Range m_startRange;
    std::optional<std::vector<long>> m_attributeList;
    std::optional<std::vector<double>> m_attributeMerit;
    bool m_hasClass = false;
    long m_classIndex = 0;
    long m_numAttribs = 0;
    double m_threshold = kNoThreshold;
    long m_numToSelect = -1;
    long m_calculatedNumToSelect = -1;
};

}  // namespace norvatek
