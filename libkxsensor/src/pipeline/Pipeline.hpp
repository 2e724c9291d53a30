// Runs the IR, colour and depth streams of one device together and pairs their frames into sets.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/device/IDevice.hpp"
#include "core/sensor/ISensor.hpp"
#include "core/stream/IStream.hpp"
#include "pipeline/Config.hpp"
#include "pipeline/FrameSetSynthesizer.hpp"

namespace libkxsensor {

// Starts one stream per enabled profile of a configuration, takes every processed frame through
// its frame handlers and makes frame sets of them on its synthesis thread; the sets go to the
// callback given to start or wait for waitForFrame.
//
// The application calls start, stop, deInit, waitForFrame and the sync switch one at a time;
// the frame-set callback may stop the pipeline, start it again or let it go. Frame sets stay
// valid after the pipeline is gone. Held by shared pointers.
class Pipeline {
public:
    // Initialises the device's sensors and keeps its IR, colour and depth sensors that offer
    // profiles. A device without sensors raises std::runtime_error "This device has no valid
    // sensor!".
    explicit Pipeline(std::shared_ptr<IDevice> device);
    // As deInit; only the pipeline's own device-state callback is removed.
    virtual ~Pipeline();
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    // Starts the configured streams, IR, colour and depth, each with the matching profile of
    // its sensor (the default configuration without one: each sensor's default or first
    // profile), then the synthesis thread. A started pipeline is stopped first. When a stream
    // cannot start, the streams this start started are stopped again and the error reaches the
    // caller: std::runtime_error "No stream profile matched!" or "No stream profile available!"
    // (also for a type the device has no sensor of), or the sensor's own.
    void start(std::shared_ptr<Config> config);
    // The same, with the sets going to the callback from the first one on.
    void start(std::shared_ptr<Config> config, FrameSetCallback callback, void* userData);
    // Stops the streams that were started, then the synthesis thread; frames and sets still held
    // by the pipeline go back. Does nothing more when not started.
    void stop();
    // Stops, de-initialises the streams and lets the frame-set pool go.
    void deInit();

    // A frame set with its reference for the caller, or null after the time-out (0: no wait).
    FrameSet* waitForFrame(uint32_t timeoutMs);
    // The profiles of the sensor of that type (1 IR, 2 colour, 3 depth); empty for another type
    // or a type the device has no sensor of.
    std::vector<std::shared_ptr<StreamProfile>> getStreamProfileList(uint32_t sensorType);

    // Refused, with a warning, on the two models that cannot sync frames. Read by the
    // synthesis thread at each collection.
    void enableFrameSync();
    void disableFrameSync();
    bool isFrameSyncEnabled() const { return synthesizer_->isFrameSyncEnabled(); }

    // The configuration of the last start; empty before the first.
    std::shared_ptr<Config> getConfig() const { return config_; }

    // The first video profile of the list with the wanted profile's format, width, height and
    // frame rate; std::runtime_error "No stream profile available!" for an empty list, "No stream
    // profile matched!" when none matches.
    static std::shared_ptr<StreamProfile> matchStreamProfile(const std::vector<std::shared_ptr<StreamProfile>>& list,
                                                             const std::shared_ptr<StreamProfile>& wanted);

private:
    // The sensor of one video type with its profiles, and the stream of the last start.
    struct VideoSource {
        std::shared_ptr<ISensor> sensor;
        std::vector<std::shared_ptr<StreamProfile>> profiles;
        std::shared_ptr<IStream> stream;
    };

    // Installed as the streams' callbacks; user data: the pipeline.
    static void HandleDepthFrame(void* pipeline, Frame* frame);
    static void handleIrFrame(void* pipeline, Frame* frame);
    static void handleColorFrame(void* pipeline, Frame* frame);

    VideoSource* sourceOf(uint32_t type);
    std::shared_ptr<Config> defaultConfig() const;
    void startStream(uint32_t type, const std::shared_ptr<StreamProfile>& configured);
    void stopStartedStreams();

    const std::shared_ptr<IDevice> device_;
    std::vector<std::shared_ptr<ISensor>> sensors_;
    std::array<VideoSource, 3> sources_;  // by stream type - 1
    std::shared_ptr<Config> config_;
    std::vector<std::shared_ptr<IStream>> startedStreams_;
    bool streamsCreated_ = false;
    bool started_ = false;
    const std::shared_ptr<FrameSetSynthesizer> synthesizer_;
    uint32_t stateCallbackId_ = 0;
};

}  // namespace libkxsensor
