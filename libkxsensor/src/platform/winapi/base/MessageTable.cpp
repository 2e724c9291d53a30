// The system message texts of the error codes the stand-in produces.
#include "platform/winapi/base/MessageTable.hpp"

#include <unordered_map>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/mf/MfErrors.hpp"

namespace winapi {

namespace {

const std::unordered_map<DWORD, std::string_view>& messages() {
    static const std::unordered_map<DWORD, std::string_view> table = {
        {ERROR_SUCCESS, "The operation completed successfully.\r\n"},
        {ERROR_INVALID_FUNCTION, "Incorrect function.\r\n"},
        {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
        {ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
        {ERROR_INVALID_HANDLE, "The handle is invalid.\r\n"},
        {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command.\r\n"},
        {ERROR_INVALID_DATA, "The data is invalid.\r\n"},
        {ERROR_OUTOFMEMORY, "Not enough memory resources are available to complete this operation.\r\n"},
        {ERROR_NOT_READY, "The device is not ready.\r\n"},
        {ERROR_GEN_FAILURE, "A device attached to the system is not functioning.\r\n"},
        {ERROR_NOT_SUPPORTED, "The request is not supported.\r\n"},
        {ERROR_INVALID_PARAMETER, "The parameter is incorrect.\r\n"},
        {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small.\r\n"},
        {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists.\r\n"},
        {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long.\r\n"},
        {ERROR_MORE_DATA, "More data is available.\r\n"},
        {ERROR_NO_MORE_ITEMS, "No more data is available.\r\n"},
        {ERROR_MR_MID_NOT_FOUND, "The system cannot find message text for the message number.\r\n"},
        {ERROR_INVALID_FLAGS, "Invalid flags.\r\n"},
        {ERROR_SERVICE_NOT_ACTIVE, "The service has not been started.\r\n"},
        {ERROR_NO_UNICODE_TRANSLATION,
         "No mapping for the Unicode character exists in the target multi-byte code page.\r\n"},
        {ERROR_DEVICE_NOT_CONNECTED, "The device is not connected.\r\n"},
        {ERROR_NOT_FOUND, "Element not found.\r\n"},
        {ERROR_SET_NOT_FOUND, "The property set specified does not exist on the object.\r\n"},
        {ERROR_UNKNOWN_REVISION, "The revision level is unknown.\r\n"},
        {ERROR_INVALID_SECURITY_DESCR, "The security descriptor structure is invalid.\r\n"},
        {ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle.\r\n"},
        {ERROR_CANNOT_FIND_WND_CLASS, "Cannot find window class.\r\n"},
        {ERROR_CLASS_ALREADY_EXISTS, "Class already exists.\r\n"},
        {ERROR_CLASS_DOES_NOT_EXIST, "Class does not exist.\r\n"},
        {ERROR_CLASS_HAS_WINDOWS, "Class still has open windows.\r\n"},
        {ERROR_INVALID_INDEX, "Invalid index.\r\n"},
        {ERROR_INVALID_USER_BUFFER, "The supplied user buffer is not valid for the requested operation.\r\n"},

        {static_cast<DWORD>(E_NOTIMPL), "Not implemented\r\n"},
        {static_cast<DWORD>(E_NOINTERFACE), "No such interface supported\r\n"},
        {static_cast<DWORD>(E_POINTER), "Invalid pointer\r\n"},
        {static_cast<DWORD>(E_FAIL), "Unspecified error\r\n"},
        {static_cast<DWORD>(E_UNEXPECTED), "Catastrophic failure\r\n"},
        {static_cast<DWORD>(RPC_E_CHANGED_MODE), "Cannot change thread mode after it is set.\r\n"},

        {static_cast<DWORD>(MF_E_PLATFORM_NOT_INITIALIZED), "Platform not initialized. Please call MFStartup().\r\n"},
        {static_cast<DWORD>(MF_E_INVALIDREQUEST), "The request is invalid in the current state.\r\n"},
        {static_cast<DWORD>(MF_E_INVALIDSTREAMNUMBER), "The stream number provided was invalid.\r\n"},
        {static_cast<DWORD>(MF_E_INVALIDMEDIATYPE),
         "The data specified for the media type is invalid, inconsistent, or not supported by this object.\r\n"},
        {static_cast<DWORD>(MF_E_NO_MORE_TYPES), "There are no more media types available.\r\n"},
        {static_cast<DWORD>(MF_E_INVALIDTYPE), "The attribute holds a value of another type.\r\n"},
        {static_cast<DWORD>(MF_E_BAD_STARTUP_VERSION), "The version given to MFStartup is not supported.\r\n"},
        {static_cast<DWORD>(MF_E_ATTRIBUTENOTFOUND), "The requested attribute was not found.\r\n"},
        {static_cast<DWORD>(MF_E_HW_MFT_FAILED_START_STREAMING), "The camera could not start streaming.\r\n"},
        {static_cast<DWORD>(MF_E_SHUTDOWN), "The object was shut down.\r\n"},
    };
    return table;
}

}  // namespace

std::optional<std::string_view> systemMessage(DWORD messageId) {
    const auto& table = messages();
    if (auto found = table.find(messageId); found != table.end()) {
        return found->second;
    }
    if ((messageId & 0xFFFF0000u) == 0x80070000u) {
        if (auto found = table.find(messageId & 0xFFFFu); found != table.end()) {
            return found->second;
        }
    }
    return std::nullopt;
}

}  // namespace winapi
