#pragma once

// The check of a Windows result code after a call.

#include <string>

#include "platform/winapi/base/WinTypes.hpp"

namespace libkxsensor::pal {

// True for a success code. A failure raises windows_pal_exception with the call text,
// " returned: " and the decoded code (HResult 0x<hex>: "<message>"), or returns false without
// a log line when `raise` is false.
bool checkHresult(const std::string& call, HRESULT hr, bool raise = true);

}  // namespace libkxsensor::pal
