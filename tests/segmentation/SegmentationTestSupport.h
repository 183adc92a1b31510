#pragma once
// Helpers of the segmentation tests: the committed reference numbers and small files in a temporary
// folder.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace norvatek::testing {

// The numbers of tests/fixtures/segmentation/<name>, in reading order.
inline std::vector<double> loadNumbers(const std::string& name) {
    std::ifstream file(std::string(NORVATEK_FIXTURES_DIR) + "/segmentation/" + name);
    std::vector<double> values;
    for (double v; file >> v;) values.push_back(v);
    return values;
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
                 ("norvatek-segmentation-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        // A folder of this name can only be left by an ended process that had our number.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
        std::filesystem::create_directories(m_path);
    }
    // NORVATEK_KEEP_TEMP keeps the folder for a look at what a test wrote.
    ~TempFolder() {
        if (!std::getenv("NORVATEK_KEEP_TEMP")) std::filesystem::remove_all(m_path);
    }
    std::string write(const std::string& name, const std::string& contents) const {
        const auto path = m_path / name;
        std::ofstream(path, std::ios::binary) << contents;
        return path.string();
    }
    std::string path(const std::string& name) const { return (m_path / name).string(); }
    std::string folder() const { return m_path.string(); }
    // The whole contents of a file of the folder (empty when it does not exist).
    std::string read(const std::string& name) const {
        std::ifstream in(m_path / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(m_path / name); }

private:
    std::filesystem::path m_path;
};

}  // namespace norvatek::testing
