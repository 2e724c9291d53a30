// UTF-8 and wide-text conversion, the working directory, file checks and absolute paths.
#include "common/PathUtils.hpp"

#include <cstdlib>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "common/StringConversion.hpp"

namespace libkxsensor {

namespace {

// Turns UTF-8 into wide text and back, and answers questions about paths. Both conversions put
// U+FFFD where the input cannot be represented, so bad input never stops a conversion. The wide
// fileExists converts its path and defers to the narrow one. fullPath works on the text of the
// path alone, asking currentDirectory for a prefix when the path is relative, so symbolic links
// are not resolved.
constexpr char32_t kReplacement = 0xFFFD;

// Encodes whatever it is given, so callers must first rule out surrogates and values past
// U+10FFFF. U+20AC takes the three-byte branch and comes out as E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::wstring utf8ToWide(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // pass the ASCII test below.
        const auto lead = static_cast<unsigned char>(text[i++]);
        if (lead < 0x80) {
            out.push_back(static_cast<wchar_t>(lead));
            continue;
        }
        // Continuation bytes needed, the lead's payload, and the range the first continuation
        // byte must fall in (which excludes overlong forms, surrogates and values past U+10FFFF).
        int needed = 0;
        char32_t cp = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            needed = 2;
            cp = lead & 0x0F;
            // E0 9F would spell a value below 0x800 in three bytes, and ED A0 would start the
            // surrogates at U+D800.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            needed = 3;
            cp = lead & 0x07;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            out.push_back(static_cast<wchar_t>(kReplacement));
            continue;
        }
        int taken = 0;
        while (taken < needed && i < text.size()) {
            const auto next = static_cast<unsigned char>(text[i]);
            if (next < low || next > high) {
                // i stays on the offending byte: E2 82 41 yields one U+FFFD and then the letter A.
                break;
            }
            cp = (cp << 6) | (next & 0x3F);
            // Only the first continuation byte has a narrowed range; later ones may be anything
            // from 80 to BF.
            low = 0x80;
            high = 0xBF;
            ++i;
            ++taken;
        }
        // A truncated sequence is replaced as a whole; the byte that broke it starts anew.
        out.push_back(static_cast<wchar_t>(taken == needed ? cp : kReplacement));
    }
    return out;
}

std::string wideToUtf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (const wchar_t c : text) {
        const auto cp = static_cast<char32_t>(c);
        const bool encodable = cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        appendUtf8(out, encodable ? cp : kReplacement);
    }
    return out;
}

std::string currentDirectory() {
    // Given a null buffer, getcwd allocates one large enough, which must be released with free.
    const std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    return cwd ? std::string(cwd.get()) : std::string();
}

bool fileExists(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so a link to a directory gives false, as does a dangling one.
    return !path.empty() && stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool fileExists(const std::wstring& path) { return fileExists(wideToUtf8(path)); }

std::string fullPath(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    std::string absolute = path;
    if (path.front() != '/') {
        const std::string cwd = currentDirectory();
        if (cwd.empty()) {
            return {};
        }
        absolute = cwd + "/" + path;
    }
    std::vector<std::string> steps;
    for (std::string& step : split(absolute, std::string("/"))) {
        if (step == "..") {
            // At the root there is nothing to drop, so /../a resolves to /a.
            if (!steps.empty()) {
                steps.pop_back();
            }
        } else if (step != ".") {
            steps.push_back(std::move(step));
        }
    }
    std::string result;
    for (const std::string& step : steps) {
        result += "/" + step;
    }
    // All steps can cancel out, as in /a/.., and the root must still be written as one slash.
    if (result.empty() || absolute.back() == '/') {
        result += "/";
    }
    return result;
}

}  // namespace libkxsensor
