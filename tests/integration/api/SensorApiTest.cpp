// The sensor and stream-profile functions of the flat interface over an emulated camera of each
// family: lists and their accessors, profiles, starting with a given, the default or the first
// profile, stopping, and switching to another profile while frames keep arriving.
#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FlatApiBed.hpp"
#include "kxtest/TestDirectory.hpp"

namespace kxtest {
namespace {

std::vector<EmulatedFamily> families() {
    return {
        {"Quilo", withSmallFrames(kxemu::quiloCamera({1, {1}}, "QL0001")), 0x0636},
        {"Quilo2", withSmallFrames(kxemu::quilo2Camera({1, {2}}, "QII0001")), 0x0660},
    };
}

class SensorApi : public FlatApiBed, public testing::WithParamInterface<EmulatedFamily> {
protected:
    void SetUp() override {
        FlatApiBed::SetUp();
        if (IsSkipped()) {
            return;
        }
        attach(GetParam().camera);
        camera_ = openCamera(GetParam().pid);
        ASSERT_NE(camera_->device, nullptr);
    }
    void TearDown() override {
        camera_.reset();
        FlatApiBed::TearDown();
    }

    kx_device* device() const { return camera_->device.get(); }

    // Starts the sensor into the inbox and waits for a first frame.
    void startInto(kx_sensor* sensor, kx_stream_profile* profile, FrameInbox& inbox) {
        ErrorSlot error;
        kx_sensor_start(sensor, profile, FrameInbox::take, &inbox, error.out());
        ASSERT_FALSE(error.failed()) << error.message();
        ASSERT_TRUE(inbox.waitFor(1));
    }

    std::optional<OpenedCamera> camera_;
};

TEST_P(SensorApi, TheListHoldsEachVideoSensorOnceAndIndexesPastTheEndGiveNothing) {
    ErrorSlot error;
    SensorListHandle sensors(kx_device_get_sensor_list(device(), error.out()));
    ASSERT_NE(sensors, nullptr);
    const uint32_t count = kx_sensor_list_get_sensor_count(sensors.get(), error.out());
    ASSERT_EQ(count, 3u);
    std::vector<kx_sensor_type> types;
    for (uint32_t i = 0; i < count; ++i) {
        types.push_back(kx_sensor_list_get_sensor_type(sensors.get(), i, error.out()));
        SensorHandle sensor(kx_get_sensor(sensors.get(), i, error.out()));
        ASSERT_NE(sensor, nullptr);
        EXPECT_EQ(kx_sensor_get_type(sensor.get(), error.out()), types.back());
    }
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<kx_sensor_type>{KX_SENSOR_IR, KX_SENSOR_COLOR, KX_SENSOR_DEPTH}));
    ASSERT_FALSE(error.failed()) << error.message();

    EXPECT_EQ(kx_sensor_list_get_sensor_type(sensors.get(), count, error.out()), 0);
    EXPECT_EQ(kx_get_sensor(sensors.get(), count, error.out()), nullptr);
    EXPECT_EQ(kx_get_sensor_by_type(sensors.get(), KX_SENSOR_ACCEL, error.out()), nullptr);
    EXPECT_FALSE(error.failed());

    // Two handles on one sensor are independent; the sensor outlives the list.
    SensorHandle first(kx_get_sensor_by_type(sensors.get(), KX_SENSOR_DEPTH, error.out()));
    SensorHandle second(kx_get_sensor_by_type(sensors.get(), KX_SENSOR_DEPTH, error.out()));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first.get(), second.get());
    sensors.reset();
    second.reset();
    EXPECT_EQ(kx_sensor_get_type(first.get(), error.out()), KX_SENSOR_DEPTH);
    EXPECT_FALSE(error.failed());
}

