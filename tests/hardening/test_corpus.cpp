// Every seed and every saved finding of the fuzzers, through the same judges
// the fuzz targets use, in the ordinary build: what the fuzzer once found
// stays a test after the fuzzer has moved on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixtures.h"
#include "oracles.h"

namespace {

struct Input {
    std::string name;
    std::string bytes;
};

std::vector<Input> inputsIn(const std::string& folder)
{
    std::vector<Input> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file())
            inputs.push_back({entry.path().filename().string(), readFile(entry.path().string())});
    }
    return inputs;
}

using Judge = const char* (*)(const char*, const uint8_t*, size_t);

void judgeAll(const std::string& folder, Judge judge, size_t atLeast)
{
    const std::vector<Input> inputs = inputsIn(folder);
    // An empty or missing folder would make this test pass on nothing.
    ASSERT_GE(inputs.size(), atLeast) << folder;
    TempDir dir;
    for (const Input& input : inputs) {
        const std::string path = dir.file(input.name);
        writeFile(path, input.bytes);
        const char* verdict =
            judge(path.c_str(), reinterpret_cast<const uint8_t*>(input.bytes.data()), input.bytes.size());
        EXPECT_EQ(verdict, nullptr) << input.name << ": " << verdict;
    }
}

TEST(FuzzCorpus, TgaReaderJudgedRightOnEverySeedAndFinding)
{
    judgeAll(std::string(FUZZ_CORPUS_DIR) + "/tga", judgeTgaReader, 20);
}

TEST(FuzzCorpus, TextLoaderJudgedRightOnEverySeedAndFinding)
{
    judgeAll(std::string(FUZZ_CORPUS_DIR) + "/text", judgeTextLoader, 5);
}

}  // namespace
