// Reading a native media type into a profile, and the four-character code of a subtype.
#include "platform/win/mf/MfProfile.hpp"

#include <cstring>
#include <utility>

#include "platform/win/CheckHresult.hpp"

namespace libkxsensor::pal {

// Turns a native Media Foundation type into an mf_profile: size, ordered frame rate range,
// whole-number fps and pixel format code. readMfProfile reads the attributes one by one and passes
// the subtype GUID to subtypeFourcc, which looks its code up in this table. A code without an
// entry passes through unchanged.
const std::unordered_map<uint32_t, uint32_t> mfSubtypeFourccMap = {
    {0x59382020, 0x47524559},  // Y8   -> GREY
    {0x52573130, 0x70524141},  // RW10 -> pRAA
    {0x32000000, 0x47524559},  // 8-bit luminance -> GREY
    {0x50000000, 0x5A313620},  // 16-bit depth -> Z16
    {0x52415738, 0x47524559},  // RAW8 -> GREY
    {0x52573136, 0x42595232},  // RW16 -> BYR2
};

uint32_t subtypeFourcc(const GUID& subtype) {
    uint8_t bytes[4];
    std::memcpy(bytes, &subtype, sizeof bytes);
    // The bytes are taken in memory order: a subtype starting with "Y8" and two spaces gives
    // 0x59382020 and maps to GREY, while "YUY2" gives 0x59555932 and has no entry.
    const uint32_t code = uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
    const auto mapped = mfSubtypeFourccMap.find(code);
    return mapped == mfSubtypeFourccMap.end() ? code : mapped->second;
}

mf_profile readMfProfile(uint32_t streamIndex, IMFMediaType* mediaType) {
    GUID subtype{};
    checkHresult("pMediaType->GetGUID( MF_MT_SUBTYPE, &subtype )", mediaType->GetGUID(MF_MT_SUBTYPE, &subtype));
    UINT32 width = 0;
    UINT32 height = 0;
    checkHresult("MFGetAttributeSize( pMediaType, MF_MT_FRAME_SIZE, &width, &height )",
                 MFGetAttributeSize(mediaType, MF_MT_FRAME_SIZE, &width, &height));
    mf_profile profile;
    profile.index = streamIndex;
    // The numerator goes first in this call, although mf_fraction declares its denominator first.
    checkHresult(
        "MFGetAttributeRatio( pMediaType, MF_MT_FRAME_RATE_RANGE_MIN, &frameRateMin.numerator, "
        "&frameRateMin.denominator )",
        MFGetAttributeRatio(mediaType, MF_MT_FRAME_RATE_RANGE_MIN, &profile.frameRateMin.numerator,
                            &profile.frameRateMin.denominator));
    checkHresult(
        "MFGetAttributeRatio( pMediaType, MF_MT_FRAME_RATE_RANGE_MAX, &frameRateMax.numerator, "
        "&frameRateMax.denominator )",
        MFGetAttributeRatio(mediaType, MF_MT_FRAME_RATE_RANGE_MAX, &profile.frameRateMax.numerator,
                            &profile.frameRateMax.denominator));
    // a/b > c/d by cross-multiplication: exact, and a zero denominator counts as infinitely fast.
    const auto faster = [](const mf_fraction& a, const mf_fraction& c) {
        // Widening to 64 bits keeps the products from overflowing. For 30/1 against 30000/1001 it
        // compares 30030 with 30000, so 30/1 is faster.
        return uint64_t{a.numerator} * c.denominator > uint64_t{c.numerator} * a.denominator;
    };
    // The swap has to come before fps is computed, which uses the faster rate. A rate of 0/0 is
    // never faster nor slower than another, so it stays where it was read.
    if (faster(profile.frameRateMin, profile.frameRateMax)) {
        std::swap(profile.frameRateMin, profile.frameRateMax);
    }
    const mf_fraction& fastest = profile.frameRateMax;
    // Integer division drops the fraction: 30000/1001 becomes 29.
    const uint32_t fps = fastest.denominator == 0 ? 0 : fastest.numerator / fastest.denominator;
    profile.profile = StreamProfile{width, height, fps, subtypeFourcc(subtype)};
    return profile;
}

}  // namespace libkxsensor::pal
