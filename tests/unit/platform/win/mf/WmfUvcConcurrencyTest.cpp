// Streams of three interfaces of one camera cycling beside command requests.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/command/DeviceCommand.hpp"
#include "core/command/VendorUsbHostProtocol.hpp"
#include "kxtest/EmulatedUvcCamera.hpp"
#include "kxtest/FrameRecorder.hpp"
#include "platform/win/mf/WmfUvcDevice.hpp"
#include "platform/winapi/mf/MediaBuffer.hpp"

namespace libkxsensor::pal {
namespace {

using kxtest::EmulatedUvcCamera;
using kxtest::FrameRecorder;

// One interface of the camera and the profile that its thread streams.
struct StreamUnderTest {
    uint8_t mi;
    StreamProfile profile;
};

// The sensors' sequence: power on, configure, start, deliver, stop, close, power cycle.
void cycle(WmfUvcDevice& device, const StreamProfile& profile, int rounds, std::atomic<int>& failures) {
    for (int round = 0; round < rounds; ++round) {
        // A new recorder for each round, so that frames of an earlier round cannot satisfy the
        // wait. It lives until the end of the round, after the stream that calls it has been
        // stopped and closed.
        FrameRecorder recorder;
        device.setPowerState(PowerState::On);
        device.probeAndCommit(profile, recorder.callback(), 4);
        device.streamOn(nullptr);
        device.startCallbacks();
        // Missing frames are only counted here: the round goes on, so the stream is still stopped
        // and closed, and the test thread judges the total at the end.
        if (!recorder.waitFor(2)) {
            ++failures;
        }
        device.stopCallbacks();
        device.closeStream(profile);
        device.setPowerState(PowerState::Off);
        // The round ends powered on, so the next one begins by setting On for a device that
        // already has it.
        device.setPowerState(PowerState::On);
    }
}

// Three interfaces of one camera start and stop their streams over and over while the
// command protocol runs requests through the depth interface's extension unit.
TEST(WmfUvcConcurrency, StreamCyclesOfThreeInterfacesBesideCommandRequests) {
    EmulatedUvcCamera camera;
    const std::vector<StreamUnderTest> streams = {
        {0, StreamProfile{1280, 800, 30, kxemu::fourccCode("Y16")}},
        {2, StreamProfile{1280, 800, 30, kxemu::fourccCode("Y16")}},
        {4, StreamProfile{1280, 720, 30, kxemu::fourccCode("YUY2")}},
    };
    std::vector<std::shared_ptr<WmfUvcDevice>> devices;
    for (const StreamUnderTest& stream : streams) {
        devices.push_back(camera.open(stream.mi));
    }
    DeviceCommand command;
    // The requests go through the same device object that the first cycling thread powers off and
    // on, which is what sets the two against each other.
    command.setProtocol(std::make_shared<VendorUsbHostProtocol>(devices[0]));

    std::atomic<bool> streaming{true};
    std::atomic<int> requests{0};
    std::atomic<int> failedRequests{0};
    std::thread requester([&] {
        // Runs without pause until the flag falls. Each request must succeed and read 5, whatever
        // the power state or stream is at that moment.
        while (streaming) {
            int32_t value = 0;
            KXIntPropertyRange range{};
            if (!command.getPropertyValue(7, &value, &range) || value != 5) {
                ++failedRequests;
            }
            ++requests;
        }
    });
    std::atomic<int> missedFrames{0};
    std::vector<std::thread> cyclers;
    for (size_t i = 0; i < streams.size(); ++i) {
        // The index is captured by value because it changes while the threads start; the rest is
        // captured by reference and outlives them, as they are joined below. Six rounds on three
        // interfaces make 18 stream cycles.
        cyclers.emplace_back([&, i] { cycle(*devices[i], streams[i].profile, 6, missedFrames); });
    }
    for (std::thread& cycler : cyclers) {
        cycler.join();
    }
    // Cleared only after the cycling threads have ended, so that requests accompany the streaming
    // to its end.
    streaming = false;
    requester.join();

    EXPECT_EQ(missedFrames, 0);
    EXPECT_EQ(failedRequests, 0);
    // Without this check, a requester that never got to run would pass as having no failures.
    EXPECT_GT(requests, 0);
    devices.clear();
    // Each lock taken on a media buffer must have been given back, also for frames cut off by a
    // stop.
    EXPECT_EQ(winapi::mediaBufferLocks().outstanding, 0);
}

}  // namespace
}  // namespace libkxsensor::pal
