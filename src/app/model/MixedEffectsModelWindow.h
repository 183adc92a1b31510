#pragma once
// The mixed-effects model window: response, formulas, iterations, algorithm and criterion on the left,
// the four variable browsers in the middle, the output view on the right. Every action is the
// controller's.

#include "app/model/ModelWindowPane.h"
#include "modelwindows/MixedEffectsModelWindowController.h"

namespace norvatek {

class MixedEffectsModelWindow : public ModelWindowPane {
    Q_OBJECT
public:
    // The window reads `dataset` (the application's when null).
    explicit MixedEffectsModelWindow(QWidget* parent = nullptr,
                                     std::shared_ptr<const CurrentDataset> dataset = nullptr);
    MixedEffectsModelWindowController& controller() { return m_controller; }

private:
    QWidget* buildModelColumn();
    QWidget* buildBrowsers();

    MixedEffectsModelWindowController m_controller;
};

}  // namespace norvatek
