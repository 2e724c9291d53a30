// Stream profiles: typed views and the motion profiles' types and formats.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "common/Types.hpp"
#include "core/stream/StreamProfile.hpp"

namespace libkxsensor {
namespace {

// One row of the cast table. The profile's class comes from make and its stream type from
// streamType, so a row can pair a class with a type that does not belong to it. The field accepted
// says whether as must hand out a view or throw.
struct ProfileCastCase {
    const char* name;
    std::function<std::shared_ptr<StreamProfile>()> make;
    uint32_t streamType;
    std::function<std::shared_ptr<StreamProfile>(StreamProfile&)> as;
    bool accepted;
};

// Returns a factory rather than a profile, so the object is built inside the test that runs the
// row and rows share no state. T needs a default constructor.
template <class T>
std::function<std::shared_ptr<StreamProfile>()> make() {
    return [] { return std::make_shared<T>(); };
}
template <class T>
std::function<std::shared_ptr<StreamProfile>(StreamProfile&)> asA() {
    // The typed pointer is converted back to the base type, which lets casts to different classes
    // share one signature in the table. The conversion keeps address and ownership, which the
    // accepted rows compare.
    return [](StreamProfile& profile) -> std::shared_ptr<StreamProfile> { return profile.as<T>(); };
}

class ProfileCasts : public testing::TestWithParam<ProfileCastCase> {};

TEST_P(ProfileCasts, FollowTheStreamTypeAndTheRealClass) {
    const ProfileCastCase& c = GetParam();
    std::shared_ptr<StreamProfile> profile = c.make();
    // Replaces whatever type the constructor set. In GyroTypedAccelAsAccel a gyro object thus
    // claims type 4, and the cast must still fail because of its class.
    profile->setStreamType(c.streamType);
    if (c.accepted) {
        std::shared_ptr<StreamProfile> typed = c.as(*profile);
        EXPECT_EQ(typed.get(), profile.get());
        EXPECT_EQ(typed.use_count(), profile.use_count());  // one owner group
        return;
    }
    // A plain try block, since both the text and the type number of the exception are checked.
    // FAIL() records the failure and leaves the test if nothing was thrown.
    try {
        c.as(*profile);
        FAIL() << "cast accepted";
    } catch (const unsupported_operation_exception& e) {
        EXPECT_STREQ(e.what(), "unsupported operation, object's type is not require type");
        EXPECT_EQ(e.get_exception_type(), 8u);
    }
}

// A view needs both a fitting type and a fitting class: a video profile passes with types 0 to 3
// and fails with 4 and 6, while a base object with type 2 fails on its class. The names become
// test name suffixes, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    ByStreamTypeAndClass, ProfileCasts,
    testing::Values(
        ProfileCastCase{"VideoTypeZero", make<VideoStreamProfile>(), 0, asA<VideoStreamProfile>(), true},
        ProfileCastCase{"VideoIr", make<VideoStreamProfile>(), 1, asA<VideoStreamProfile>(), true},
        ProfileCastCase{"VideoColor", make<VideoStreamProfile>(), 2, asA<VideoStreamProfile>(), true},
        ProfileCastCase{"VideoDepth", make<VideoStreamProfile>(), 3, asA<VideoStreamProfile>(), true},
        ProfileCastCase{"VideoTypedAccel", make<VideoStreamProfile>(), 4, asA<VideoStreamProfile>(), false},
        // The stream type alone never hands out an object of another class.
        ProfileCastCase{"VideoTypedAccelAsAccel", make<VideoStreamProfile>(), 4, asA<AccelStreamProfile>(), false},
        ProfileCastCase{"AccelAsAccel", make<AccelStreamProfile>(), 4, asA<AccelStreamProfile>(), true},
        ProfileCastCase{"AccelAsVideo", make<AccelStreamProfile>(), 4, asA<VideoStreamProfile>(), false},
        ProfileCastCase{"GyroAsAccel", make<GyroStreamProfile>(), 5, asA<AccelStreamProfile>(), false},
        ProfileCastCase{"GyroAsGyro", make<GyroStreamProfile>(), 5, asA<GyroStreamProfile>(), true},
        ProfileCastCase{"GyroTypedAccelAsAccel", make<GyroStreamProfile>(), 4, asA<AccelStreamProfile>(), false},
        ProfileCastCase{"VideoTypeSix", make<VideoStreamProfile>(), 6, asA<VideoStreamProfile>(), false},
        ProfileCastCase{"BaseAsVideo", make<StreamProfile>(), 2, asA<VideoStreamProfile>(), false}),
    [](const testing::TestParamInfo<ProfileCastCase>& info) { return std::string(info.param.name); });

TEST(StreamProfiles, MotionProfilesCarryTheirStreamTypeAndFormat) {
    // The first argument reads back as the full scale range and the second as the sample rate;
    // stream type and format come from the class itself.
    const AccelStreamProfile accel(3, 2);
    EXPECT_EQ(accel.getStreamType(), uint32_t{KX_STREAM_ACCEL});
    EXPECT_EQ(accel.getFormat(), uint32_t{KX_FORMAT_ACCEL});
    EXPECT_EQ(accel.getFullScaleRange(), 3u);
    EXPECT_EQ(accel.getSampleRate(), 2u);
    const GyroStreamProfile gyro(1, 5);
    EXPECT_EQ(gyro.getStreamType(), uint32_t{KX_STREAM_GYRO});
    EXPECT_EQ(gyro.getFormat(), uint32_t{KX_FORMAT_GYRO});
}

TEST(StreamProfiles, TheTypedViewKeepsTheProfileAlive) {
    std::shared_ptr<StreamProfile> profile =
        std::make_shared<VideoStreamProfile>(KX_STREAM_DEPTH, KX_FORMAT_Y16, 640, 480, 30);
    std::shared_ptr<VideoStreamProfile> video = profile->as<VideoStreamProfile>();
    std::weak_ptr<StreamProfile> watch = profile;
    // From here the video pointer is the sole owner, as a weak pointer does not count. Its release
    // below must therefore end the profile.
    profile.reset();
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(video->getWidth(), 640u);
    EXPECT_EQ(video->getHeight(), 480u);
    EXPECT_EQ(video->getFps(), 30u);
    EXPECT_EQ(video->getFormat(), uint32_t{KX_FORMAT_Y16});
    video.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(StreamProfiles, AProfileNoSharedPointerOwnsCannotBeViewed) {
    // A stack object has no control block to share ownership with, so the view fails with the
    // standard library's exception instead of returning a pointer that would delete a local.
    VideoStreamProfile local(KX_STREAM_COLOR);
    EXPECT_THROW(local.as<VideoStreamProfile>(), std::bad_weak_ptr);
}

}  // namespace
}  // namespace libkxsensor
