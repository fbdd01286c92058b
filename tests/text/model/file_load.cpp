/*
 * Gives the text model's tests scratch files with chosen bytes, removed when their object goes,
 * and loads such a file into a model that reads it on demand.
 */
#include "file_load.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace model_tests {

ScratchFile::ScratchFile(const std::string& bytes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "text-model-XXXXXX").string();
    // mkstemp writes the chosen name over the X's, so the path is taken from the pattern only
    // after this call.
    const int fd = ::mkstemp(pattern.data());
    EXPECT_GE(fd, 0);
    m_path = pattern;
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

ScratchFile::~ScratchFile() {
    ::unlink(m_path.c_str());
}

void loadOnDemand(platform::text::TextModel& model, const ScratchFile& file) {
    const int fd = ::open(file.path().c_str(), O_RDONLY);
    // A fatal assertion leaves only this function, so the caller goes on with a model that was not
    // loaded.
    ASSERT_GE(fd, 0);
    struct stat info {};
    ASSERT_EQ(::fstat(fd, &info), 0);
    auto prepared = platform::text::TextModel::prepareFile(fd, file.path(), platform::text::identityOf(info), nullptr,
                                                           kTinyCache, kOddRegion);
    ASSERT_TRUE(prepared.ok()) << prepared.error().code();
    model.load(std::move(prepared).value());
}

const char* nameOf(LoadWay way) {
    return way == LoadWay::InMemory ? "in memory" : "on demand";
}

} // namespace model_tests
