#pragma once
// The texts the platform layer shows itself: alerts about the working folders and window fields, and the
// status of a save that waits.

namespace norvatek::platformmsg {

// "Caches" is there but is no folder (a file, a pipe, a link to a file or a loop of links), or it is missing
// and cannot be made: it is left as it is, and the session keeps its temporary files elsewhere.
inline constexpr const char* kApplicationSupportFileError = "Application Support File Error";
inline constexpr const char* kCachesNotAFolder =
    "\"{}\" is not a folder Norvatek can keep its temporary files in ({}). It is left as it is; this session "
    "keeps its temporary files in \"{}\" instead.";

// A window field that needs a number holds other text: the field as the window labels it, then its text.
inline constexpr const char* kNotANumberTitle = "Not a Number";
inline constexpr const char* kFieldNotANumber =
    "The field \"{}\" needs a number, written with \".\" as its decimal point: \"{}\" is not one.";

// A save into a named pipe that has no reader yet waits for one, saying so on the status line; a stop ends the
// wait, and the save fails with the reason.
inline constexpr const char* kWaitingForReader = "Waiting for a reader of {}";
inline constexpr const char* kStoppedWaitingForReader = "stopped while it waited for a reader of the pipe";

}  // namespace norvatek::platformmsg