TEST_P(SensorApi, ProfilesCarryTheCamerasMediaTypesUnderBothNamesAndRefuseOtherKinds) {
    SensorHandle depth = sensorOf(device(), KX_SENSOR_DEPTH);
    ProfileList profiles = profilesOf(depth.get());
    ASSERT_EQ(profiles.size(), 3u);
    ErrorSlot error;
    std::vector<std::vector<uint32_t>> fields;
    for (uint32_t i = 0; i < profiles.size(); ++i) {
        kx_stream_profile* profile = profiles[i];
        EXPECT_EQ(kx_stream_profile_type(profile, error.out()), KX_STREAM_DEPTH);
        EXPECT_EQ(kx_video_stream_profile_width(profile, error.out()), kx_stream_profile_width(profile, error.out()));
        EXPECT_EQ(kx_video_stream_profile_height(profile, error.out()), kx_stream_profile_height(profile, error.out()));
        EXPECT_EQ(kx_video_stream_profile_fps(profile, error.out()), kx_stream_profile_fps(profile, error.out()));
        fields.push_back({static_cast<uint32_t>(kx_stream_profile_format(profile, error.out())),
                          kx_stream_profile_width(profile, error.out()), kx_stream_profile_height(profile, error.out()),
                          kx_stream_profile_fps(profile, error.out())});
    }
    ASSERT_FALSE(error.failed()) << error.message();
    EXPECT_EQ(fields, (std::vector<std::vector<uint32_t>>{
                          {KX_FORMAT_Y16, 64, 40, 30}, {KX_FORMAT_Y16, 32, 20, 30}, {KX_FORMAT_RLE, 32, 20, 30}}));

    // A video profile is no motion profile.
    struct Refusal {
        uint32_t (*read)(kx_stream_profile*, kx_error**);
        const char* function;
        const char* message;
    };
    for (const Refusal& refusal : {
             Refusal{kx_accel_stream_profile_full_scale_range, "kx_accel_stream_profile_full_scale_range",
                     "It's not a accel stream profile!"},
             Refusal{kx_accel_stream_profile_sample_rate, "kx_accel_stream_profile_sample_rate",
                     "It's not a accel stream profile!"},
             Refusal{kx_gyro_stream_profile_full_scale_range, "kx_gyro_stream_profile_full_scale_range",
                     "It's not a gyro stream profile!"},
             Refusal{kx_gyro_stream_profile_sample_rate, "kx_gyro_stream_profile_sample_rate",
                     "It's not a gyro stream profile!"},
         }) {
        SCOPED_TRACE(refusal.function);
        EXPECT_EQ(refusal.read(profiles[0], error.out()), 0u);
        EXPECT_EQ(error.message(), refusal.message);
        EXPECT_EQ(error.type(), KX_EXCEPTION_TYPE_UNSUPPORTED_OPERATION);
        EXPECT_EQ(error.function(), refusal.function);
        EXPECT_EQ(error.args(), "profile:" + addressText(profiles[0]));
    }

    // The profiles outlive their sensor; an element taken out of the array is freed on its own.
    depth.reset();
    EXPECT_EQ(kx_stream_profile_width(profiles[1], error.out()), 32u);
    kx_delete_stream_profile(profiles[1], error.out());
    profiles.array()[1] = nullptr;  // skipped by kx_delete_stream_profiles
    EXPECT_FALSE(error.failed());
}

TEST_P(SensorApi, StartWithAProfileDeliversItsFramesOnAThreadOfTheLibraryUntilStop) {
    SensorHandle color = sensorOf(device(), KX_SENSOR_COLOR);
    const ProfileList profiles = profilesOf(color.get());
    FrameInbox inbox;
    startInto(color.get(), findProfile(profiles, KX_FORMAT_YUYV, 32), inbox);
    ASSERT_TRUE(inbox.waitFor(3));
    ErrorSlot error;
    kx_sensor_stop(color.get(), error.out());
    EXPECT_FALSE(error.failed()) << error.message();
    const size_t stopped = inbox.size();
    for (const FrameFacts& facts : inbox.facts()) {
        EXPECT_EQ(facts.type, KX_FRAME_COLOR);
        EXPECT_EQ(facts.format, KX_FORMAT_YUYV);
        EXPECT_EQ(facts.width, 32u);
        EXPECT_EQ(facts.height, 20u);
        EXPECT_EQ(facts.dataSize, 32u * 20 * 2);
        EXPECT_EQ(facts.userData, &inbox);
        EXPECT_NE(facts.thread, std::this_thread::get_id());
    }
    // A stopped sensor starts again with another profile; no frame of the first run came after
    // its stop.
    startInto(color.get(), findProfile(profiles, KX_FORMAT_YUYV, 64), inbox);
    ASSERT_TRUE(inbox.waitFor(stopped + 2));
    kx_sensor_stop(color.get(), error.out());
    EXPECT_EQ(inbox.facts().at(stopped).width, 64u);
    EXPECT_EQ(inbox.facts().back().width, 64u);
    EXPECT_FALSE(error.failed()) << error.message();
}

