#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Reads text files shipped beside the program (under assetsRoot()) and keeps each text after
// its first successful read, so readers of the same file share it. Safe to call from any thread.
namespace korvex::asset_text {

// A data file above this size is refused rather than read into memory.
inline constexpr std::int64_t kMaxAssetBytes = 64LL * 1024 * 1024;

struct Result {
    std::shared_ptr<const std::string> text;  // none on failure
    std::string error;                        // why it failed
};

// `path` is relative to the assets folder, e.g. "competitions/10m_finals_APM.json".
Result read(const std::string& path);

// Forgets every kept text (tests that rewrite a file in place).
void clearCache();

}  // namespace korvex::asset_text
