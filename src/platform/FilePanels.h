#pragma once
// The file panels a window supplies to its controller, one vocabulary for every window family: what an
// open panel answered, and the open and save panels that several families ask for. Tests supply their own.

#include <functional>
#include <optional>
#include <string>

namespace norvatek {

// What a file panel answered: a path chosen, the panel cancelled, or a failure (after its alert).
struct PanelChoice {
    enum class Outcome { Chosen, Cancelled, Failed };
    Outcome outcome = Outcome::Cancelled;
    std::string path;
};

// The open panel (one file, no folders) and the save panel (a destination, or nothing when cancelled).
struct FilePanels {
    std::function<PanelChoice()> openFile;
    std::function<std::optional<std::string>()> saveFile;
};

}  // namespace norvatek