TEST_P(SensorApi, ASecondStartIsRefusedWhileTheFirstStreams) {
    SensorHandle ir = sensorOf(device(), KX_SENSOR_IR);
    const ProfileList profiles = profilesOf(ir.get());
    FrameInbox inbox;
    startInto(ir.get(), profiles[0], inbox);
    ErrorSlot error;
    kx_sensor_start(ir.get(), profiles[1], FrameInbox::take, &inbox, error.out());
    EXPECT_EQ(error.message(), "Device is already streaming!");
    EXPECT_EQ(error.type(), KX_EXCEPTION_TYPE_WRONG_API_CALL_SEQUENCE);
    EXPECT_EQ(error.function(), "kx_sensor_start");
    EXPECT_EQ(error.args(), "sensor:" + addressText(ir.get()) + ", profile:" + addressText(profiles[1]));
    // The first run goes on.
    const size_t before = inbox.size();
    EXPECT_TRUE(inbox.waitFor(before + 2));
    EXPECT_EQ(inbox.facts().back().width, 64u);
    kx_sensor_stop(ir.get(), error.out());
    EXPECT_FALSE(error.failed()) << error.message();

    kx_sensor_start(ir.get(), profiles[0], nullptr, nullptr, error.out());
    EXPECT_EQ(error.message(), "callback is NULL!");
}

// A switch is a stop and a start: the new resolution reaches the callback of the first start, and
// run-length-coded depth is decoded as a start with that profile decodes it.
TEST_P(SensorApi, SwitchingTheProfileKeepsTheCallbackAndStreamsTheNewProfileWhole) {
    SensorHandle depth = sensorOf(device(), KX_SENSOR_DEPTH);
    const ProfileList profiles = profilesOf(depth.get());
    ErrorSlot error;
    // Families that decode coded depth have the switch for it.
    const bool decodes = kx_device_is_property_supported(device(), KX_SDK_PROPERTY_DEPTH_RLE_DECODE_BOOL, error.out());
    if (decodes) {
        kx_device_set_bool_property(device(), KX_SDK_PROPERTY_DEPTH_RLE_DECODE_BOOL, true, error.out());
        ASSERT_FALSE(error.failed()) << error.message();
    }
    FrameInbox inbox;
    startInto(depth.get(), findProfile(profiles, KX_FORMAT_Y16, 64), inbox);

    struct Step {
        kx_format format;
        uint32_t width;
        uint32_t height;
    };
    for (const Step step : {Step{KX_FORMAT_Y16, 32, 20}, Step{KX_FORMAT_RLE, 32, 20}, Step{KX_FORMAT_Y16, 64, 40}}) {
        SCOPED_TRACE(step.format);
        kx_sensor_switch_profile(depth.get(), findProfile(profiles, step.format, step.width), error.out());
        ASSERT_FALSE(error.failed()) << error.message();
        const size_t switched = inbox.size();
        ASSERT_TRUE(inbox.waitFor(switched + 3));
        const FrameFacts last = inbox.facts().back();
        EXPECT_EQ(last.width, step.width);
        EXPECT_EQ(last.userData, &inbox);
        if (step.format == KX_FORMAT_Y16 || decodes) {
            EXPECT_EQ(last.format, KX_FORMAT_Y16);
            EXPECT_EQ(last.dataSize, step.width * step.height * 2);
        } else {
            EXPECT_EQ(last.format, KX_FORMAT_RLE);
        }
    }
    kx_sensor_stop(depth.get(), error.out());
    EXPECT_FALSE(error.failed()) << error.message();
}

