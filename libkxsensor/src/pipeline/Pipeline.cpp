// The pipeline's construction, start, stop and frame handlers.
#include "pipeline/Pipeline.hpp"

#include <exception>
#include <stdexcept>

#include <glog/logging.h>

#include "core/device/DeviceInfo.hpp"

namespace libkxsensor {

namespace {

// Product ids that enableFrameSync() compares with the device's to refuse frame sync.
constexpr int32_t kQuiloPlusPid = 0x0636;
constexpr int32_t kQuiloPlusSPid = 0x0637;

// The test relies on the stream types being consecutive, IR 1, colour 2 and depth 3. It also
// guards the array index in sourceOf().
bool isVideoType(uint32_t type) { return type >= KX_STREAM_IR && type <= KX_STREAM_DEPTH; }

}  // namespace

Pipeline::Pipeline(std::shared_ptr<IDevice> device)
    : device_(std::move(device)), synthesizer_(FrameSetSynthesizer::create()) {
    sensors_ = device_->getSensorList();
    if (sensors_.empty()) {
        throw std::runtime_error("This device has no valid sensor!");
    }
    // Every sensor is initialised and stays in sensors_, but one of another type, or without
    // profiles, gets no entry in sources_ and cannot be started.
    for (const std::shared_ptr<ISensor>& sensor : sensors_) {
        sensor->init();
        const std::vector<std::shared_ptr<StreamProfile>> profiles = sensor->getStreamProfileList();
        VideoSource* source = sourceOf(sensor->getSensorType());
        if (source == nullptr || profiles.empty()) {
            continue;
        }
        source->sensor = sensor;
        source->profiles.insert(source->profiles.end(), profiles.begin(), profiles.end());
    }
    // The callback does nothing; its id is kept so that the destructor removes this registration
    // and no other. Registering comes last because a constructor that throws does not run the
    // destructor, which would leave the registration behind.
    stateCallbackId_ = device_->setDeviceStateChangedCallback([](DEVICE_STATE) {});
}

Pipeline::~Pipeline() {
    // A destructor must not let an exception out, as that would terminate the process, so errors
    // from the release are logged instead.
    try {
        device_->removeDeviceStateChangedCallback(stateCallbackId_);
        deInit();
    } catch (const std::exception& error) {
        LOG(ERROR) << "Pipeline release failed: " << error.what();
    }
}

// Type 2 gives sources_[1]; types 0 and 4 give null, which callers must check unless they have
// tested the type already.
Pipeline::VideoSource* Pipeline::sourceOf(uint32_t type) { return isVideoType(type) ? &sources_[type - 1] : nullptr; }

std::shared_ptr<Config> Pipeline::defaultConfig() const {
    auto config = std::make_shared<Config>();
    // This goes over all sensors, including types the pipeline does not run; start() skips those
    // profiles. A sensor with neither a default nor a listed profile adds nothing.
    for (const std::shared_ptr<ISensor>& sensor : sensors_) {
        std::shared_ptr<StreamProfile> profile = sensor->getDefaultStreamProfile();
        if (!profile) {
            const std::vector<std::shared_ptr<StreamProfile>> profiles = sensor->getStreamProfileList();
            if (profiles.empty()) {
                continue;
            }
            profile = profiles.front();
        }
        config->enableStream(std::move(profile));
    }
    return config;
}

void Pipeline::start(std::shared_ptr<Config> config) { start(std::move(config), nullptr, nullptr); }

void Pipeline::start(std::shared_ptr<Config> config, FrameSetCallback callback, void* userData) {
    LOG(INFO) << "Pipeline start() start";
    if (started_) {
        stop();
    }
    config_ = config ? std::move(config) : defaultConfig();
    std::vector<uint32_t> startedTypes;
    try {
        // Frames may arrive as soon as a stream starts, before the synthesis thread exists. They
        // wait in the input queues with their flags set, so the thread collects them at once.
        for (const std::shared_ptr<StreamProfile>& profile : config_->getEnabledStreamProfileList()) {
            const uint32_t type = profile->getStreamType();
            if (isVideoType(type)) {
                startStream(type, profile);
                startedTypes.push_back(type);
            }
        }
    } catch (...) {
        // stop() would return early here because started_ is still false, so its two steps are
        // called directly, in the same order.
        stopStartedStreams();
        synthesizer_->stop();  // the frames they delivered go back
        throw;
    }
    // Sync pairs streams, so a run with one stream or none switches it off. It stays off for later
    // starts until enableFrameSync() is called again.
    if (startedTypes.size() < 2) {
        synthesizer_->setFrameSync(false);
        LOG(INFO) << "single stream not support sync";
    }
    // Started before the thread runs: its first callback may stop the pipeline.
    started_ = true;
    try {
        synthesizer_->start(std::move(startedTypes), std::move(callback), userData);
    } catch (...) {
        // started_ is already true, so the full stop() takes effect and also ends the streams
        // started above.
        stop();
        throw;
    }
}

void Pipeline::startStream(uint32_t type, const std::shared_ptr<StreamProfile>& configured) {
    // The type must have passed isVideoType(), or the pointer is null. A type without a sensor has
    // an empty profile list, so the matching below throws before source.sensor is used.
    VideoSource& source = *sourceOf(type);
    const std::shared_ptr<StreamProfile> matched = matchStreamProfile(source.profiles, configured);
    matched->as<VideoStreamProfile>();  // refuses a profile that is not a video one
    std::shared_ptr<IStream> stream;
    source.sensor->createStream(matched, stream);
    if (!stream) {
        throw std::runtime_error("No stream profile available!");
    }
    // The stream is recorded before init(), so that deInit() still reaches it when init() or
    // start() throws.
    source.stream = stream;
    streamsCreated_ = true;
    stream->init();
    const FrameCallback handler = type == KX_STREAM_IR      ? &Pipeline::handleIrFrame
                                  : type == KX_STREAM_COLOR ? &Pipeline::handleColorFrame
                                                            : &Pipeline::HandleDepthFrame;
    // The stream gets a plain pointer to the pipeline, which keeps nothing alive, so the stream
    // must be stopped before the pipeline goes.
    stream->start(handler, this, matched);
    // Added only once start() has succeeded, so stopStartedStreams() does not stop a stream that
    // failed to start.
    startedStreams_.push_back(stream);
}

std::shared_ptr<StreamProfile> Pipeline::matchStreamProfile(const std::vector<std::shared_ptr<StreamProfile>>& list,
                                                            const std::shared_ptr<StreamProfile>& wanted) {
    if (list.empty()) {
        throw std::runtime_error("No stream profile available!");
    }
    // A wanted profile that is null or not a video one gives null here and matches nothing, which
    // ends in the exception below.
    const auto* want = dynamic_cast<const VideoStreamProfile*>(wanted.get());
    for (const std::shared_ptr<StreamProfile>& profile : list) {
        const auto* video = dynamic_cast<const VideoStreamProfile*>(profile.get());
        // All four values must be equal. If 640 x 480 at 30 is wanted and the list holds 640 x 480
        // at 15 and then at 30, the second is returned: the sensor's own object, not the wanted
        // one.
        if (want != nullptr && video != nullptr && video->getFormat() == want->getFormat() &&
            video->getWidth() == want->getWidth() && video->getFps() == want->getFps() &&
            video->getHeight() == want->getHeight()) {
            return profile;
        }
    }
    throw std::runtime_error("No stream profile matched!");
}

void Pipeline::stopStartedStreams() {
    for (const std::shared_ptr<IStream>& stream : startedStreams_) {
        stream->stop();
    }
    // The streams themselves stay in sources_, where deInit() finds them later.
    startedStreams_.clear();
}

void Pipeline::stop() {
    LOG(INFO) << "Pipeline stop start";
    if (!started_) {
        return;
    }
    started_ = false;
    // Streams stop before the synthesizer so that their handlers no longer add frames while its
    // queues are being emptied.
    stopStartedStreams();
    synthesizer_->stop();
    LOG(INFO) << "Pipeline stop done";
}

void Pipeline::deInit() {
    LOG(INFO) << "Pipeline deInit start  ";
    stop();
    LOG(INFO) << "Pipeline deInit stop   ";
    // True after a failed start as well, if a stream was created before the error. Clearing it
    // makes a second deInit() skip this part.
    if (streamsCreated_) {
        for (const uint32_t type : {uint32_t{KX_STREAM_IR}, uint32_t{KX_STREAM_DEPTH}, uint32_t{KX_STREAM_COLOR}}) {
            // Each source holds the stream last created for its type, so one from an earlier start
            // that the latest run did not use is de-initialised too.
            if (const std::shared_ptr<IStream>& stream = sourceOf(type)->stream) {
                stream->deInit();
            }
        }
        LOG(INFO) << "Pipeline stream  deInit() done    ";
        streamsCreated_ = false;
        synthesizer_->deInit();
    }
    LOG(INFO) << "Pipeline   deInit() done    ";
}

FrameSet* Pipeline::waitForFrame(uint32_t timeoutMs) { return synthesizer_->waitForFrame(timeoutMs); }

std::vector<std::shared_ptr<StreamProfile>> Pipeline::getStreamProfileList(uint32_t sensorType) {
    VideoSource* source = sourceOf(sensorType);
    if (source == nullptr || !source->sensor) {
        return {};
    }
    // The list is read afresh from the sensor, whereas start() matches against the profiles stored
    // at construction.
    source->sensor->init();
    return source->sensor->getStreamProfileList();
}

void Pipeline::enableFrameSync() {
    const std::shared_ptr<DeviceInfo> info = device_->getDeviceInfo();
    // Without device information the models cannot be told apart, and sync is then allowed.
    if (info && (info->pid == kQuiloPlusPid || info->pid == kQuiloPlusSPid)) {
        LOG(WARNING) << "Quilo + device or Quilo + s device does not support frame sync !";
        return;
    }
    synthesizer_->setFrameSync(true);
}

void Pipeline::disableFrameSync() { synthesizer_->setFrameSync(false); }

void Pipeline::HandleDepthFrame(void* pipeline, Frame* frame) {
    // A null depth frame is ignored without a log line, unlike in the IR and colour handlers.
    // Otherwise the frame's reference passes to the synthesizer, which queues or releases it.
    if (frame != nullptr) {
        static_cast<Pipeline*>(pipeline)->synthesizer_->handleFrame(KX_FRAME_DEPTH, frame,
                                                                    "Drop frame by  HandleDepthFrame");
    }
}

void Pipeline::handleIrFrame(void* pipeline, Frame* frame) {
    if (frame == nullptr) {
        LOG(INFO) << "handler Ir Frame is nullptr";
        return;
    }
    static_cast<Pipeline*>(pipeline)->synthesizer_->handleFrame(KX_FRAME_IR, frame, "Drop frame by  handleIrFrame");
}

void Pipeline::handleColorFrame(void* pipeline, Frame* frame) {
    if (frame == nullptr) {
        LOG(INFO) << "handler Color Frame is nullptr";
        return;
    }
    static_cast<Pipeline*>(pipeline)->synthesizer_->handleFrame(KX_FRAME_COLOR, frame,
                                                                "Drop frame by  handleColorFrame");
}

}  // namespace libkxsensor
