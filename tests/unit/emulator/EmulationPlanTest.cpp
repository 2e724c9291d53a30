// The emulator preload's plan from its environment, and the launcher's arguments that make it.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LaunchRequest.hpp"
#include "kxemu/EmulationPlan.hpp"

namespace kxemu {
namespace {

using Variables = std::map<std::string, std::string>;

EmulationPlan planOf(const Variables& variables) {
    return makeEmulationPlan([&variables](const char* name) -> const char* {
        const auto value = variables.find(name);
        return value == variables.end() ? nullptr : value->second.c_str();
    });
}

TEST(EmulationPlan, HotPluggedCamerasFollowTheSelectedOnesAndEventsRunInTimeOrder) {
    const EmulationPlan plan = planOf({{"KX_EMULATED_CAMERAS", "tof,quilo"},
                                       {"KX_EMULATED_HOTPLUG", "detach:0@2.5, attach:tof:0x0638@0.25,detach:2@3"},
                                       {"KX_EMULATED_FAULTS", "lost-frames:3, command-error@1"}});
    ASSERT_EQ(plan.cameras.size(), 3u);
    EXPECT_EQ(plan.attachedAtStart, 2u);
    // The attached tof continues the family's serials and the ports.
    EXPECT_EQ(plan.cameras[2].devices.at(0).serial, "TOF0002");
    EXPECT_EQ(plan.cameras[2].devices.at(0).pid, 0x0638);
    EXPECT_EQ(plan.cameras[2].devices.at(0).location, (UsbLocation{1, {3}}));

    ASSERT_EQ(plan.startFaults.size(), 1u);
    EXPECT_EQ(plan.startFaults[0].kind, FaultKind::LostFrames);
    EXPECT_EQ(plan.startFaults[0].count, 3u);
    using Action = TimedEvent::Action;
    ASSERT_EQ(plan.events.size(), 4u);
    EXPECT_EQ(plan.events[0].action, Action::Attach);
    EXPECT_EQ(plan.events[0].at, std::chrono::milliseconds(250));
    EXPECT_EQ(plan.events[0].camera, 2u);
    EXPECT_EQ(plan.events[1].action, Action::Fault);
    EXPECT_EQ(plan.events[1].fault.kind, FaultKind::CommandError);
    EXPECT_EQ(plan.events[1].fault.count, 1u);
    EXPECT_EQ(plan.events[2].action, Action::Detach);
    EXPECT_EQ(plan.events[2].camera, 0u);
    EXPECT_EQ(plan.events[3].at, std::chrono::milliseconds(3000));
    EXPECT_EQ(plan.events[3].camera, 2u);
}

TEST(EmulationPlan, AFrameRateRewritesEveryMediaTypeAndListsEachTypeOnce) {
    const EmulationPlan plan = planOf({{"KX_EMULATED_CAMERAS", "tof"}, {"KX_EMULATED_FRAME_RATE", "12"}});
    const UvcFunction& depth = plan.cameras.at(0).devices.at(0).uvc.at(1);
    ASSERT_FALSE(depth.mediaTypes.empty());
    for (const MediaType& type : depth.mediaTypes) {
        EXPECT_EQ(type.fpsNumerator, 12u);
        EXPECT_EQ(type.fpsDenominator, 1u);
    }
    const EmulationPlan fast = planOf({{"KX_EMULATED_CAMERAS", "tof"}, {"KX_EMULATED_FRAME_RATE", "max"}});
    EXPECT_TRUE(fast.asFastAsTaken);
    EXPECT_EQ(fast.cameras.at(0).devices.at(0).uvc.at(1).mediaTypes.at(0).fpsNumerator, 30u);
    EXPECT_DOUBLE_EQ(fast.motionRateHz, kDefaultMotionRateHz);
    EXPECT_DOUBLE_EQ(planOf({{"KX_EMULATED_IMU_RATE", "500"}}).motionRateHz, 500);
}

TEST(EmulationPlan, RefusesWhatItCannotCarryOutNamingTheVariable) {
    const std::vector<std::pair<Variables, std::string>> refused{
        {{{"KX_EMULATED_CAMERAS", "webcam"}}, "KX_EMULATED_CAMERAS"},
        {{{"KX_EMULATED_FRAME_RATE", "0"}}, "KX_EMULATED_FRAME_RATE"},
        {{{"KX_EMULATED_FRAME_RATE", "fast"}}, "KX_EMULATED_FRAME_RATE"},
        {{{"KX_EMULATED_IMU_RATE", "-3"}}, "KX_EMULATED_IMU_RATE"},
        {{{"KX_EMULATED_FAULTS", "melt"}}, "KX_EMULATED_FAULTS"},
        {{{"KX_EMULATED_FAULTS", "lost-frames:0"}}, "KX_EMULATED_FAULTS"},
        {{{"KX_EMULATED_FAULTS", "lost-frames:2@soon"}}, "KX_EMULATED_FAULTS"},
        {{{"KX_EMULATED_HOTPLUG", "attach:tof"}}, "KX_EMULATED_HOTPLUG"},
        {{{"KX_EMULATED_HOTPLUG", "unplug:0@1"}}, "KX_EMULATED_HOTPLUG"},
        {{{"KX_EMULATED_HOTPLUG", "attach:webcam@1"}}, "KX_EMULATED_CAMERAS"},
        {{{"KX_EMULATED_CAMERAS", "tof"}, {"KX_EMULATED_HOTPLUG", "detach:1@1"}}, "past the 1 cameras"},
        {{{"KX_EMULATED_CAMERAS", "tof"}, {"KX_EMULATED_HOTPLUG", "detach:0@1,detach:0@2"}}, "not attached"},
        {{{"KX_EMULATED_HOTPLUG", "detach:0@1,attach:tof@2"}}, "not attached"},
    };
    for (const auto& [variables, named] : refused) {
        try {
            planOf(variables);
            ADD_FAILURE() << "taken: " << variables.begin()->second;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
        }
    }
}

TEST(LaunchRequest, OptionsBecomeThePreloadsVariablesAndTheRestIsTheProgram) {
    const LaunchRequest request =
        parseLaunchArguments({"--camera", "tof", "--camera=quilo:0637", "--fps", "15", "--fault", "lost-frames:2",
                              "--attach", "quilo2@1", "--detach=0@2", "--", "./program", "--camera", "x"});
    EXPECT_EQ(request.variables, (std::map<std::string, std::string>{
                                     {"KX_EMULATED_CAMERAS", "tof,quilo:0637"},
                                     {"KX_EMULATED_FRAME_RATE", "15"},
                                     {"KX_EMULATED_FAULTS", "lost-frames:2"},
                                     {"KX_EMULATED_HOTPLUG", "attach:quilo2@1,detach:0@2"},
                                 }));
    EXPECT_EQ(request.program, (std::vector<std::string>{"./program", "--camera", "x"}));
    EXPECT_EQ(parseLaunchArguments({"--camera", "tof", "ls", "-l"}).program, (std::vector<std::string>{"ls", "-l"}));
    EXPECT_TRUE(parseLaunchArguments({"--help"}).help);
}

TEST(LaunchRequest, RefusesUnknownOptionsMissingValuesAndNoProgram) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused{
        {{"--cameras", "tof", "--", "ls"}, "unknown option --cameras"},
        {{"--camera"}, "--camera needs a value"},
        {{"--fps", "10", "--fps", "20", "ls"}, "--fps given twice"},
        {{"--camera", "tof"}, "no program to run"},
        {{"--camera", "tof", "--"}, "no program to run"},
    };
    for (const auto& [arguments, message] : refused) {
        try {
            parseLaunchArguments(arguments);
            ADD_FAILURE() << "taken: " << arguments.front();
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
}

}  // namespace
}  // namespace kxemu
