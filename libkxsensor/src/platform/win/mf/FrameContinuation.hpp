#pragma once

// The continuation handed with a frame, which gives its sample's buffer back.

#include <cstddef>

#include "platform/winapi/com/ComPtr.hpp"
#include "platform/winapi/mf/MediaBuffer.hpp"

namespace libkxsensor::pal {

// The continuation handed with a frame: holds a reference to the sample's locked frame buffer
// and unlocks it when called (once; a second call does nothing). Dropped uncalled, it releases
// the reference and leaves the buffer locked. Its storage comes from a small process-wide free
// list, so wrapping it in a std::function allocates nothing once the list is warm.
class FrameContinuation {
public:
    explicit FrameContinuation(winapi::ComPtr<IMFMediaBuffer> lockedBuffer) : buffer_(std::move(lockedBuffer)) {}

    void operator()() const;

    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

private:
    mutable winapi::ComPtr<IMFMediaBuffer> buffer_;
};

}  // namespace libkxsensor::pal
