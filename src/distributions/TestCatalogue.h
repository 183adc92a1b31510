#pragma once
// The catalogue of hypothesis tests: the "TestStatistics" property list among the application's resources,
// a dictionary with the keys "Parametric Statistics" and "Non Parametric Statistics", each mapping a
// test's display name to its description. The distribution objects start their test-result record from
// it, and they are made often (every matrix makes one), so the resource is read once per process and
// shared read-only.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace norvatek {

class TestCatalogue {
public:
    // The two dictionaries (display name -> description), in file order; empty objects when absent.
    const nlohmann::ordered_json& parametric() const { return m_parametric; }
    const nlohmann::ordered_json& nonParametric() const { return m_nonParametric; }
    // The union of both: the non-parametric entries first, then the parametric ones (an entry of the
    // second replaces one of the same name).
    const std::shared_ptr<const nlohmann::ordered_json>& merged() const { return m_merged; }

    // Reads the property list at `path`. Throws NorvatekError naming the file when it cannot be read or
    // is not a property list of that shape.
    static TestCatalogue read(const std::string& path);
    // The resource, read on first use. A missing or unreadable resource gives an empty catalogue (logged).
    static const TestCatalogue& shared();

private:
    TestCatalogue(nlohmann::ordered_json parametric, nlohmann::ordered_json nonParametric);

    nlohmann::ordered_json m_parametric;
    nlohmann::ordered_json m_nonParametric;
    std::shared_ptr<const nlohmann::ordered_json> m_merged;
};

}  // namespace norvatek
