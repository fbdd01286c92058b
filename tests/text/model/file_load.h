#pragma once
// Loading the text model from a file of a test's own, read on demand through a cache far smaller than
// the file, with regions of scanning that cut it at odd places.

#include "platform/text/model/text_model.h"

#include <string>

namespace model_tests {

// A file in the test's temporary folder, removed with this.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& bytes);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Blocks of the least size, two in the cache; scan regions of an odd size.
inline constexpr platform::text::OriginalBytes::CacheShape kTinyCache{platform::text::OriginalBytes::kLongestPiece, 2};
inline constexpr std::size_t kOddRegion = 3 * 16 * 1024 + 1;

// Loads `file` into `model` on demand; fails the test when the file cannot be scanned.
void loadOnDemand(platform::text::TextModel& model, const ScratchFile& file);

enum class LoadWay { InMemory, OnDemand };
const char* nameOf(LoadWay way);

} // namespace model_tests
