// The typed key-value store behind the stand-in's attribute objects.
#include "platform/winapi/mf/AttributeStore.hpp"

#include <cstring>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/com/ComApi.hpp"
#include "platform/winapi/mf/MfErrors.hpp"

namespace winapi {

// Looks the key up and copies the value out while the lock is held, so callers go on working with
// their own copy after it is released. A missing key and a value of another type give different
// errors, and both leave `value` as it was, so a caller can preset a default.
template <typename T>
HRESULT AttributeStore::read(REFGUID key, T& value) const {
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    if (found == values_.end()) {
        return MF_E_ATTRIBUTENOTFOUND;
    }
    const T* held = std::get_if<T>(&found->second);
    if (held == nullptr) {
        return MF_E_INVALIDTYPE;
    }
    value = *held;
    return S_OK;
}

// Stores the value whatever type the key held before: a key set as a UINT32 and then as a string
// holds only the string.
HRESULT AttributeStore::write(REFGUID key, Value value) {
    // Declared before the lock, so it is destroyed after the unlock. Releasing the last reference
    // to an object can run code that calls back into this store, which would deadlock on the
    // non-recursive mutex.
    Value replaced;  // an object released outside the lock
    std::lock_guard lock(mutex_);
    auto [slot, inserted] = values_.try_emplace(key);
    if (!inserted) {
        replaced = std::move(slot->second);
    }
    slot->second = std::move(value);
    return S_OK;
}

HRESULT AttributeStore::getUint32(REFGUID key, UINT32* value) const {
    return value == nullptr ? E_POINTER : read(key, *value);
}

HRESULT AttributeStore::getUint64(REFGUID key, UINT64* value) const {
    return value == nullptr ? E_POINTER : read(key, *value);
}

HRESULT AttributeStore::getGuid(REFGUID key, GUID* value) const {
    return value == nullptr ? E_POINTER : read(key, *value);
}

HRESULT AttributeStore::getStringLength(REFGUID key, UINT32* length) const {
    if (length == nullptr) {
        return E_POINTER;
    }
    std::u16string text;
    const HRESULT hr = read(key, text);
    if (SUCCEEDED(hr)) {
        *length = static_cast<UINT32>(text.size());
    }
    return hr;
}

HRESULT AttributeStore::getString(REFGUID key, LPWSTR buffer, UINT32 size, UINT32* length) const {
    if (buffer == nullptr) {
        return E_POINTER;
    }
    std::u16string text;
    const HRESULT hr = read(key, text);
    if (FAILED(hr)) {
        return hr;
    }
    // The terminating zero needs room too: "abc" fits a size of 4 but not 3. On failure neither
    // the buffer nor `length` is written.
    if (text.size() + 1 > size) {
        return E_NOT_SUFFICIENT_BUFFER;
    }
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    if (length != nullptr) {
        *length = static_cast<UINT32>(text.size());
    }
    return S_OK;
}

HRESULT AttributeStore::getAllocatedString(REFGUID key, LPWSTR* value, UINT32* length) const {
    if (value == nullptr || length == nullptr) {
        return E_POINTER;
    }
    std::u16string text;
    const HRESULT hr = read(key, text);
    if (FAILED(hr)) {
        return hr;
    }
    // The size is in bytes and includes the terminating zero, so "abc" takes 4 * 2 = 8. The
    // outputs are set only after the copy succeeded.
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(WCHAR)));
    if (copy == nullptr) {
        return E_OUTOFMEMORY;
    }
    std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    *value = copy;
    *length = static_cast<UINT32>(text.size());
    return S_OK;
}

HRESULT AttributeStore::getUnknown(REFGUID key, REFIID iid, LPVOID* object) const {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    // Its own reference keeps the object alive, so QueryInterface runs without the store's lock.
    ComPtr<IUnknown> held;
    const HRESULT hr = read(key, held);
    return FAILED(hr) ? hr : held->QueryInterface(iid, object);
}

// The argument's type picks the variant alternative: a key set here answers getUint32, while
// getUint64 gives MF_E_INVALIDTYPE.
HRESULT AttributeStore::setUint32(REFGUID key, UINT32 value) { return write(key, value); }

HRESULT AttributeStore::setUint64(REFGUID key, UINT64 value) { return write(key, value); }

HRESULT AttributeStore::setGuid(REFGUID key, REFGUID value) { return write(key, value); }

HRESULT AttributeStore::setString(REFGUID key, LPCWSTR value) {
    // An empty string is a valid value; only null is refused.
    return value == nullptr ? E_INVALIDARG : write(key, std::u16string(value));
}

HRESULT AttributeStore::setUnknown(REFGUID key, IUnknown* value) {
    return value == nullptr ? E_INVALIDARG : write(key, ComPtr<IUnknown>(value));
}

// Succeeds for a missing key too. The removed value outlives the lock for the same reason as in
// `write`.
HRESULT AttributeStore::deleteItem(REFGUID key) {
    Value removed;
    std::lock_guard lock(mutex_);
    if (auto found = values_.find(key); found != values_.end()) {
        removed = std::move(found->second);
        values_.erase(found);
    }
    return S_OK;
}

HRESULT AttributeStore::deleteAllItems() {
    std::map<GUID, Value, GuidLess> removed;
    std::lock_guard lock(mutex_);
    // The swap empties the store in one step under the lock; the old values are destroyed after
    // the unlock.
    removed.swap(values_);
    return S_OK;
}

HRESULT AttributeStore::count(UINT32* count) const {
    if (count == nullptr) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *count = static_cast<UINT32>(values_.size());
    return S_OK;
}

}  // namespace winapi
