#pragma once

// The common base of the UVC video sensors.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/sensor/DeviceClock.hpp"
#include "core/sensor/ISensor.hpp"
#include "core/stream/StreamProfile.hpp"
#include "platform/pal/UvcDevice.hpp"

namespace libkxsensor {

class BufferManager;
class DeviceCommand;
class VideoFrame;

// What makes a UVC video sensor the depth, IR, colour or time-of-flight sensor, as far as it is
// data: its type, the properties it serves at first and the texts it writes.
struct UvcSensorKind {
    uint32_t sensorType;            // also the type of its profiles, streams and frames
    std::set<uint32_t> properties;  // until the device class sets its own
    const char* startLogLine;       // at INFO when it starts; null: none
    const char* startPrintLine;     // to standard output when it starts; null: none
    // A sample of the wrong size: " The <dropName> frame is dropped because frameSize=<size>"
    // followed by dropCondition and the size the buffer takes.
    const char* dropName;
    const char* dropCondition;
    const char* noBufferMessage;
    // Name in the log lines of exceptions caught around a sample; null lets them reach the platform.
    const char* crashLogName;
};

// Common base of the UVC video sensors: wraps one UVC interface of the platform, builds the
// profile list from its native formats, starts and stops its stream, forwards the
// processing-unit controls and turns every sample into a pooled frame for the frame callback.
//
// Samples arrive on the platform's delivery threads; the frame callback, the pool and the
// format of a run are taken from snapshots, never from fields that control calls change. A
// frame callback that runs on a delivery thread must not start, stop or re-stream its own
// sensor; its other operations it may use, also while another thread stops the sensor.
// Concrete sensors stop streaming in their own destructors, before their members go.
class UvcSensor : public ISensor, public std::enable_shared_from_this<UvcSensor> {
public:
    static constexpr int32_t kCommitBufferCount = 4;  // handed to probeAndCommit; the platform ignores it

    ~UvcSensor() override;
    UvcSensor(const UvcSensor&) = delete;
    UvcSensor& operator=(const UvcSensor&) = delete;

    bool init() override;
    void setFrameCallback(FrameCallback callback, void* userData) override;
    void start(std::shared_ptr<StreamProfile> profile) override;
    // Power-cycles the camera (off for 200 ms) and writes the stream-off property. Never throws
    // for a camera that went away: the close and power steps and the property write are logged
    // when they fail.
    void stop() override;
    uint32_t getSensorType() override { return kind_.sensorType; }
    std::vector<std::shared_ptr<StreamProfile>> getStreamProfileList() override;
    void setDefaultStreamProfile(uint32_t width, uint32_t height, uint32_t fps, const std::string& format) override;
    std::shared_ptr<StreamProfile> getDefaultStreamProfile() override;
    // A new pool (the previous one lives on while its frames and stream hold it) and the stream
    // of the profile's type. Refused while streaming.
    void createStream(std::shared_ptr<StreamProfile> profile, std::shared_ptr<IStream>& stream) override;
    std::shared_ptr<IStream> getStream() override;

    bool isPropertySupported(uint32_t id) override;
    uint32_t getSupportedPropertyCount() override;
    uint32_t getSupportedProperty(uint32_t index) override;
    void setProperty(uint32_t id, int32_t value) override;
    void getProperty(uint32_t id, int32_t* value) override;
    void getPropertyRange(uint32_t id, KXIntPropertyRange* range) override;

    void setTimestampConversion(uint32_t frequency, uint32_t offset) override;

    void setMirror(bool) override {}
    bool isMirror() override { return false; }
    void setValueScale(float) override {}
    float getValueScale() override { return 1.0f; }

    // Replaces the ids this sensor serves; called by the device classes after construction.
    void setSupportedProperties(std::set<uint32_t> ids);

protected:
    // One sample as the frame callback gets it, with the format of the run.
    struct Sample {
        const pal::StreamProfile& profile;
        const pal::FrameObject& object;
        uint32_t format;
    };

