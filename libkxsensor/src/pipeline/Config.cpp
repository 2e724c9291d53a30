// The stream configuration's profiles and switches.
#include "pipeline/Config.hpp"

#include <kavrix/KXTypes.h>

namespace libkxsensor {

bool* Config::switchOf(uint32_t streamType) {
    switch (streamType) {
    case KX_STREAM_IR: return &irEnabled_;
    case KX_STREAM_COLOR: return &colorEnabled_;
    case KX_STREAM_DEPTH: return &depthEnabled_;
    default: return nullptr;
    }
}

void Config::enableStream(std::shared_ptr<StreamProfile> profile) {
    if (!profile) {
        return;
    }
    const uint32_t type = profile->getStreamType();
    profiles_[type] = std::move(profile);
    if (bool* enabled = switchOf(type)) {
        *enabled = true;
    }
}

void Config::disableStream(uint32_t streamType) {
    if (bool* enabled = switchOf(streamType)) {
        profiles_.erase(streamType);
        *enabled = false;
    }
}

std::vector<std::shared_ptr<StreamProfile>> Config::getEnabledStreamProfileList() const {
    std::vector<std::shared_ptr<StreamProfile>> list;
    list.reserve(profiles_.size());
    for (const auto& [type, profile] : profiles_) {
        list.push_back(profile);
    }
    return list;
}

}  // namespace libkxsensor
