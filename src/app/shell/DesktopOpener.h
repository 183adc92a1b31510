#pragma once
// Hands a local file to the desktop's opener (xdg-open), which finds the application for its type, and
// says once the opener has ended whether it took the file. It does not where the desktop has no opener,
// or no application for the type (a workbench without a desktop environment): the opener then ends with
// an error, which the toolkit's own way of opening documents hides.

#include <QString>

#include <functional>

namespace norvatek {

// Called once, on the interface thread, with whether the opener took the file.
using OpenerAnswer = std::function<void(bool taken)>;
using DesktopOpener = std::function<void(const QString& path, OpenerAnswer answer)>;

void openWithDesktop(const QString& path, OpenerAnswer answer);
// Replaces the opener (tests); returns the one before. An empty opener puts the desktop's back.
DesktopOpener setDesktopOpener(DesktopOpener opener);

// The application the desktop has registered for a type of file ("application/pdf"), by the name of its
// desktop entry, asked of xdg-mime; empty where none is registered or the desktop cannot say. Without one the
// opener only tries one program after another, for seconds, before it gives up, so a caller with a viewer
// of its own asks first. Called once, on the interface thread.
using ApplicationAnswer = std::function<void(const QString& application)>;
using ApplicationQuery = std::function<void(const QString& mimeType, ApplicationAnswer answer)>;

void defaultDesktopApplication(const QString& mimeType, ApplicationAnswer answer);
// Replaces the query (tests); returns the one before. An empty query puts the desktop's back.
ApplicationQuery setDefaultApplicationQuery(ApplicationQuery query);

}  // namespace norvatek
