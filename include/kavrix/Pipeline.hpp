// The pipeline of the class interface: a camera's IR, colour and depth streams started together,
// with frame sets by callback or by waiting, its configuration and its filters.
#ifndef KAVRIX_PIPELINE_HPP
#define KAVRIX_PIPELINE_HPP

#include <cstdint>
#include <functional>
#include <memory>

#include <kavrix/KXExport.h>
#include <kavrix/KXTypes.h>
#include <kavrix/Device.hpp>
#include <kavrix/Filter.hpp>
#include <kavrix/Frame.hpp>
#include <kavrix/StreamProfile.hpp>

namespace kx {

struct ConfigImpl;
struct PipelineImpl;

// Which streams a pipeline starts, with which profile.
class KX_API Config {
public:
    // No stream enabled.
    Config();
    ~Config();

    // Stores the profile under its stream type, replacing an earlier one, and enables that type.
    void enableStream(std::shared_ptr<StreamProfile> profile);
    void disableStream(kx_stream_type type);
    // These have no effect.
    void enableAllStream();
    void disableAllStream();

private:
    friend class Pipeline;

    explicit Config(std::unique_ptr<ConfigImpl> impl);
    Config(const Config&);
    Config& operator=(const Config&);

    std::unique_ptr<ConfigImpl> impl_;
};

// Destroying a pipeline stops it. It keeps the process's context and its camera alive.
class KX_API Pipeline {
public:
    // Receives each frame set, with its reference, on the pipeline's thread.
    typedef std::function<void(std::shared_ptr<FrameSet> frameSet)> FrameSetCallback;

    // On the first attached camera; none: the library's unsupported-operation error "No device
    // found, fail to create pipeline!".
    Pipeline();
    // An empty device is refused.
    explicit Pipeline(std::shared_ptr<Device> device);
    ~Pipeline();

    // An empty configuration starts the default one: each sensor's default or first profile.
    void start(std::shared_ptr<Config> config);
    void start(std::shared_ptr<Config> config, FrameSetCallback callback);
    void stop();
    // Empty after the time-out (milliseconds).
    std::shared_ptr<FrameSet> waitForFrames(uint32_t timeout_ms);
    // The configuration of the last start, shared with the pipeline; empty before the first.
    std::shared_ptr<Config> getConfig();
    std::shared_ptr<Device> getDevice();
    // The profiles of the IR, colour or depth sensor; empty for another type.
    std::shared_ptr<StreamProfileList> getStreamProfileList(kx_sensor_type sensorType);
    std::shared_ptr<StreamProfileList> getAllStreamProfileList();
    void enableFrameSync();
    void disableFrameSync();

    // A new FormatConvertFilter or PointCloudFilter with its defaults; it is not attached to the
    // pipeline and may take any frames.
    template <typename T>
    std::shared_ptr<T> createFilter() {
        std::shared_ptr<T> filter(new T());
        makeInternalFilter(*filter);
        return filter;
    }

private:
    Pipeline(const Pipeline&);
    Pipeline& operator=(const Pipeline&);

    void makeInternalFilter(FormatConvertFilter& filter);
    void makeInternalFilter(PointCloudFilter& filter);

    std::unique_ptr<PipelineImpl> impl_;
};

}  // namespace kx

#endif
