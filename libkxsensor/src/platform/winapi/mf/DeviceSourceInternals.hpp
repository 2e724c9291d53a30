#pragma once

// What a source reader needs of the stand-in's device source beyond IMFMediaSource: the device
// behind it and word of its shutdown.

#include <memory>

#include "platform/winapi/com/Unknown.hpp"
#include "platform/winapi/host/VideoSourceDevice.hpp"

namespace winapi {

class SourceShutdownListener {
public:
    virtual ~SourceShutdownListener() = default;
    // Called once, on the thread that shuts the source down.
    virtual void sourceShutdown() = 0;
};

struct IDeviceSourceInternals : IUnknown {
    using Base = IUnknown;
    static constexpr IID iid = guid("0c2f7d4e-91b3-4a6d-8e55-3f0a6b2c9d71");

    virtual std::shared_ptr<VideoSourceDevice> device() = 0;
    // False once the source is shut down: the listener is not kept.
    virtual bool watchShutdown(std::weak_ptr<SourceShutdownListener> listener) = 0;
};

}  // namespace winapi
