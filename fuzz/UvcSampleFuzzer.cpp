// UVC samples as a camera sends them, above the metadata parser: each sample's bytes and its
// capture-metadata item come from the input, reach the real UVC device's delivery through the
// Windows stand-in, and become the frames of each sensor kind (depth with run-length-coded
// frames, mirrored IR, colour in MJPG, time-of-flight depth). Frames handed on are read whole.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "FuzzInput.hpp"
#include "TouchBytes.hpp"

#include "core/device/DepthProcessParam.hpp"
#include "core/sensor/TofUvcDepthSensor.hpp"
#include "core/sensor/UvcDepthSensor.hpp"
#include "core/sensor/UvcIrSensor.hpp"
#include "core/sensor/UvcRgbSensor.hpp"
#include "core/stream/Frame.hpp"
#include "core/stream/StreamProfile.hpp"
#include "kxemu/CameraDescription.hpp"
#include "kxemu/UvcFunctionDevice.hpp"
#include "kxtest/EmulatedUvcCamera.hpp"

namespace {

using namespace libkxsensor;

constexpr uint32_t kWidth = 16;
constexpr uint32_t kHeight = 8;
constexpr uint8_t kDepthMi = 9;

kxemu::MediaType smallType(const char* code) {
    return kxemu::MediaType{
        .fourcc = kxemu::fourccCode(code), .width = kWidth, .height = kHeight, .fpsNumerator = 30, .fpsDenominator = 1};
}

// A time-of-flight camera (colour mi 1, time-of-flight depth mi 3, IR mi 5) with a depth
// function of the stereo kind beside them, each with one small media type.
kxemu::CameraDescription camera() {
    kxemu::CameraDescription description = kxemu::tofCamera({1, {2}});
    std::vector<kxemu::UvcFunction>& functions = description.devices[0].uvc;
    functions.push_back(functions[1]);
    functions.back().mi = kDepthMi;
    functions.back().carriesExtensionUnit = false;
    functions[0].mediaTypes = {smallType("MJPG")};
    functions[1].mediaTypes = {smallType("Y16")};
    functions[2].mediaTypes = {smallType("Y16")};
    functions[3].mediaTypes = {smallType("MJPG")};
    return description;
}

// Reads every byte a frame claims to hold, then gives it back.
void takeFrame(void*, Frame* frame) {
    touchBytes(frame->getData(), frame->getDataSize());
    touchBytes(frame->getMetadata(), frame->getMetadataSize());
    frame->release();
}

struct Run {
    std::shared_ptr<kxemu::UvcFunctionDevice> function;
    std::shared_ptr<UvcSensor> sensor;
};

// The camera and one started sensor per function, for the whole process.
class Rig {
public:
    Rig() : camera_(camera()) {
        add(1, std::make_shared<UvcRgbSensor>(camera_.open(1)));
        add(3, std::make_shared<TofUvcDepthSensor>(camera_.open(3), nullptr));
        auto ir = std::make_shared<UvcIrSensor>(camera_.open(5));
        ir->setMirror(true);
        add(5, ir);
        add(kDepthMi, std::make_shared<UvcDepthSensor>(camera_.open(kDepthMi), DepthProcessParam{}));
    }

    Run& run(uint8_t choice) { return runs_[choice % runs_.size()]; }

private:
    void add(uint8_t mi, std::shared_ptr<UvcSensor> sensor) {
        const std::shared_ptr<kxemu::UvcFunctionDevice> function = camera_.function(mi);
        function->setPacing(kxemu::FramePacing::Scripted);
        sensor->init();
        sensor->setFrameCallback(takeFrame, nullptr);
        sensor->start(sensor->getStreamProfileList().at(0));
        runs_.push_back(Run{function, std::move(sensor)});
    }

    kxtest::EmulatedUvcCamera camera_;
    std::vector<Run> runs_;  // go before the camera, which waits for their devices
};

Rig* rig = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rig = new Rig;
    std::atexit([] { delete rig; });
    return 0;
}

// Input: the sensor kind (one byte) and up to four samples, each its length (two bytes) and
// bytes, then a byte that says whether a metadata item follows (bit 0) in a buffer with room
// beyond it (bit 1, the room in the next byte), the item's length (two bytes) and bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    Run& run = rig->run(input.byte());
    const unsigned count = input.byte() % 4 + 1;
    const unsigned before = run.function->scriptedFramesSent();
    for (unsigned i = 0; i < count; ++i) {
        kxemu::ScriptedFrame frame;
        frame.data = input.bytes(input.u16() % (4 * kWidth * kHeight));
        const uint8_t metadata = input.byte();
        const uint32_t room = (metadata & 2) ? input.byte() : 0;
        if (metadata & 1) {
            frame.metadataItem = input.bytes(input.u16() % 320);
            if (metadata & 2) {
                frame.metadataBufferLength = static_cast<uint32_t>(frame.metadataItem.size()) + room;
            }
        }
        run.function->queueFrame(0, std::move(frame));
    }
    // An empty frame behind them: once it is sent, the samples before it have been delivered.
    run.function->queueFrame(0, kxemu::ScriptedFrame{});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (run.function->scriptedFramesSent() < before + count + 1) {
        if (std::chrono::steady_clock::now() > until) {
            __builtin_trap();  // the stream stopped taking samples
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return 0;
}
