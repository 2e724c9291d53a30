#pragma once

// Media Foundation attribute stores: values of a few types under GUID keys, safe to use from
// several threads. A missing key gives MF_E_ATTRIBUTENOTFOUND, a value of another type
// MF_E_INVALIDTYPE. Strings are counted in WCHARs without the terminating zero.

#include "platform/winapi/com/Unknown.hpp"

struct IMFAttributes : IUnknown {
    using Base = IUnknown;
    static constexpr IID iid = winapi::guid("e937fb30-f078-42a4-807c-abf15c7e8669");

    virtual HRESULT GetUINT32(REFGUID key, UINT32* value) = 0;
    virtual HRESULT GetUINT64(REFGUID key, UINT64* value) = 0;
    virtual HRESULT GetGUID(REFGUID key, GUID* value) = 0;
    virtual HRESULT GetStringLength(REFGUID key, UINT32* length) = 0;
    // `size` is the buffer's room in WCHARs, terminating zero included; a string that does not
    // fit gives E_NOT_SUFFICIENT_BUFFER. `length` may be null.
    virtual HRESULT GetString(REFGUID key, LPWSTR buffer, UINT32 size, UINT32* length) = 0;
    // The copy is CoTaskMemAlloc'ed; free it with CoTaskMemFree.
    virtual HRESULT GetAllocatedString(REFGUID key, LPWSTR* value, UINT32* length) = 0;
    virtual HRESULT GetUnknown(REFGUID key, REFIID iid, LPVOID* object) = 0;
    virtual HRESULT SetUINT32(REFGUID key, UINT32 value) = 0;
    virtual HRESULT SetUINT64(REFGUID key, UINT64 value) = 0;
    virtual HRESULT SetGUID(REFGUID key, REFGUID value) = 0;
    virtual HRESULT SetString(REFGUID key, LPCWSTR value) = 0;
    virtual HRESULT SetUnknown(REFGUID key, IUnknown* value) = 0;
    virtual HRESULT DeleteItem(REFGUID key) = 0;
    virtual HRESULT DeleteAllItems() = 0;
    virtual HRESULT GetCount(UINT32* count) = 0;
};

// An object that makes another (a device source) on request; its attributes describe it.
struct IMFActivate : IMFAttributes {
    using Base = IMFAttributes;
    static constexpr IID iid = winapi::guid("91665475-2033-4ea7-b767-1ba4bb044dd1");
};

HRESULT MFCreateAttributes(IMFAttributes** attributes, UINT32 initialSize);
