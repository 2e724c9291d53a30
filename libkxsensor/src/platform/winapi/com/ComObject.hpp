#pragma once

// Base of the stand-in's COM objects: an atomic reference count and QueryInterface over the
// interfaces the object implements and the interfaces those extend.

#include <atomic>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/com/ComPtr.hpp"
#include "platform/winapi/com/Unknown.hpp"

namespace winapi {

template <typename... Interfaces>
class ComObject : public Interfaces... {
    static_assert(sizeof...(Interfaces) > 0);

public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        if (iid == IUnknown::iid) {
            *object = static_cast<IUnknown*>(static_cast<First*>(this));
        } else {
            ((*object = *object != nullptr ? *object : match<Interfaces>(static_cast<Interfaces*>(this), iid)), ...);
        }
        if (*object == nullptr) {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

    ULONG AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }

    ULONG Release() override {
        const ULONG remaining = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (remaining == 0) {
            delete this;
        }
        return remaining;
    }

protected:
    ComObject() = default;
    ~ComObject() override = default;

private:
    using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;

    template <typename Interface, typename Self>
    static void* match(Self* self, REFIID iid) {
        if (iid == Interface::iid) {
            return static_cast<Interface*>(self);
        }
        if constexpr (std::is_same_v<typename Interface::Base, IUnknown>) {
            return nullptr;
        } else {
            return match<typename Interface::Base>(self, iid);
        }
    }

    std::atomic<ULONG> refs_{0};
};

// A new object with its first reference held by the result.
template <typename T, typename... Args>
ComPtr<T> makeComObject(Args&&... args) {
    return ComPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace winapi
