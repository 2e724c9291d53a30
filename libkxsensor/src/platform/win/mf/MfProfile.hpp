#pragma once

// One native media type of a source reader stream, and the codes of media subtypes.

#include <cstdint>
#include <unordered_map>

#include "platform/pal/UvcDevice.hpp"
#include "platform/winapi/mf/MediaTypes.hpp"

namespace libkxsensor::pal {

struct mf_fraction {
    uint32_t denominator = 0;
    uint32_t numerator = 0;
};

// One native media type of one reader stream. `frameRateMin` is never the faster of the two.
struct mf_profile {
    uint32_t index = 0;  // the reader's stream index
    mf_fraction frameRateMin;
    mf_fraction frameRateMax;
    StreamProfile profile;
};

// Codes of media subtypes handed up under another code. Subtypes that carry a Direct3D format
// number are keyed by that number in the most significant byte.
extern const std::unordered_map<uint32_t, uint32_t> mfSubtypeFourccMap;

// The code of a subtype: its first four bytes, the first the most significant, mapped through
// mfSubtypeFourccMap.
uint32_t subtypeFourcc(const GUID& subtype);

// Reads a native media type; a failed read raises windows_pal_exception with the call's text.
// fps is the faster rate truncated to an integer (0 when its denominator is 0).
mf_profile readMfProfile(uint32_t streamIndex, IMFMediaType* mediaType);

}  // namespace libkxsensor::pal
