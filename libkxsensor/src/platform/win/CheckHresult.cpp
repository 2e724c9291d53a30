// The check of a result code, raising windows_pal_exception with the call and the code's text.
#include "platform/win/CheckHresult.hpp"

#include <cstdio>

#include "common/Types.hpp"
#include "platform/win/WinText.hpp"
#include "platform/winapi/com/ComError.hpp"

namespace libkxsensor::pal {

namespace {

std::string hresultText(HRESULT hr) {
    char code[16];
    std::snprintf(code, sizeof code, "%x", static_cast<uint32_t>(hr));
    const ComError error(hr);
    return std::string("HResult 0x") + code + ": \"" + lowBytes(error.ErrorMessage()) + "\"";
}

}  // namespace

bool checkHresult(const std::string& call, HRESULT hr, bool raise) {
    if (SUCCEEDED(hr)) {
        return true;
    }
    if (!raise) {
        return false;
    }
    throw windows_pal_exception(call + " returned: " + hresultText(hr));
}

}  // namespace libkxsensor::pal
