#pragma once

// Device nodes by DEVINST in the current host's tree. Results are CONFIGRET codes; the last
// error is not touched.

#include "platform/winapi/base/WinTypes.hpp"
#include "platform/winapi/host/DeviceNode.hpp"

using CONFIGRET = DWORD;

inline constexpr CONFIGRET CR_SUCCESS = 0x00;
inline constexpr CONFIGRET CR_INVALID_POINTER = 0x03;
inline constexpr CONFIGRET CR_INVALID_FLAG = 0x04;
inline constexpr CONFIGRET CR_INVALID_DEVNODE = 0x05;
inline constexpr CONFIGRET CR_NO_SUCH_DEVNODE = 0x0D;
inline constexpr CONFIGRET CR_BUFFER_SMALL = 0x1A;

// The length of the node's instance id in WCHARs, without the terminating zero.
CONFIGRET CM_Get_Device_ID_Size(PULONG length, DEVINST devInst, ULONG flags);
// The buffer needs room for the id and its terminating zero, else CR_BUFFER_SMALL.
CONFIGRET CM_Get_Device_IDW(DEVINST devInst, PWSTR buffer, ULONG bufferLength, ULONG flags);
// CR_NO_SUCH_DEVNODE for a root of the tree.
CONFIGRET CM_Get_Parent(DEVINST* parent, DEVINST devInst, ULONG flags);
