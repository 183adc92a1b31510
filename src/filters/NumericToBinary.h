#pragma once
// Replaces every numeric attribute except the class by a nominal attribute "name_binarized" with the
// labels "0" and "1": 0 for a value of exactly zero, 1 for any other known value, missing stays missing.
// The options of NominalToBinary are accepted and change nothing here.

#include "filters/NominalToBinary.h"

namespace norvatek {

class NumericToBinary : public NominalToBinary {
public:
    bool setInputFormat(const InstancesDataset& instanceInfo) override;
    void buildOutputFormat() override;
    void convertInstance(const Instance& instance) override;
    std::string globalInfo() const override {
        return "Converts all numeric attributes into binary attributes (apart from the class attribute, if "
               "set): if the value of the numeric attribute is exactly zero, the value of the new attribute "
               "will be zero. If the value of the numeric attribute is missing, the value of the new "
               "attribute will be missing. Otherwise, the value of the new attribute will be one. The new "
               "attributes will be nominal.";
    }

    std::string className() const override { return "NumericToBinary"; }

protected:
    const char* inputErrorTitle() const override;
};

}  // namespace norvatek
