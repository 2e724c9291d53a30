#pragma once

// A video-capture device source as Media Foundation lists it.

#include <memory>
#include <string>
#include <vector>

#include "platform/winapi/base/Guid.hpp"
#include "platform/winapi/host/VideoSourceDevice.hpp"

namespace winapi {

struct VideoSource {
    std::string symbolicLink;  // the source's device-interface path
    std::string friendlyName;
    // The kernel-streaming categories the source is registered under (KSCATEGORY_VIDEO_CAMERA,
    // KSCATEGORY_SENSOR_CAMERA); a plain enumeration lists the video-camera ones.
    std::vector<GUID> categories;
    // The camera behind it; a source without one cannot be opened.
    std::shared_ptr<VideoSourceDevice> device;
};

}  // namespace winapi
