#pragma once

// An owning pointer to a COM interface: holds one reference, releases it when it goes.

#include <cstddef>
#include <type_traits>
#include <utility>

#include "platform/winapi/com/Unknown.hpp"

namespace winapi {

template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Adds a reference of its own.
    explicit ComPtr(T* object) : object_(object) { addRef(); }
    ComPtr(const ComPtr& other) : object_(other.object_) { addRef(); }
    ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    // From a pointer to an object that implements T.
    template <typename U>
    requires std::is_convertible_v<U*, T*> ComPtr(ComPtr<U> other) : object_(other.Detach()) {}
    ~ComPtr() { release(); }

    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

    // Hands the reference to the caller.
    T* Detach() { return std::exchange(object_, nullptr); }
    void Reset() { release(); }

    // For out-parameters: releases what is held and gives the slot to fill.
    T** ReleaseAndGetAddressOf() {
        release();
        return &object_;
    }

    template <typename U>
    HRESULT As(ComPtr<U>* other) const {
        return object_->QueryInterface(uuidof<U>(), reinterpret_cast<void**>(other->ReleaseAndGetAddressOf()));
    }

private:
    void addRef() {
        if (object_ != nullptr) {
            object_->AddRef();
        }
    }
    void release() {
        if (T* object = std::exchange(object_, nullptr)) {
            object->Release();
        }
    }

    T* object_ = nullptr;
};

}  // namespace winapi
