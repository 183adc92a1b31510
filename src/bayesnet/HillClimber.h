#pragma once
// Hill climbing over single-arc changes: each step applies the addition, deletion or (when asked)
// reversal of one arc that improves the score most, until none improves it. HillClimber keeps the local
// score change of every possible addition and deletion in a cache and refreshes only the entries of the
// nodes whose parents changed; HillClimberGlobal scores every candidate by cross-validation.

#include "bayesnet/ParentSet.h"
#include "bayesnet/ScoreSearch.h"

#include <memory>
#include <optional>

namespace norvatek::bayesnet {

// One candidate change of the arc tail -> head.
struct Operation {
    static constexpr long OPERATION_ADD = 0;
    static constexpr long OPERATION_DEL = 1;
    static constexpr long OPERATION_REVERSE = 2;

    long m_nTail = 0;
    long m_nHead = 0;
    long m_nOperation = 0;
    // The change of the local score, or (global searches) the network's score after the change.
    double m_fDeltaScore = -1e100;

    bool equals(const Operation& other) const {
        return m_nOperation == other.m_nOperation && m_nHead == other.m_nHead && m_nTail == other.m_nTail;
    }
};

// Score changes of adding / deleting the arc tail -> head, indexed [tail][head].
class Cache {
public:
    explicit Cache(long n);
    void put(const Operation& operation, double value);
    // A reversal is the deletion of tail -> head plus the addition of head -> tail.
    double get(const Operation& operation) const;

private:
    long m_n;
    std::vector<double> m_fDeltaScoreAdd;
    std::vector<double> m_fDeltaScoreDel;
};

}  // namespace norvatek::bayesnet

namespace norvatek {

// The options the two climbers share: -P, -R, -N (and -X for the local one).
struct HillClimberSettings {
    bool m_bUseArcReversal = false;
};

class HillClimber : public LocalScoreSearchAlgorithm {
public:
    static constexpr long kMaxSteps = 1001;
    std::string className() const override { return "HillClimber"; }
    static std::string globalInfo();
    static std::string useArcReversalTipText();

    void search(BayesNet& network, const InstancesDataset& data) override;
    void initCache(BayesNet& network, const InstancesDataset& data);
    void updateCache(long head, long attributes, const ParentSet& parents);
    std::optional<bayesnet::Operation> getOptimalOperation(BayesNet& network, const InstancesDataset& data);
    void performOperation(BayesNet& network, const InstancesDataset& data,
                          const bayesnet::Operation& operation);
    void applyArcAddition(BayesNet& network, long head, long tail, const InstancesDataset& data);
    void applyArcDeletion(BayesNet& network, long head, long tail, const InstancesDataset& data);
    virtual bool isNotTabu(const bayesnet::Operation& /*operation*/) const { return true; }

    void setUseArcReversal(bool on) { m_settings.m_bUseArcReversal = on; }
    bool getUseArcReversal() const { return m_settings.m_bUseArcReversal; }

    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    // Every setting, "UseArcReversal" included.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    std::unique_ptr<bayesnet::Cache> m_Cache;
    HillClimberSettings m_settings;
};

class HillClimberGlobal : public GlobalScoreSearchAlgorithm {
public:
    std::string className() const override { return "HillClimberGlobal"; }

    void search(BayesNet& network, const InstancesDataset& data) override;
    std::optional<bayesnet::Operation> getOptimalOperation(BayesNet& network, const InstancesDataset& data);
    void performOperation(BayesNet& network, const InstancesDataset& data,
                          const bayesnet::Operation& operation);
    virtual bool isNotTabu(const bayesnet::Operation& /*operation*/) const { return true; }

    void setUseArcReversal(bool on) { m_settings.m_bUseArcReversal = on; }
    bool getUseArcReversal() const { return m_settings.m_bUseArcReversal; }

    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    HillClimberSettings m_settings;
};

}  // namespace norvatek
