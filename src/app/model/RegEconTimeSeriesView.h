#pragma once
// The econometrics and time-series window: model, response, bounds and control settings on the left, the
// four variable browsers in the middle, the output view on the right. Every action is the controller's.

#include "app/model/ModelWindowPane.h"
#include "modelwindows/RegEconTimeSeriesViewController.h"

namespace norvatek {

class RegEconTimeSeriesView : public ModelWindowPane {
    Q_OBJECT
public:
    // The window reads `dataset` (the application's when null).
    explicit RegEconTimeSeriesView(QWidget* parent = nullptr,
                                   std::shared_ptr<const CurrentDataset> dataset = nullptr);
    RegEconTimeSeriesViewController& controller() { return m_controller; }

private:
    QWidget* buildModelColumn();
    QWidget* buildBrowsers();

    RegEconTimeSeriesViewController m_controller;
};

}  // namespace norvatek
