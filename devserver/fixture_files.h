// Reading the development server's fixture files.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace sorvik::dev {

// The file's bytes; empty when it cannot be read.
inline std::string read_fixture_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace sorvik::dev
