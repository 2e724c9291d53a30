// The message of a failed Windows call with the system's text for the last error.
#include "platform/win/WinapiError.hpp"

#include "platform/winapi/base/FormatMessage.hpp"
#include "platform/winapi/base/LastError.hpp"
#include "platform/winapi/base/LocalMemory.hpp"

namespace libkxsensor::pal {

namespace {

std::string lastErrorMessage(const std::string& call) {
    const DWORD code = GetLastError();
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string message = call + " Last Error: ";
    if (length > 0 && text != nullptr) {
        message.append(text, length);
    }
    LocalFree(text);
    return message + "\n";
}

}  // namespace

winapi_error::winapi_error(const std::string& call) : std::runtime_error(lastErrorMessage(call)) {}

}  // namespace libkxsensor::pal
