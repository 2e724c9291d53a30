#pragma once

// The message of a result code: the system's text without its final line break, or a fallback.

#include <string>

#include "platform/winapi/base/WinTypes.hpp"

class ComError {
public:
    explicit ComError(HRESULT code);

    // The system's text for the code; without one, "IDispatch error #n" for the dispatch range
    // 0x80040201 to 0x8004FFFF (n = low word - 0x200), else "Unknown error 0x" and the code.
    const WCHAR* ErrorMessage() const { return message_.c_str(); }

private:
    std::u16string message_;
};
