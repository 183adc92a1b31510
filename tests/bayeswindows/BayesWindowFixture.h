/*
 * Gives the Bayes window tests a controller that runs on fixed data, so that expected results can
 * be written down in advance. SetUp pins the locale and time zone, window() builds the dataset and
 * a controller reading it through callbacks, and choose() then makes the selections a user would
 * make. The callbacks read m_data from the fixture each time they are called, so a controller must
 * not be used after its fixture is gone, and a second window() call changes the data that an
 * earlier controller sees.
 */
#pragma once
// The Bayes window tests: the workspace fixture (temporary support folder, recorded alerts), a small native
// dataset handed to the window as the current one, and a window over it.

#include "bayeswindows/BayesNetworkModelsController.h"
#include "bayeswindows/Messages.h"
#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "platform/DateFormat.h"
#include "workspace/WorkspaceFixture.h"

#include <unicode/locid.h>

#include <memory>
#include <string>
#include <vector>

namespace norvatek::testing {

class BayesWindowTest : public WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        UErrorCode status = U_ZERO_ERROR;
        // The default locale and time zone hold for the whole process, and number and date texts
        // depend on them.
        icu::Locale::setDefault(icu::Locale("en_US"), status);
        platform::setDefaultTimeZone("UTC");
    }
    void TearDown() override {
        platform::setDefaultTimeZone({});
        WorkspaceFixture::TearDown();
    }

    // 24 rows: Group (3 labels), Sex (2 labels), Age and Height numeric, Visit a date, observation and
    // IDENTIFIER numeric.
    static std::shared_ptr<InstancesDataset> sampleData() {
        AttributeList list{AttributeProperties::numeric("observation"),
                           AttributeProperties::nominal("Group", {"a", "b", "c"}),
                           AttributeProperties::nominal("Sex", {"f", "m"}),
                           AttributeProperties::numeric("Age"),
                           AttributeProperties::numeric("Height"),
                           AttributeProperties::date("Visit"),
                           AttributeProperties::numeric("IDENTIFIER")};
        auto data = InstancesDataset::create("people", list, 24);
        for (int i = 0; i < 24; ++i) {
            // Group changes with each row and Sex with every second one, so the six combinations
            // occur four times each in 24 rows. Row 5 has group 2, sex 0, Age 26.0000001, Height
            // 155 and IDENTIFIER 105.
            const double group = i % 3, sex = (i / 2) % 2;
            data->add(*Instance::make(1.0, {double(i), group, sex, 20.0 + 3 * group + (i % 5) + 0.0000001,
                                            150.0 + 10 * sex + (i % 7), 1.4e9 + 86400.0 * i, 100.0 + i}));
        }
        return data;
    }

    std::unique_ptr<BayesNetworkModelsController> window(std::string format = "zorid") {
        m_data = sampleData();
        BayesDataSource source;
        source.instances = [this] { return m_data; };
        source.variableNames = [this] {
            std::vector<std::string> names;
            for (long a = 0; a < m_data->numAttributes(); ++a) names.push_back(m_data->attributeIndex(a)->name());
            return names;
        };
        source.format = [format] { return std::optional<std::string>(format); };
        auto controller = std::make_unique<BayesNetworkModelsController>(source);
        // The window is set up before it is told of the data, the order in which choose() then
        // finds it ready.
        controller->awakeFromNib();
        controller->newDataLoaded();
        return controller;
    }

    // Chooses the dependent and the predictors (browser selection) and the model.
    static void choose(BayesNetworkModelsController& w, const std::string& model, const std::string& dependent,
                       const std::vector<std::string>& predictors) {
        // A failed ASSERT leaves only this helper; the calling test runs on with the selection
        // incomplete.
        ASSERT_TRUE(w.dependentVariable.select(dependent));
        w.selectDependent();
        auto& browser = w.variablesBrowserBayes;
        // Each row's flag is written, which also clears earlier choices. A predictor that is not
        // among the rows is passed over silently.
        for (std::size_t i = 0; i < browser.rows.size(); ++i)
            browser.selected[i] = std::find(predictors.begin(), predictors.end(), browser.rows[i]) != predictors.end();
        ASSERT_TRUE(w.bayesModels.select(model));
        w.modelSelection();
    }

    std::shared_ptr<InstancesDataset> m_data;
};

}  // namespace norvatek::testing
