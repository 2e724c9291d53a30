// Streams the first camera's accelerometer and gyroscope for a while, on the C++ class interface,
// showing their latest values and rates on one status line. Usage: imu [seconds]   (default 5)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include <kavrix/KavrixSDK.hpp>

#include "reported.hpp"

namespace {

// What one motion sensor delivered; its callback runs on a thread of the library.
struct MotionStream {
    explicit MotionStream(const char* streamName) : name(streamName) {}

    const char* name;
    // Guards the fields below, which the library's thread writes in take() while run() reads them.
    std::mutex mutex;
    KXAccelValue latest{0, 0, 0};
    uint64_t samples = 0;
    uint64_t firstIndex = 0;
    uint64_t lastIndex = 0;
    uint64_t outOfOrder = 0;

    // The first sample only sets firstIndex; from then on an index that does not rise counts as
    // out of order, while a gap does not. Indexes 7, 9, 9, 8 give four samples, two of them out of
    // order, and lastIndex 8.
    void take(uint64_t index, KXAccelValue value) {
        std::lock_guard<std::mutex> lock(mutex);
        if (samples == 0) {
            firstIndex = index;
        } else if (index <= lastIndex) {
            ++outOfOrder;
        }
        lastIndex = index;
        latest = value;
        ++samples;
    }
};

// Starts the sensor with its first profile; false when the camera has no such sensor.
bool start(kx::Device& device, kx_sensor_type type, MotionStream& stream) {
    std::shared_ptr<kx::Sensor> sensor = device.getSensor(type);
    if (!sensor) {
        return false;
    }
    std::shared_ptr<kx::StreamProfileList> profiles = sensor->getStreamProfileList();
    if (profiles->count() == 0) {
        return false;
    }
    std::shared_ptr<kx::StreamProfile> profile = profiles->getProfile(0);
    sensor->start(profile, [&stream, type](std::shared_ptr<kx::Frame> frame) {
        if (type == KX_SENSOR_ACCEL) {
            stream.take(frame->index(), frame->as<kx::AccelFrame>()->value());
        } else {
            // The gyroscope's value is stored as a KXAccelValue too, so one struct serves both
            // sensors.
            stream.take(frame->index(), frame->as<kx::GyroFrame>()->value());
        }
    });
    return true;
}

// Looks the sensor up again because start() does not hand it back; a sensor the camera lacks is
// skipped.
void stop(kx::Device& device, kx_sensor_type type) {
    if (std::shared_ptr<kx::Sensor> sensor = device.getSensor(type)) {
        sensor->stop();
    }
}

int run(double seconds) {
    kx::Context context;
    // The SDK keeps its log in Log/; the console shows the status line.
    context.setLoggerToConsole(KX_LOG_SEVERITY_NONE);
    std::shared_ptr<kx::DeviceList> devices = context.queryDeviceList();
    std::shared_ptr<kx::Device> device = devices->deviceCount() > 0 ? devices->getDevice(0) : nullptr;
    if (!device) {
        std::cerr << "no camera\n";
        return 1;
    }
    MotionStream accel("accel");
    MotionStream gyro("gyro");
    if (!start(*device, KX_SENSOR_ACCEL, accel) || !start(*device, KX_SENSOR_GYRO, gyro)) {
        std::cerr << "the camera has no accelerometer and gyroscope\n";
        return 1;
    }

    const auto begin = std::chrono::steady_clock::now();
    const auto interval = std::chrono::milliseconds(250);
    uint64_t accelBefore = 0, gyroBefore = 0;
    // The time is checked only before a round, so a run lasts until the next full interval: 0.6
    // seconds take three rounds, about 0.75. Zero or less shows no status line at all.
    while (std::chrono::steady_clock::now() - begin < std::chrono::duration<double>(seconds)) {
        std::this_thread::sleep_for(interval);
        for (MotionStream* stream : {&accel, &gyro}) {
            // Holding the lock keeps value and count of one moment together; the sensor's callback
            // waits meanwhile.
            std::lock_guard<std::mutex> lock(stream->mutex);
            uint64_t& before = stream == &accel ? accelBefore : gyroBefore;
            // Rate from the samples since the last round: 50 new ones in 250 ms make 200 Hz.
            std::printf("%s %7.3f %7.3f %7.3f (%4.0f Hz)  ", stream->name, stream->latest.x, stream->latest.y,
                        stream->latest.z, (stream->samples - before) * 1000.0 / interval.count());
            before = stream->samples;
        }
        // Without a newline the next round overwrites the line, and stdout has to be flushed by
        // hand.
        std::printf("\r");
        std::fflush(stdout);
    }
    stop(*device, KX_SENSOR_ACCEL);
    stop(*device, KX_SENSOR_GYRO);

    std::printf("\n");
    bool ok = true;
    for (MotionStream* stream : {&accel, &gyro}) {
        std::lock_guard<std::mutex> lock(stream->mutex);
        std::printf("%-5s %llu samples, index %llu to %llu", stream->name, (unsigned long long)stream->samples,
                    (unsigned long long)stream->firstIndex, (unsigned long long)stream->lastIndex);
        if (stream->outOfOrder > 0) {
            std::printf(", %llu out of order", (unsigned long long)stream->outOfOrder);
        }
        std::printf("\n");
        // One sensor without samples makes the exit status 1; samples out of order are only
        // reported.
        ok = ok && stream->samples > 0;
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // atof() gives 0 for an argument that is no number.
    return reported([&] { return run(argc > 1 ? std::atof(argv[1]) : 5.0); });
}
