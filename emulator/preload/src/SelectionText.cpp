// Splitting and trimming the texts of the emulator preload's environment variables.
#include "SelectionText.hpp"

namespace kxemu {

// Cuts and trims without copying characters: the results are views, so the caller's text must
// outlive them. Splitting yields at least one part and keeps empty ones: "a,,b" gives "a", "" and
// "b", and an empty text gives one empty part.
std::vector<std::string_view> splitAt(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (size_t end = text.find(separator); end != std::string_view::npos; end = text.find(separator)) {
        parts.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    parts.push_back(text);
    return parts;
}

std::string_view trimmed(std::string_view text) {
    const size_t start = text.find_first_not_of(" \t");
    // Substr would throw for a start of npos.
    if (start == std::string_view::npos) {
        return {};
    }
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

}  // namespace kxemu
