/*
 * Forwards the IMFAttributes calls to one private store, so a class gains attributes just by
 * inheriting. Each override passes its arguments on unchanged and returns the store's HRESULT,
 * which leaves null checks, type checks and locking to AttributeStore. The store is part of the
 * object: its values live as long as the object does, and so do the references it holds to other
 * objects.
 */
#pragma once

// IMFAttributes for any interface that extends it (IMFActivate, media types, samples): each
// object keeps its values in an AttributeStore. `Object` supplies reference counting and
// QueryInterface (a ComObject by default).

#include "platform/winapi/com/ComObject.hpp"
#include "platform/winapi/mf/AttributeStore.hpp"

namespace winapi {

// A class that needs more interfaces or its own QueryInterface passes its own `Object`, which must
// still declare the IMFAttributes methods, or the overrides below do not compile. The base's
// constructors are inherited.
template <typename Interface, typename Object = ComObject<Interface>>
class AttributesImpl : public Object {
public:
    using Object::Object;

    HRESULT GetUINT32(REFGUID key, UINT32* value) override { return store_.getUint32(key, value); }
    HRESULT GetUINT64(REFGUID key, UINT64* value) override { return store_.getUint64(key, value); }
    HRESULT GetGUID(REFGUID key, GUID* value) override { return store_.getGuid(key, value); }
    HRESULT GetStringLength(REFGUID key, UINT32* length) override { return store_.getStringLength(key, length); }
    HRESULT GetString(REFGUID key, LPWSTR buffer, UINT32 size, UINT32* length) override {
        return store_.getString(key, buffer, size, length);
    }
    HRESULT GetAllocatedString(REFGUID key, LPWSTR* value, UINT32* length) override {
        return store_.getAllocatedString(key, value, length);
    }
    HRESULT GetUnknown(REFGUID key, REFIID iid, LPVOID* object) override { return store_.getUnknown(key, iid, object); }
    HRESULT SetUINT32(REFGUID key, UINT32 value) override { return store_.setUint32(key, value); }
    HRESULT SetUINT64(REFGUID key, UINT64 value) override { return store_.setUint64(key, value); }
    HRESULT SetGUID(REFGUID key, REFGUID value) override { return store_.setGuid(key, value); }
    HRESULT SetString(REFGUID key, LPCWSTR value) override { return store_.setString(key, value); }
    HRESULT SetUnknown(REFGUID key, IUnknown* value) override { return store_.setUnknown(key, value); }
    HRESULT DeleteItem(REFGUID key) override { return store_.deleteItem(key); }
    HRESULT DeleteAllItems() override { return store_.deleteAllItems(); }
    HRESULT GetCount(UINT32* count) override { return store_.count(count); }

private:
    // Has its own mutex, so calls on different objects do not block each other.
    AttributeStore store_;
};

}  // namespace winapi