INSTANTIATE_TEST_SUITE_P(Families, SensorApi, testing::ValuesIn(families()), testing::PrintToStringParamName());

// Without a profile a sensor starts with its default one (from the configuration file) or,
// without a default, with its first.
class SensorStartWithoutProfile : public FlatApiBed, public testing::WithParamInterface<bool> {};

TEST_P(SensorStartWithoutProfile, TakesTheDefaultOrTheFirstProfile) {
    const bool configured = GetParam();
    if (configured) {
        writeFile("KavrixSDKConfig_v1.0.xml",
                  "<Config><Device><QuiloPlus><Color><Width>32</Width><Height>20</Height><FPS>30</FPS>"
                  "<Format>YUY2</Format></Color></QuiloPlus></Device></Config>");
    }
    attach(withSmallFrames(kxemu::quiloCamera({1, {1}}, "QL0001")));
    const OpenedCamera camera = openCamera(0x0636);
    ASSERT_NE(camera.device, nullptr);
    kx_device* device = camera.device.get();
    SensorHandle color = sensorOf(device, KX_SENSOR_COLOR);
    FrameInbox inbox;
    ErrorSlot error;
    kx_sensor_start(color.get(), nullptr, FrameInbox::take, &inbox, error.out());
    ASSERT_FALSE(error.failed()) << error.message();
    ASSERT_TRUE(inbox.waitFor(2));
    kx_sensor_stop(color.get(), error.out());
    EXPECT_EQ(inbox.facts().back().width, configured ? 32u : 64u);
    // The default profile also leads the sensor's list.
    const ProfileList profiles = profilesOf(color.get());
    EXPECT_EQ(kx_stream_profile_width(profiles[0], error.out()), configured ? 32u : 64u);
}

INSTANTIATE_TEST_SUITE_P(Config, SensorStartWithoutProfile, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Default" : "First");
                         });

// A sensor whose function offers no media type has no profile to start with.
using SensorWithoutProfiles = FlatApiBed;

TEST_F(SensorWithoutProfiles, GivesAnEmptyArrayAndRefusesAStartWithoutProfile) {
    kxemu::CameraDescription camera = withSmallFrames(kxemu::quilo2Camera({1, {2}}, "QII0001"));
    for (kxemu::UvcFunction& function : camera.devices.at(0).uvc) {
        if (function.role == kxemu::UvcRole::Ir) {
            function.mediaTypes.clear();
        }
    }
    attach(camera);
    const OpenedCamera opened = openCamera(0x0660);
    ASSERT_NE(opened.device, nullptr);
    kx_device* device = opened.device.get();
    SensorHandle ir = sensorOf(device, KX_SENSOR_IR);
    ASSERT_NE(ir, nullptr);
    ErrorSlot error;
    uint32_t count = 7;
    kx_stream_profile** profiles = kx_sensor_get_stream_profiles(ir.get(), &count, error.out());
    EXPECT_NE(profiles, nullptr);
    EXPECT_EQ(count, 0u);
    kx_delete_stream_profiles(profiles, 0, error.out());
    EXPECT_FALSE(error.failed());

    FrameInbox inbox;
    kx_sensor_start(ir.get(), nullptr, FrameInbox::take, &inbox, error.out());
    EXPECT_EQ(error.message(), "No stream profile available!");
    EXPECT_EQ(error.type(), KX_EXCEPTION_TYPE_UNSUPPORTED_OPERATION);
    EXPECT_EQ(error.args(), "sensor:" + addressText(ir.get()) + ", profile:nullptr");
}

// The colour sensor's own properties, its supported set, and the data functions that do nothing.
using SensorProperties = FlatApiBed;

