#pragma once
// The caller-facing parameters of a layout. The kernel maps them onto the physics: precision becomes the
// Barnes-Hut opening threshold; timeout is kept and archived but not used by the layout.
//
// The kernel holds the object itself, not a copy: edits made before its queued hand-over runs are seen.
// The hand-over runs on the layout's own queue while the interface may edit the object, so every field is
// read and written atomically.

#include "platform/Object.h"

#include <atomic>
#include <memory>

namespace norvatek {

class ATSystemParams : public platform::Codable {
public:
    ATSystemParams() = default;
    ATSystemParams(const ATSystemParams& other);
    ATSystemParams& operator=(const ATSystemParams& other);

    std::atomic<double> repulsion{1000.0};
    std::atomic<double> stiffness{600.0};
    std::atomic<double> friction{0.5};
    std::atomic<double> deltaTime{0.02};
    std::atomic<bool> gravity{true};
    std::atomic<double> precision{0.6};
    std::atomic<double> timeout{20.0};

    std::shared_ptr<ATSystemParams> copy() const;

    std::string className() const override { return "ATSystemParams"; }
    // Keys "repulsion", "stiffness", "friction", "deltaTime", "precision", "timeout" (single precision)
    // and "gravity".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
};

}  // namespace norvatek
