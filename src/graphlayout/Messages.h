#pragma once
// Texts of the graph layout and word clouds: log lines and alerts.

namespace norvatek::graphlayoutmsg {

// Barnes-Hut tree.
inline constexpr const char* kCouldNotSetQuad = "Could not set quad for node!";
inline constexpr const char* kShouldNotBeZero = "Should not be zero?";

// Kernel.
inline constexpr const char* kKernelStarted = "Kernel started.";
inline constexpr const char* kKernelStopped = "Kernel stopped.";

// Physics: a layout brought back within the reach of its lengths (its largest coordinate).
inline constexpr const char* kLayoutBeyondReach =
    "The layout reached {:g} from its centre, beyond the reach of its lengths: it is shrunk around the "
    "centre, keeping its shape.";
inline constexpr const char* kParticleWithoutPlace =
    "A particle whose position was not a number was placed anew near the centre.";

// Layout system.
inline constexpr const char* kOverwroteNode =
    "Overwrote user data for a node... Be sure this is what you wanted.";
inline constexpr const char* kOverwroteEdge =
    "Overwrote user data for an edge... Be sure this is what you wanted.";

// Word clouds: the status line while the words are placed.
inline constexpr const char* kPlacingWords = "Placing the words of the cloud: %ld of %ld";
inline constexpr const char* kWordsPlaced = "Word cloud built: %ld of %ld words placed.";

// Word clouds: saving the picture.
inline constexpr const char* kSaveDataError = "Save Data Error!";
inline constexpr const char* kDataNotSaved = "The data was not saved: %s";
inline constexpr const char* kNoImage = "the cloud has no picture to save";

}  // namespace norvatek::graphlayoutmsg
