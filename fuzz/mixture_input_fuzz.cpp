// The mixture library's keyword file with its data file: any pair is read into a run's input or refused
// with one of the library's error codes, never with another failure and never by asking for memory the
// files cannot justify.
//
// Input: the keyword file, a line "====", then the data file (written as "data.txt" beside it, which the
// keyword file names with "DataFile data.txt"); without the line the whole input is the keyword file.

#include "FuzzSupport.h"
#include "segmentation/mixlib/MXLInput.h"
#include "segmentation/mixlib/MixtureErrors.h"

#include <filesystem>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace norvatek;
    fuzz::quietAlerts();
    const std::string_view text = fuzz::asText(data, size);
    const std::size_t split = text.find("\n====\n");
    const std::filesystem::path folder = fuzz::scratchFile("-mixture");
    std::filesystem::create_directories(folder);
    const auto write = [&](const char* name, std::string_view bytes) {
        std::ofstream(folder / name, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    write("run.mxl", text.substr(0, split));
    write("data.txt", split == std::string_view::npos ? std::string_view() : text.substr(split + 6));
    try {
        MXLInput input;
        MXLInputControler(input).readInputFile(folder / "run.mxl");
    } catch (const MixtureError&) {
        // refused with its code
    }
    return 0;
}
