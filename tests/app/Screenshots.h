#pragma once
// Pictures of the windows for a person to look at. They are written only when NORVATEK_SCREENSHOT_DIR names
// the folder to write to (scripts/test.sh sets it under a virtual display); each saved file is named on the
// output as "screenshot: <path>".

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace norvatek::testing {

// The folder the pictures go to; empty when none are wanted.
inline QString screenshotFolder() {
    return qEnvironmentVariable("NORVATEK_SCREENSHOT_DIR");
}

namespace detail {
template <typename Picture>
void savePicture(const Picture& picture, const char* name) {
    const QString folder = screenshotFolder();
    if (folder.isEmpty()) return;
    const QString path = QDir(folder).filePath(QString::fromUtf8(name));
    ASSERT_FALSE(picture.isNull()) << name;
    ASSERT_TRUE(picture.save(path)) << qPrintable(path);
    std::printf("screenshot: %s\n", qPrintable(path));
}
}  // namespace detail

// Saves the picture as `name` in the screenshot folder; does nothing when no folder is set.
inline void saveScreenshot(const QImage& picture, const char* name) {
    detail::savePicture(picture, name);
}
inline void saveScreenshot(const QPixmap& picture, const char* name) {
    detail::savePicture(picture, name);
}
// Grabs the widget only when a folder is set, so that the tests that run without one stay as they are.
inline void saveScreenshot(QWidget& widget, const char* name) {
    if (screenshotFolder().isEmpty()) return;
    saveScreenshot(widget.grab(), name);
}

// A small laptop's screen, 1366 x 768, or on a screen scaled up the free area where that is smaller (1920 x
// 1080 at scale 1.5 offers 1280 x 720 points less its panels): the size the readability tests give their
// window.
inline QSize smallScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize laptop(1366, 768);
    if (!screen || screen->devicePixelRatio() <= 1.0) return laptop;
    return laptop.boundedTo(screen->availableGeometry().size());
}

// "<name>-<w>x<h>.png" for a picture of a window of that size.
inline std::string sizedName(const char* name, QSize size) {
    return std::string(name) + "-" + std::to_string(size.width()) + "x" + std::to_string(size.height()) + ".png";
}

}  // namespace norvatek::testing

// Skips the calling test when no screenshot folder is set.
#define NORVATEK_SKIP_WITHOUT_SCREENSHOTS()                                   \
    do {                                                                      \
        if (::norvatek::testing::screenshotFolder().isEmpty())                \
            GTEST_SKIP() << "NORVATEK_SCREENSHOT_DIR is not set";             \
    } while (false)
