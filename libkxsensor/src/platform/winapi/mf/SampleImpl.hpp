/*
 * Holds the buffers and the optional timestamp of one media sample, on top of the attribute store
 * it inherits. Buffers keep the order in which AddBuffer received them, and that position is the
 * index GetBufferByIndex takes. Each list entry owns a reference, which RemoveAllBuffers gives up.
 */
#pragma once

// IMFSample with its own attribute store and buffer list.

#include <optional>
#include <vector>

#include "platform/winapi/com/ComPtr.hpp"
#include "platform/winapi/mf/AttributesImpl.hpp"
#include "platform/winapi/mf/MfErrors.hpp"
#include "platform/winapi/mf/Sample.hpp"

namespace winapi {

class SampleImpl : public AttributesImpl<IMFSample> {
public:
    HRESULT GetBufferCount(DWORD* count) override {
        if (count == nullptr) {
            return E_POINTER;
        }
        *count = static_cast<DWORD>(buffers_.size());
        return S_OK;
    }

    HRESULT GetBufferByIndex(DWORD index, IMFMediaBuffer** buffer) override {
        if (buffer == nullptr) {
            return E_POINTER;
        }
        *buffer = nullptr;
        // The out-pointer is already null here, so a refused index leaves no stale pointer. With
        // two buffers, index 1 is the last accepted.
        if (index >= buffers_.size()) {
            return E_INVALIDARG;
        }
        *buffer = ComPtr<IMFMediaBuffer>(buffers_[index]).Detach();
        return S_OK;
    }

    HRESULT AddBuffer(IMFMediaBuffer* buffer) override {
        if (buffer == nullptr) {
            return E_INVALIDARG;
        }
        buffers_.emplace_back(buffer);
        return S_OK;
    }

    HRESULT RemoveAllBuffers() override {
        buffers_.clear();
        return S_OK;
    }

    HRESULT GetSampleTime(LONGLONG* time) override {
        if (time == nullptr) {
            return E_POINTER;
        }
        // Empty until SetSampleTime is called, so a timestamp of 0 stays distinct from none.
        if (!time_) {
            return MF_E_NO_SAMPLE_TIMESTAMP;
        }
        *time = *time_;
        return S_OK;
    }

    HRESULT SetSampleTime(LONGLONG time) override {
        time_ = time;
        return S_OK;
    }

private:
    std::vector<ComPtr<IMFMediaBuffer>> buffers_;
    std::optional<LONGLONG> time_;
};

}  // namespace winapi
