// Where the tests find the real player process.
#pragma once

#include <filesystem>

namespace Pebblon::Testing {

inline std::filesystem::path playerBinary() {
    // The test binary is <build>/tests/test_client, the player <build>/pebblon.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "pebblon";
}

}  // namespace Pebblon::Testing
