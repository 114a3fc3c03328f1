#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace lockhaul::testing {

/// The whole file as bytes; empty when it cannot be read (the comparison that follows fails).
inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace lockhaul::testing
