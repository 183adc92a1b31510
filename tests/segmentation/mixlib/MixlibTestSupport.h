#pragma once
// Helpers of the mixture library tests: the committed reference numbers and small files in a temporary
// folder.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "segmentation/mixlib/MixtureErrors.h"

namespace norvatek::testing {

// The code of the mixture error the work raises, 0 when it raises none.
inline int codeOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const MixtureError& error) {
        return error.code();
    }
    return 0;
}

// The rows of tests/fixtures/segmentation/<name>: a name, then numbers.
inline std::map<std::string, std::vector<double>> loadReference(const std::string& name) {
    std::ifstream file(std::string(NORVATEK_FIXTURES_DIR) + "/segmentation/" + name);
    std::map<std::string, std::vector<double>> rows;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string key;
        in >> key;
        double value;
        while (in >> value) rows[key].push_back(value);
    }
    return rows;
}

// A folder of its own for one test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        static int counter = 0;
        m_path = std::filesystem::temp_directory_path() /
                 ("norvatek-mixlib-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    std::string write(const std::string& name, const std::string& contents) const {
        const auto path = m_path / name;
        std::ofstream(path, std::ios::binary) << contents;
        return path.string();
    }
    std::string path(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

}  // namespace norvatek::testing
