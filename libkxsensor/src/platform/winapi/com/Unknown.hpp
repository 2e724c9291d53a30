#pragma once

// The root interface of every COM object: reference counting and interface queries.
// Interfaces name their identifier `iid` and the interface they extend `Base`.

#include "platform/winapi/base/Guid.hpp"
#include "platform/winapi/base/WinTypes.hpp"

struct IUnknown {
    static constexpr IID iid = winapi::guid("b568576a-8c29-41a9-bbed-5b6cea30bbe7");

    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;  // objects go by Release only
};

inline constexpr const IID& IID_IUnknown = IUnknown::iid;

namespace winapi {

template <typename Interface>
constexpr const IID& uuidof() {
    return Interface::iid;
}

}  // namespace winapi
