// The fuzz target's seed corpus replayed in every build (the target aborts on any difference from the
// reference), so that an edit sequence that once failed keeps being tried.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

TEST(TextModelFuzzSeeds, EverySeedRunsClean) {
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TEXT_MODEL_SEEDS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0)
            << entry.path();
        ++seeds;
    }
    EXPECT_GT(seeds, 0) << "the corpus is found";
}

} // namespace
