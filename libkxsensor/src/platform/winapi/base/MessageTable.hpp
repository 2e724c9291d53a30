#pragma once

// The system's message texts: Win32 error codes and the result codes the stand-in uses. Each
// text ends with a carriage return and line feed, as the system's messages do.

#include <optional>
#include <string_view>

#include "platform/winapi/base/WinTypes.hpp"

namespace winapi {

// The text for a message id; a result code of the Win32 facility finds its Win32 code's text.
std::optional<std::string_view> systemMessage(DWORD messageId);

}  // namespace winapi
