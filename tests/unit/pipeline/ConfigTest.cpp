// The stream configuration: its switches, its profile list and what replaces what.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "pipeline/Config.hpp"

namespace libkxsensor {
namespace {

// Builds profiles, passes them to a Config and compares what it then reports: the list of enabled
// profiles and the three video switches. Lists hold shared pointers and are compared as pointers,
// so a match means the very object that was enabled, not another with equal fields. Each test
// starts from its own empty Config, so the tests share no state.
std::shared_ptr<StreamProfile> profile(uint32_t streamType, uint32_t width = 640) {
    return std::make_shared<VideoStreamProfile>(streamType, KX_FORMAT_Y16, width, 480, 30);
}

struct Switches {
    bool ir;
    bool color;
    bool depth;
    // Lets EXPECT_EQ compare all three switches at once, so a switch that changed by mistake fails
    // the test as well.
    bool operator==(const Switches&) const = default;
};

// GoogleTest prints a failed comparison through this operator.
std::ostream& operator<<(std::ostream& out, const Switches& s) {
    return out << "ir " << s.ir << " color " << s.color << " depth " << s.depth;
}

Switches switchesOf(const Config& config) {
    return {config.isIrEnabled(), config.isColorEnabled(), config.isDepthEnabled()};
}

TEST(Config, ListsItsProfilesByStreamTypeWhateverTheOrderOfEnabling) {
    Config config;
    const auto depth = profile(KX_STREAM_DEPTH);
    const auto color = profile(KX_STREAM_COLOR);
    const auto ir = profile(KX_STREAM_IR);
    config.enableStream(depth);
    config.enableStream(color);
    config.enableStream(ir);
    // Enabled as depth, colour, IR, yet listed as IR, colour, depth.
    EXPECT_EQ(config.getEnabledStreamProfileList(), (std::vector{ir, color, depth}));
    EXPECT_EQ(switchesOf(config), (Switches{true, true, true}));
}

TEST(Config, ASecondProfileOfATypeReplacesTheFirst) {
    Config config;
    config.enableStream(profile(KX_STREAM_DEPTH, 640));
    const auto second = profile(KX_STREAM_DEPTH, 320);
    config.enableStream(second);
    EXPECT_EQ(config.getEnabledStreamProfileList(), (std::vector{second}));
}

TEST(Config, OnlyVideoTypesHaveSwitches) {
    Config config;
    const auto accel = std::make_shared<AccelStreamProfile>();
    config.enableStream(accel);
    EXPECT_EQ(switchesOf(config), (Switches{false, false, false}));
    // The element type is written out because deduction from accel would give a vector of
    // AccelStreamProfile pointers, which does not compare with the returned list.
    EXPECT_EQ(config.getEnabledStreamProfileList(), (std::vector<std::shared_ptr<StreamProfile>>{accel}));

    config.disableStream(KX_STREAM_ACCEL);  // changes nothing
    EXPECT_EQ(config.getEnabledStreamProfileList().size(), 1u);
}

TEST(Config, DisablingClearsTheSwitchAndTheProfileOfItsTypeOnly) {
    Config config;
    const auto depth = profile(KX_STREAM_DEPTH);
    config.enableStream(depth);
    config.enableStream(profile(KX_STREAM_IR));
    config.disableStream(KX_STREAM_IR);
    config.disableStream(KX_STREAM_COLOR);  // none enabled
    EXPECT_EQ(switchesOf(config), (Switches{false, false, true}));
    EXPECT_EQ(config.getEnabledStreamProfileList(), (std::vector{depth}));
}

}  // namespace
}  // namespace libkxsensor
