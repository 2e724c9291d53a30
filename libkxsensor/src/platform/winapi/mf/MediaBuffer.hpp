#pragma once

// Media buffers: a block of memory with a maximum and a current length. Lock hands out the
// memory and may be nested; every Lock is balanced by one Unlock.

#include <cstdint>

#include "platform/winapi/com/Unknown.hpp"

struct IMFMediaBuffer : IUnknown {
    using Base = IUnknown;
    static constexpr IID iid = winapi::guid("caf6127a-060c-473b-b33b-f01f7c0e4358");

    // `maxLength` and `currentLength` may be null.
    virtual HRESULT Lock(BYTE** buffer, DWORD* maxLength, DWORD* currentLength) = 0;
    // MF_E_INVALIDREQUEST without a Lock to balance.
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetCurrentLength(DWORD* length) = 0;
};

namespace winapi {

// Buffer locks of the whole process, so tests can tell whether a buffer was left locked.
struct MediaBufferLocks {
    uint64_t taken = 0;       // Lock calls that succeeded
    int64_t outstanding = 0;  // of those, not yet balanced by an Unlock
};

MediaBufferLocks mediaBufferLocks();

}  // namespace winapi