    // Powers the device on. The kind outlives the sensor.
    UvcSensor(std::shared_ptr<pal::UvcDevice> device, std::shared_ptr<DeviceCommand> command,
              const UvcSensorKind& kind);

    const std::shared_ptr<DeviceCommand>& command() const { return command_; }
    // Stops a streaming sensor, logging what fails; for the destructors.
    void stopStreaming() noexcept;
    // With the control lock held.
    const std::shared_ptr<IStream>& currentStream() const { return stream_; }
    std::mutex& controlMutex() { return mutex_; }

    // The format a native four-character code becomes; none: the code makes no profile.
    virtual std::optional<uint32_t> formatOfCode(uint32_t fourcc) const;
    // After the profile is chosen and before it is committed.
    virtual void prepareDevice(const VideoStreamProfile& /*profile*/) {}
    // The stream for a profile; null keeps the current one.
    virtual std::shared_ptr<IStream> makeStream(const std::shared_ptr<StreamProfile>& profile,
                                                const std::shared_ptr<BufferManager>& pool);

    // How samples become frames.
    // The payload buffer a sample of this profile needs.
    virtual uint64_t frameBufferSize(const pal::StreamProfile& profile) const = 0;
    virtual bool acceptsSampleSize(uint64_t sampleSize, uint64_t bufferSize, uint32_t format) const = 0;
    // Null when the pool is at its limit.
    virtual VideoFrame* takeFrame(BufferManager& pool) = 0;
    // Writes the frame's description and payload; the default copies the sample as it is.
    virtual void fillFrame(VideoFrame& frame, const Sample& sample);

    // Type, format, size, index, both time stamps and metadata of the sample; advances the index.
    void describe(Frame& frame, const Sample& sample);

private:
    struct Delivery {
        FrameCallback callback;
        void* userData = nullptr;
    };
    // What the samples of one run use.
    struct SampleRun {
        std::shared_ptr<BufferManager> pool;
        uint32_t format = 0;
    };

    void refuseWhileStreaming() const;
    std::optional<uint32_t> codeOfFormat(uint32_t format) const;
    void onSample(const SampleRun& run, const pal::StreamProfile& profile, const pal::FrameObject& object,
                  std::function<void()> continuation);
    void deliverSample(const SampleRun& run, const pal::StreamProfile& profile, const pal::FrameObject& object);
    std::string sizeDropMessage(uint64_t sampleSize, uint64_t bufferSize) const;
    std::shared_ptr<const Delivery> currentDelivery();
    // Writes the stream-off property of the sensor's type; false for a type that has none.
    bool switchStreamOff();
    // True when the id is supported and `access` succeeded; exceptions of the platform are failures.
    template <class Access>
    bool accessControl(uint32_t id, Access&& access);

    const std::shared_ptr<pal::UvcDevice> device_;
    const std::shared_ptr<DeviceCommand> command_;
    const UvcSensorKind& kind_;

    // Lock order: runMutex_ before mutex_; deliveryMutex_ and propertyMutex_ are taken alone.
    // runMutex_ serialises start, stop and createStream, also over the device calls, which
    // mutex_ is never held across while the device may wait for a delivery.
    std::mutex runMutex_;
    std::mutex mutex_;  // init, start, stop, profiles, stream and pool
    std::shared_ptr<IStream> stream_;
    std::shared_ptr<BufferManager> pool_;
    std::vector<std::shared_ptr<StreamProfile>> profiles_;
    std::shared_ptr<StreamProfile> defaultProfile_;
    std::shared_ptr<VideoStreamProfile> currentProfile_;
    pal::StreamProfile platformProfile_;
    bool streaming_ = false;
    bool initDone_ = false;

    std::mutex deliveryMutex_;
    std::shared_ptr<const Delivery> delivery_;

    std::mutex propertyMutex_;
    std::set<uint32_t> supportedProperties_;

    std::atomic<uint64_t> frameCounter_{0};
    DeviceClock clock_;
};

}  // namespace libkxsensor
