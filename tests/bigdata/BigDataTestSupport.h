#pragma once
// Helpers of the big-data tests: the sample data, fixture files and jobs run on them.

#include "bigdata/ChunkedJob.h"
#include "data/TempFolder.h"

#include <fstream>
#include <string>
#include <vector>

namespace norvatek::testing {

inline const std::string kTestData = NORVATEK_SHARED_DATA_DIR "/TestData.csv";
inline const std::string kTestDataBlanks = NORVATEK_FIXTURES_DIR "/bigdata/TestDataBlanks.csv";

inline std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline std::vector<std::string> splitCommas(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i)
        if (i == line.size() || line[i] == ',') {
            out.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    return out;
}

// Sets the job up from option elements and runs it in this process.
inline bool runJob(ChunkedJob& job, std::vector<std::string> options) {
    job.setOptions(options);
    return job.runJob();
}

}  // namespace norvatek::testing
