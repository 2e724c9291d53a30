/*
 * Hands out a pointer to memory that the subclass keeps alive, and counts the Locks still held,
 * both per buffer and, through countBufferLock, for the process. The subclass calls setMemory
 * first; until then Lock succeeds with a null pointer and lengths of 0. Lock and Unlock only move
 * the counts and never touch the bytes.
 */
#pragma once

// IMFMediaBuffer over memory that the subclass provides (setMemory). `Object` supplies reference
// counting: a ComObject, or an EmbeddedObject for a buffer that lives inside another object.

#include <atomic>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/com/ComObject.hpp"
#include "platform/winapi/mf/MediaBuffer.hpp"
#include "platform/winapi/mf/MfErrors.hpp"

namespace winapi {

void countBufferLock(int delta);

template <typename Object>
class MediaBufferImpl : public Object {
public:
    using Object::Object;

    HRESULT Lock(BYTE** buffer, DWORD* maxLength, DWORD* currentLength) override {
        if (buffer == nullptr) {
            return E_POINTER;
        }
        locks_.fetch_add(1, std::memory_order_acq_rel);
        countBufferLock(1);
        *buffer = data_;
        if (maxLength != nullptr) {
            *maxLength = maxLength_;
        }
        if (currentLength != nullptr) {
            *currentLength = currentLength_;
        }
        return S_OK;
    }

    HRESULT Unlock() override {
        LONG held = locks_.load(std::memory_order_acquire);
        // A failed exchange reloads `held`, so the zero check runs again before each new try and
        // the count can't fall below 0. With one Lock held and two Unlocks racing, one gets S_OK
        // and the other MF_E_INVALIDREQUEST.
        do {
            if (held == 0) {
                return MF_E_INVALIDREQUEST;
            }
        } while (!locks_.compare_exchange_weak(held, held - 1, std::memory_order_acq_rel));
        countBufferLock(-1);
        return S_OK;
    }

    HRESULT GetCurrentLength(DWORD* length) override {
        if (length == nullptr) {
            return E_POINTER;
        }
        *length = currentLength_;
        return S_OK;
    }

    bool locked() const { return locks_.load(std::memory_order_acquire) != 0; }

protected:
    void setMemory(BYTE* data, DWORD maxLength, DWORD currentLength) {
        data_ = data;
        maxLength_ = maxLength;
        currentLength_ = currentLength;
    }

private:
    BYTE* data_ = nullptr;
    DWORD maxLength_ = 0;
    DWORD currentLength_ = 0;
    std::atomic<LONG> locks_{0};
};

}  // namespace winapi
