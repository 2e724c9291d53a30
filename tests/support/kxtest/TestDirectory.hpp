#pragma once

// The fresh directories each test process runs in.

#include <filesystem>

namespace kxtest {

// The private parent folder made for this test process, and the working directory inside it.
// The library looks for its configuration in the working directory, its parent and the
// parent's subfolders, and makes "Log/" there, so every test gets both to itself.
const std::filesystem::path& privateParentDirectory();
const std::filesystem::path& workingDirectory();

// Writes a file below the working directory (folders are made as needed) and returns its path.
std::filesystem::path writeFile(const std::filesystem::path& relative, const std::string& content);

}  // namespace kxtest
