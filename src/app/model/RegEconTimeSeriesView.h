#pragma once
// The econometrics and time-series window: model, response, bounds and control settings on the left, the
// four variable browsers in the middle, the output view on the right. Every action is the controller's.

#include "app/model/ModelWindowPane.h"
#include "modelwindows/RegEconTimeSeriesViewController.h"

namespace norvatek {

class RegEconTimeSeriesView : public ModelWindowPane {
    Q_OBJECT
public:
    explicit RegEconTimeSeriesView(QWidget* parent = nullptr);
    RegEconTimeSeriesViewController& controller() { return m_controller; }

private:
    QWidget* buildModelColumn();
    QWidget* buildBrowsers();

    RegEconTimeSeriesViewController m_controller;
};

}  // namespace norvatek
