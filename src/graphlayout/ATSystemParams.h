#pragma once
// The caller-facing parameters of a layout. The kernel maps them onto the physics: precision becomes the
// Barnes-Hut opening threshold; timeout is kept and archived but not used by the layout.

#include "platform/Object.h"

#include <memory>

namespace norvatek {

class ATSystemParams : public platform::Codable {
public:
    double repulsion = 1000.0;
    double stiffness = 600.0;
    double friction = 0.5;
    double deltaTime = 0.02;
    bool gravity = true;
    double precision = 0.6;
    double timeout = 20.0;

    std::shared_ptr<ATSystemParams> copy() const;

    std::string className() const override { return "ATSystemParams"; }
    // Keys "repulsion", "stiffness", "friction", "deltaTime", "precision", "timeout" (single precision)
    // and "gravity".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
};

}  // namespace norvatek
