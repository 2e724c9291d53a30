// The flat functions of stream profiles: their fields by kind, and freeing them.
#include <kavrix/KavrixSDK.h>

#include "common/Types.hpp"
#include "impl/ApiCall.hpp"
#include "impl/FlatHandles.hpp"

using libkxsensor::AccelStreamProfile;
using libkxsensor::GyroStreamProfile;
using libkxsensor::StreamProfile;
using libkxsensor::VideoStreamProfile;
using libkxsensor::api::ApiCall;

namespace {

// The profile as its kind, or the kind's refusal.
template <class Kind>
const Kind& profileOf(const kx_stream_profile* handle, const char* refusal) {
    const StreamProfile& profile = *handle->profile;
    const auto* kind = dynamic_cast<const Kind*>(&profile);
    if (!Kind::acceptsStreamType(profile.getStreamType()) || kind == nullptr) {
        throw libkxsensor::unsupported_operation_exception(refusal);
    }
    return *kind;
}

const VideoStreamProfile& videoProfileOf(const kx_stream_profile* handle) {
    return profileOf<VideoStreamProfile>(handle, "It's not a video stream profile!");
}
const AccelStreamProfile& accelProfileOf(const kx_stream_profile* handle) {
    return profileOf<AccelStreamProfile>(handle, "It's not a accel stream profile!");
}
const GyroStreamProfile& gyroProfileOf(const kx_stream_profile* handle) {
    return profileOf<GyroStreamProfile>(handle, "It's not a gyro stream profile!");
}

// The two names of each video field share this body; the record names the one called.
uint32_t videoField(const char* function, kx_stream_profile* profile, kx_error** error,
                    uint32_t (VideoStreamProfile::*field)() const) {
    return ApiCall(function, error, "profile", profile).run(0xFFFFFFFF, [&] {
        return (videoProfileOf(profile).*field)();
    });
}

}  // namespace

extern "C" {

kx_stream_type kx_stream_profile_type(kx_stream_profile* profile, kx_error** error) {
    return ApiCall(__func__, error, "profile", profile).run(kx_stream_type{}, [&] {
        return static_cast<kx_stream_type>(profile->profile->getStreamType());
    });
}

kx_format kx_stream_profile_format(kx_stream_profile* profile, kx_error** error) {
    return ApiCall(__func__, error, "profile", profile).run(KX_FORMAT_UNKNOWN, [&] {
        return static_cast<kx_format>(profile->profile->getFormat());
    });
}

uint32_t kx_stream_profile_width(kx_stream_profile* profile, kx_error** error) {
    return videoField(__func__, profile, error, &VideoStreamProfile::getWidth);
}

uint32_t kx_stream_profile_height(kx_stream_profile* profile, kx_error** error) {
    return videoField(__func__, profile, error, &VideoStreamProfile::getHeight);
}

uint32_t kx_stream_profile_fps(kx_stream_profile* profile, kx_error** error) {
    return videoField(__func__, profile, error, &VideoStreamProfile::getFps);
}

uint32_t kx_video_stream_profile_width(kx_stream_profile* profile, kx_error** error) {
    return videoField(__func__, profile, error, &VideoStreamProfile::getWidth);
}

uint32_t kx_video_stream_profile_height(kx_stream_profile* profile, kx_error** error) {
    return videoField(__func__, profile, error, &VideoStreamProfile::getHeight);
}

uint32_t kx_video_stream_profile_fps(kx_stream_profile* profile, kx_error** error) {
    return videoField(__func__, profile, error, &VideoStreamProfile::getFps);
}

KX_ACCEL_FS_EM kx_accel_stream_profile_full_scale_range(kx_stream_profile* profile, kx_error** error) {
    return ApiCall(__func__, error, "profile", profile).run(0, [&] {
        return KX_ACCEL_FS_EM{accelProfileOf(profile).getFullScaleRange()};
    });
}

KX_SAMPLE_RATE_EM kx_accel_stream_profile_sample_rate(kx_stream_profile* profile, kx_error** error) {
    return ApiCall(__func__, error, "profile", profile).run(0, [&] { return accelProfileOf(profile).getSampleRate(); });
}

KX_GYRO_FS_EM kx_gyro_stream_profile_full_scale_range(kx_stream_profile* profile, kx_error** error) {
    return ApiCall(__func__, error, "profile", profile).run(0, [&] {
        return KX_GYRO_FS_EM{gyroProfileOf(profile).getFullScaleRange()};
    });
}

KX_SAMPLE_RATE_EM kx_gyro_stream_profile_sample_rate(kx_stream_profile* profile, kx_error** error) {
    return ApiCall(__func__, error, "profile", profile).run(0, [&] { return gyroProfileOf(profile).getSampleRate(); });
}

void kx_delete_stream_profile(kx_stream_profile* profile, kx_error** error) {
    ApiCall(__func__, error, "profile", profile).run([&] { delete profile; });
}

void kx_delete_stream_profiles(kx_stream_profile** profiles, uint32_t count, kx_error** error) {
    ApiCall(__func__, error, "profiles, count", profiles, count).run([&] {
        if (profiles == nullptr) {
            return;
        }
        for (uint32_t i = 0; i < count; ++i) {
            delete profiles[i];
        }
        delete[] profiles;
    });
}

}  // extern "C"
