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

namespace detail {

template <typename Interface, typename Self>
void* match(Self* self, REFIID iid) {
    if (iid == Interface::iid) {
        return static_cast<Interface*>(self);
    }
    if constexpr (std::is_same_v<typename Interface::Base, IUnknown>) {
        return nullptr;
    } else {
        return match<typename Interface::Base>(self, iid);
    }
}

// The interface pointer of `self` for the identifier among Interfaces and their bases (IUnknown
// through the first), with a reference added; E_NOINTERFACE when there is none.
template <typename... Interfaces, typename Self>
HRESULT queryInterfaces(Self* self, REFIID iid, void** object) {
    using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (iid == IUnknown::iid) {
        *object = static_cast<IUnknown*>(static_cast<First*>(self));
    } else {
        ((*object = *object != nullptr ? *object : match<Interfaces>(static_cast<Interfaces*>(self), iid)), ...);
    }
    if (*object == nullptr) {
        return E_NOINTERFACE;
    }
    static_cast<IUnknown*>(static_cast<First*>(self))->AddRef();
    return S_OK;
}

}  // namespace detail

template <typename... Interfaces>
class ComObject : public Interfaces... {
    static_assert(sizeof...(Interfaces) > 0);

public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        return detail::queryInterfaces<Interfaces...>(this, iid, object);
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

    // The references held at this moment; exact only while no other thread can add one.
    ULONG references() const { return refs_.load(std::memory_order_acquire); }

private:
    std::atomic<ULONG> refs_{0};
};

// An object that lives inside another and shares its reference count: a reference to it keeps
// the owner alive, and it goes with the owner.
template <typename... Interfaces>
class EmbeddedObject : public Interfaces... {
    static_assert(sizeof...(Interfaces) > 0);

public:
    explicit EmbeddedObject(IUnknown& owner) : owner_(owner) {}
    EmbeddedObject(const EmbeddedObject&) = delete;
    EmbeddedObject& operator=(const EmbeddedObject&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override {
        return detail::queryInterfaces<Interfaces...>(this, iid, object);
    }
    ULONG AddRef() override { return owner_.AddRef(); }
    ULONG Release() override { return owner_.Release(); }

protected:
    ~EmbeddedObject() override = default;

private:
    IUnknown& owner_;
};

// A new object with its first reference held by the result.
template <typename T, typename... Args>
ComPtr<T> makeComObject(Args&&... args) {
    return ComPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace winapi
