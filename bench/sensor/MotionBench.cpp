// Motion reports of a time-of-flight camera's inertial unit at 1 kHz, through the real libusb
// under the umockdev bed: reports a second and process CPU per report reaching an accelerometer
// frame callback, beside a bare watcher of the same HID device. Run under the umockdev preload:
//   LD_PRELOAD=libumockdev-preload.so.0 build/plain/bench/motion_bench --benchmark_counters_tabular=true

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <benchmark/benchmark.h>

#include "ProcessCpuTime.hpp"

#include "core/command/DeviceCommand.hpp"
#include "core/command/VendorUsbHostProtocol.hpp"
#include "core/sensor/motion/AccelSensor.hpp"
#include "core/stream/Frame.hpp"
#include "kxemu/UsbTestBed.hpp"
#include "kxemu/VendorControlPort.hpp"
#include "kxtest/EmulatedVendorDevice.hpp"
#include "platform/pal/hid/HidEnumeration.hpp"

namespace libkxsensor {
namespace {

constexpr double kReportRate = 1000;

// A null camera means that the bed is not active; hid and command are then null too, so check it
// before using them. bed is declared first and therefore destroyed last, after the objects that
// work on it.
struct Bench {
    kxemu::UsbTestBed bed;
    kxemu::EmulatedCamera* camera = nullptr;
    std::shared_ptr<pal::HidDevice> hid;
    std::shared_ptr<DeviceCommand> command;

    Bench() {
        if (!bed.active()) {
            return;
        }
        kxemu::CameraDescription description = kxemu::tofCamera(devicenames::UsbLocation{1, {1}}, "IMUBENCH");
        // Fills the whole id range, both ends included, before the description is used: attach()
        // and the protocol engine are each given it further down.
        for (uint32_t id = KX_SENSOR_PROPERTY_GYRO_SWITCH_BOOL; id <= KX_SENSOR_PROPERTY_ACCEL_FULL_SCALE_INT; ++id) {
            description.command.properties[id] = kxemu::PropertyValue{.current = 0, .min = 0, .max = 16};
        }
        camera = &bed.attach(description);
        command = std::make_shared<DeviceCommand>();
        command->setProtocol(std::make_shared<VendorUsbHostProtocol>(std::shared_ptr<pal::VendorDevice>(
            std::make_shared<kxtest::EmulatedVendorDevice>(std::make_shared<kxemu::VendorControlPort>(
                std::make_shared<kxemu::ProtocolEngine>(description.command))))));
        // Runs after attach(), so that the camera's HID device can be found; at(0) throws if the
        // list is empty.
        hid = pal::createHidDevice(pal::queryHidDeviceInfo().at(0));
    }
};

// Made before the first libusb context of the process.
Bench* bench(benchmark::State& state) {
    // Constructed on the first call and shared by both benchmarks, so the camera is attached once.
    // On a null return the caller has to leave at once, as the state is already marked as failed.
    static Bench instance;
    if (instance.camera == nullptr) {
        state.SkipWithError("needs the umockdev preload (LD_PRELOAD=libumockdev-preload.so.0)");
        return nullptr;
    }
    return &instance;
}

// Counts what arrives and lets the benchmark loop wait for it.
class Arrivals {
public:
    void one() {
        {
            std::lock_guard lock(mutex_);
            ++count_;
        }
        // The count changes under the mutex, so a waiter can't miss it between testing its
        // condition and going to sleep.
        changed_.notify_all();
    }
    // Returns once something has arrived since the last call, then catches up with all of it. With
    // seen_ at 9 and count_ at 12 it returns at once and sets seen_ to 12, so one call can cover
    // three reports.
    void waitForNext() {
        std::unique_lock lock(mutex_);
        const uint64_t seen = seen_;
        changed_.wait(lock, [&] { return count_ > seen; });
        seen_ = count_;
    }
    uint64_t count() {
        std::lock_guard lock(mutex_);
        return count_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t count_ = 0;
    uint64_t seen_ = 0;
};

// The sensor or watcher must already be capturing, or the first wait blocks for good. Figures are
// taken from count() and not from the iterations, because one wait can cover several reports.
void measure(benchmark::State& state, Bench& b, Arrivals& arrivals) {
    b.camera->device().startMotionReports({.rateHz = kReportRate});
    // Ten waits let the flow get going before the starting values are read, which keeps the
    // start-up out of the figures.
    for (int i = 0; i < 10; ++i)
        arrivals.waitForNext();
    const uint64_t before = arrivals.count();
    const uint64_t droppedBefore = b.camera->device().traffic().droppedReports;
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        arrivals.waitForNext();
    }
    const double cpu = processCpuSeconds() - cpuBefore;
    const uint64_t reports = arrivals.count() - before;
    b.camera->device().stopMotionReports();
    state.counters["reports_per_s"] = benchmark::Counter(double(reports), benchmark::Counter::kIsRate);
    state.counters["cpu_us_per_report"] = reports == 0 ? 0 : cpu * 1e6 / double(reports);
    state.counters["dropped"] = double(b.camera->device().traffic().droppedReports - droppedBefore);
}

void BM_AccelSensorAt1kHz(benchmark::State& state) {
    Bench* b = bench(state);
    if (b == nullptr)
        return;
    // Declared before the sensor, and so destroyed after it, because the callback refers to it.
    Arrivals arrivals;
    AccelSensor sensor(b->hid, b->command);
    sensor.setFrameCallback(
        [&](void*, Frame* frame) {
            frame->release();
            arrivals.one();
        },
        nullptr);
    sensor.start(std::make_shared<AccelStreamProfile>(2, 5));
    measure(state, *b, arrivals);
    sensor.stop();
}
// The loop mostly sleeps, so real time is the measure, and reports_per_s is divided by it. At 1
// kHz the 2000 iterations take about two seconds.
BENCHMARK(BM_AccelSensorAt1kHz)->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The reference: the same reports to a watcher that only counts them.
void BM_BareWatcherAt1kHz(benchmark::State& state) {
    Bench* b = bench(state);
    if (b == nullptr)
        return;
    struct Counter : pal::HidDeviceDataWatcher {
        Arrivals* arrivals = nullptr;
        void onData(const uint8_t*, uint32_t) override { arrivals->one(); }
    } watcher;
    Arrivals arrivals;
    // Set before startCapture(), since onData() uses the pointer without a check.
    watcher.arrivals = &arrivals;
    b->hid->startCapture(&watcher);
    measure(state, *b, arrivals);
    b->hid->stopCapture(&watcher);
}
BENCHMARK(BM_BareWatcherAt1kHz)->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace libkxsensor
