#pragma once

// The values behind every IMFAttributes of the stand-in (see AttributesImpl.hpp).

#include <map>
#include <mutex>
#include <string>
#include <variant>

#include "platform/winapi/com/ComPtr.hpp"
#include "platform/winapi/mf/Attributes.hpp"

namespace winapi {

class AttributeStore {
public:
    HRESULT getUint32(REFGUID key, UINT32* value) const;
    HRESULT getUint64(REFGUID key, UINT64* value) const;
    HRESULT getGuid(REFGUID key, GUID* value) const;
    HRESULT getStringLength(REFGUID key, UINT32* length) const;
    HRESULT getString(REFGUID key, LPWSTR buffer, UINT32 size, UINT32* length) const;
    HRESULT getAllocatedString(REFGUID key, LPWSTR* value, UINT32* length) const;
    HRESULT getUnknown(REFGUID key, REFIID iid, LPVOID* object) const;
    HRESULT setUint32(REFGUID key, UINT32 value);
    HRESULT setUint64(REFGUID key, UINT64 value);
    HRESULT setGuid(REFGUID key, REFGUID value);
    HRESULT setString(REFGUID key, LPCWSTR value);
    HRESULT setUnknown(REFGUID key, IUnknown* value);
    HRESULT deleteItem(REFGUID key);
    HRESULT deleteAllItems();
    HRESULT count(UINT32* count) const;

private:
    using Value = std::variant<UINT32, UINT64, GUID, std::u16string, ComPtr<IUnknown>>;

    // The value under the key when it holds a T; else the failure to report.
    template <typename T>
    HRESULT read(REFGUID key, T& value) const;
    HRESULT write(REFGUID key, Value value);

    mutable std::mutex mutex_;
    std::map<GUID, Value, GuidLess> values_;
};

}  // namespace winapi