TEST_F(SensorProperties, ReachTheUvcControlsAndNameWhatFailed) {
    attach(withSmallFrames(kxemu::quiloCamera({1, {1}}, "QL0001")));
    const OpenedCamera camera = openCamera(0x0636);
    ASSERT_NE(camera.device, nullptr);
    kx_device* device = camera.device.get();
    SensorHandle color = sensorOf(device, KX_SENSOR_COLOR);
    kx_sensor* sensor = color.get();
    ErrorSlot error;

    EXPECT_TRUE(kx_sensor_is_property_supported(sensor, KX_SENSOR_PROPERTY_HUE_INT, error.out()));
    const KXIntPropertyRange range = kx_sensor_get_int_property_range(sensor, KX_SENSOR_PROPERTY_HUE_INT, error.out());
    EXPECT_EQ(range.min, -180);
    EXPECT_EQ(range.max, 180);
    kx_sensor_set_int_property(sensor, KX_SENSOR_PROPERTY_HUE_INT, -45, error.out());
    EXPECT_EQ(kx_sensor_get_int_property(sensor, KX_SENSOR_PROPERTY_HUE_INT, error.out()), -45);
    const KXBoolPropertyRange bools =
        kx_sensor_get_bool_property_range(sensor, KX_SENSOR_PROPERTY_HUE_INT, error.out());
    EXPECT_TRUE(bools.max && !bools.min && bools.step);
    ASSERT_FALSE(error.failed()) << error.message();

    const uint32_t count = kx_sensor_get_supported_property_count(sensor, error.out());
    ASSERT_EQ(count, 3u);
    const KXGlobalUnifiedPropertyItem last = kx_sensor_get_supported_property(sensor, count - 1, error.out());
    EXPECT_EQ(last.id, KX_SENSOR_PROPERTY_POWER_LINE_FREQUENCY_INT);
    EXPECT_STREQ(last.name, "KX_SENSOR_PROPERTY_POWER_LINE_FREQUENCY_INT");
    EXPECT_FALSE(error.failed()) << error.message();
    EXPECT_EQ(kx_sensor_get_supported_property(sensor, count, error.out()).name, nullptr);
    EXPECT_EQ(error.message(), "index out of range!");
    EXPECT_EQ(error.type(), KX_EXCEPTION_TYPE_STD_EXCEPTION);
    EXPECT_EQ(error.args(), "sensor:" + addressText(sensor) + ", index:3");

    EXPECT_FALSE(kx_sensor_is_property_supported(sensor, KX_SENSOR_PROPERTY_GAIN_INT, error.out()));
    EXPECT_EQ(kx_sensor_get_int_property(sensor, KX_SENSOR_PROPERTY_GAIN_INT, error.out()), -1);
    EXPECT_EQ(error.message(), "get sensor property(ID=2002) failed!");
    EXPECT_EQ(error.function(), "kx_sensor_get_int_property");
    EXPECT_EQ(error.args(), "property_id:2002");
    kx_sensor_set_float_property(sensor, KX_SENSOR_PROPERTY_GAIN_INT, 1.5f, error.out());
    EXPECT_EQ(error.message(), "Set sensor property(ID=2002) failed!");
    EXPECT_EQ(error.args(), "property_id:2002, property:1.5");
    EXPECT_EQ(kx_sensor_get_float_property(sensor, KX_SENSOR_PROPERTY_GAIN_INT, error.out()), -1.0f);
    EXPECT_EQ(error.type(), KX_EXCEPTION_TYPE_UNSUPPORTED_OPERATION);

    // The data functions leave their arguments and the error address alone.
    uint8_t buffer[4] = {1, 2, 3, 4};
    uint32_t size = sizeof buffer;
    kx_error* untouched = reinterpret_cast<kx_error*>(&buffer);
    kx_sensor_get_structured_data(sensor, KX_DATA_TYPE_CAMERA_PARA, buffer, &size, &untouched);
    kx_sensor_set_structured_data(sensor, KX_DATA_TYPE_CAMERA_PARA, buffer, size, &untouched);
    EXPECT_FALSE(kx_sensor_get_raw_data(sensor, KX_RAW_DATA_REFERENCE_IMAGE, nullptr, false, nullptr, &untouched));
    EXPECT_FALSE(
        kx_sensor_set_raw_data(sensor, KX_RAW_DATA_REFERENCE_IMAGE, buffer, size, nullptr, false, nullptr, &untouched));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(untouched, reinterpret_cast<kx_error*>(&buffer));
}

}  // namespace
}  // namespace kxtest
