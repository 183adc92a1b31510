#pragma once
// Pictures of the windows for a person to look at. They are written only when NORVATEK_SCREENSHOT_DIR names
// the folder to write to (scripts/test.sh sets it under a virtual display); each saved file is named on the
// output as "screenshot: <path>".

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>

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

}  // namespace norvatek::testing

// Skips the calling test when no screenshot folder is set.
#define NORVATEK_SKIP_WITHOUT_SCREENSHOTS()                                   \
    do {                                                                      \
        if (::norvatek::testing::screenshotFolder().isEmpty())                \
            GTEST_SKIP() << "NORVATEK_SCREENSHOT_DIR is not set";             \
    } while (false)
