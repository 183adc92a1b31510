// The layout tests run without windows; the cloud tests render text, which needs Qt's GUI application.
#include "SeededDraws.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    norvatek::testing::seedEveryTestFromItsName();
    return RUN_ALL_TESTS();
}
