#pragma once

// Path helpers: UTF-8 and wide text, the working directory, existence checks and absolute paths.

#include <string>

// Paths are UTF-8 text; wide text holds one code point per wchar_t. None of these throws for
// a bad path: failure gives an empty text or false.
namespace libkxsensor {

// Each malformed UTF-8 sequence becomes U+FFFD.
std::wstring utf8ToWide(const std::string& text);
// Each code point that UTF-8 cannot encode (surrogates, values above U+10FFFF) becomes U+FFFD.
std::string wideToUtf8(const std::wstring& text);

// The whole working directory; empty when it cannot be read.
std::string currentDirectory();

// True when the path names something that exists and is not a directory.
bool fileExists(const std::string& path);
bool fileExists(const std::wstring& path);

// The path made absolute against the working directory, with "." and ".." steps and repeated
// separators removed lexically; the path need not exist. A trailing separator is kept.
std::string fullPath(const std::string& path);

}  // namespace libkxsensor
