#pragma once

// What host controllers and hubs answer to the USB I/O controls, from the device tree.

#include "platform/winapi/base/WinTypes.hpp"
#include "platform/winapi/host/DeviceTree.hpp"

namespace winapi {

struct IoBuffers {
    const BYTE* input;
    DWORD inputSize;
    BYTE* output;  // may be the input buffer
    DWORD outputSize;
};

// Each returns ERROR_SUCCESS or the error to report, and sets the bytes written.
DWORD hostControllerControl(const DeviceTree& tree, const DeviceNode& controller, DWORD code, const IoBuffers& io,
                            DWORD& written);
DWORD hubControl(const DeviceTree& tree, const DeviceNode& hub, DWORD code, const IoBuffers& io, DWORD& written);

}  // namespace winapi
