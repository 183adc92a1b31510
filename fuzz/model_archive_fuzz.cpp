// Model archives: a trained naive Bayes model is archived, the input changes bytes of that archive (or, when
// its first byte is odd, stands for a whole archive itself), and the result is loaded. A sealed archive with
// any byte changed is refused; whatever loads predicts every training row without failing.
//
// Input: first byte even: pairs of (position: two bytes, little-endian, modulo the archive's size; value
// XORed into that byte). First byte odd: the rest is the archive.

#include "FuzzSupport.h"
#include "classifiers/bayes/BayesClasses.h"
#include "classifiers/bayes/NaiveBayes.h"
#include "classifiers/framework/FrameworkClasses.h"
#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "platform/KeyedArchive.h"

#include <exception>
#include <vector>

namespace {

using namespace norvatek;

struct Trained {
    std::shared_ptr<InstancesDataset> data;
    std::vector<std::uint8_t> archive;
};

const Trained& trained() {
    static const Trained model = [] {
        registerClassifierFrameworkClasses();
        registerBayesClasses();
        AttributeList attributes{AttributeProperties::numeric("x"), AttributeProperties::nominal("k", {"u", "v", "w"}),
                                 AttributeProperties::nominal("class", {"a", "b"})};
        auto data = InstancesDataset::create("fuzz", std::move(attributes), 12);
        for (int i = 0; i < 12; ++i)
            data->add(*Instance::make(1.0, {i * 0.5, static_cast<double>(i % 3), static_cast<double>(i % 2)}));
        data->setClassIndex(2);
        NaiveBayes learner;
        learner.buildClassifier(*data);
        return Trained{data, platform::KeyedArchiver::archivedData(learner)};
    }();
    return model;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietAlerts();
    const Trained& model = trained();
    if (size == 0) return 0;
    std::vector<std::uint8_t> bytes;
    bool changed = false;
    if (data[0] % 2 == 0) {
        bytes = model.archive;
        for (std::size_t i = 1; i + 2 < size; i += 3) {
            const std::size_t at = (data[i] | (static_cast<std::size_t>(data[i + 1]) << 8)) % bytes.size();
            bytes[at] ^= data[i + 2];
            changed = changed || data[i + 2] != 0;
        }
        changed = changed && bytes != model.archive;
    } else {
        bytes.assign(data + 1, data + size);
    }
    std::shared_ptr<AbstractClassifier> loaded;
    try {
        loaded = platform::KeyedUnarchiver::unarchiveWithData<AbstractClassifier>(bytes);
    } catch (const platform::ArchiveError&) {
        return 0;
    }
    fuzz::require(!changed, "an archive with a changed byte is refused");
    if (!loaded) return 0;
    try {
        for (const auto& row : model.data->enumerateInstances()) (void)loaded->distributionForInstance(*row);
    } catch (const NorvatekError&) {
        // A loaded model of another shape may refuse these rows; it must not fail otherwise.
    }
    return 0;
}
