#pragma once

// Splitting and trimming the texts of the emulator preload's environment variables.

#include <string_view>
#include <vector>

namespace kxemu {

std::vector<std::string_view> splitAt(std::string_view text, char separator);
std::string_view trimmed(std::string_view text);

}  // namespace kxemu
