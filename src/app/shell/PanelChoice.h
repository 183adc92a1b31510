#pragma once
// What a file dialog answered, as the controllers' file panels report it: the path, or a cancel when the
// dialog gave none.

#include "platform/FilePanels.h"

#include <QString>

namespace norvatek {

inline PanelChoice panelChoice(const QString& path) {
    if (path.isEmpty()) return {PanelChoice::Outcome::Cancelled, {}};
    return {PanelChoice::Outcome::Chosen, path.toStdString()};
}

}  // namespace norvatek
