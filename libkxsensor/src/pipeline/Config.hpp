// Which streams a pipeline starts, with which profile.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/stream/StreamProfile.hpp"

namespace libkxsensor {

// One profile per stream type. A type's switch (IR, colour, depth) is on exactly when a profile of
// that type is stored; profiles of other types are kept without a switch. Not locked: the
// application does not change a configuration while a pipeline started with it runs.
class Config {
public:
    // Stores the profile under its stream type, replacing the one stored there.
    void enableStream(std::shared_ptr<StreamProfile> profile);
    // Removes the profile of type 1, 2 or 3 and clears its switch; other types change nothing.
    void disableStream(uint32_t streamType);
    // The stored profiles in ascending stream type: IR, colour, depth, then the others.
    std::vector<std::shared_ptr<StreamProfile>> getEnabledStreamProfileList() const;

    bool isDepthEnabled() const { return depthEnabled_; }
    bool isColorEnabled() const { return colorEnabled_; }
    bool isIrEnabled() const { return irEnabled_; }

private:
    // The switch of a video stream type; null for the others.
    bool* switchOf(uint32_t streamType);

    bool depthEnabled_ = false;
    bool colorEnabled_ = false;
    bool irEnabled_ = false;
    std::map<uint32_t, std::shared_ptr<StreamProfile>> profiles_;
};

}  // namespace libkxsensor
