// The USB backend against an emulated camera, each path beside the bare libusb calls that move
// the same traffic. Run under the umockdev preload:
//   LD_PRELOAD=libumockdev-preload.so.0 build/plain/bench/usb_bench
//       --benchmark_repetitions=6 --benchmark_enable_random_interleaving=true
// Interleaved runs compare fairly: the first benchmark of a process pays for the emulation
// warming up.

#include <benchmark/benchmark.h>

#include <libusb.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "kxemu/UsbTestBed.hpp"
#include "platform/libusb/EnumeratorLibusb.hpp"
#include "platform/pal/hid/HidEnumeration.hpp"
#include "platform/pal/usbvendor/VendorEnumeration.hpp"

namespace {

using namespace libkxsensor::pal;

// Times control round trips, 1 MiB bulk writes and 1 kHz HID reports, once through the SDK's
// device classes and once through direct libusb calls. Each benchmark first asks bench() for the
// emulated camera that the whole process shares, and returns early when there is none. The SDK
// variants drop their device in an inner scope and then release the backend's USB context, while
// the libusb variants hold a RawCamera until they return. Both HID variants feed a ReportCounter,
// on which runReports paces the benchmark loop.
constexpr size_t kRequestLength = 32;
constexpr size_t kReplyLength = 64;
constexpr size_t kBulkChunk = 1 << 20;
constexpr uint32_t kReportsPerIteration = 100;

// Takes each request and answers with a fixed reply.
class EchoEndpoint : public kxemu::VendorControlEndpoint {
public:
    bool controlOut(const uint8_t*, size_t) override { return true; }
    bool controlIn(uint8_t* data, size_t capacity, size_t& length) override {
        // Capped by the caller's buffer, so the memset stays inside it: a capacity of 512 gives 64
        // bytes, one of 16 gives 16.
        length = std::min(capacity, kReplyLength);
        std::memset(data, 0x5A, length);
        return true;
    }
};

struct Bench {
    kxemu::UsbTestBed bed;
    // Refers to a camera the bed holds; stays null when the bed is inactive, which is what bench()
    // tests.
    kxemu::EmulatedCamera* camera = nullptr;
    std::atomic<uint64_t> bulkBytes{0};

    Bench() {
        if (!bed.active()) {
            return;
        }
        camera = &bed.attach(kxemu::tofCamera(devicenames::UsbLocation{1, {1}}, "BENCH1"));
        camera->device().setVendorEndpoint(std::make_shared<EchoEndpoint>());
        // The sink captures this, so a Bench must not move; the static in bench() keeps its
        // address fixed.
        camera->device().setBulkSink([this](const uint8_t*, size_t length) {
            bulkBytes += length;
            return true;
        });
    }
};

// Made before the first libusb context of the process.
Bench* bench(benchmark::State& state) {
    // Built on the first call and kept until the process ends, so later benchmarks reuse the
    // attached camera.
    static Bench instance;
    if (instance.camera == nullptr) {
        state.SkipWithError("needs the umockdev preload (LD_PRELOAD=libumockdev-preload.so.0)");
        return nullptr;
    }
    return &instance;
}

// A bare libusb context with its event thread and the camera opened.
struct RawCamera {
    libusb_context* context = nullptr;
    libusb_device_handle* handle = nullptr;
    std::atomic<bool> stop{false};
    std::thread events;

    RawCamera() {
        libusb_init(&context);
        // The vendor id and tofCamera's default product id, so this finds the camera that Bench
        // attached.
        handle = libusb_open_device_with_vid_pid(context, 0x3A7E, 0x0668);
        libusb_set_auto_detach_kernel_driver(handle, 1);
        // Completes asynchronous transfers, which the HID benchmark depends on: its callback runs
        // on this thread.
        events = std::thread([this] {
            while (!stop) {
                libusb_handle_events(context);
            }
        });
    }
    ~RawCamera() {
        // The flag is set before the wake-up, so the loop sees it once libusb_handle_events
        // returns; without the interrupt the join could wait a long time for an event. Joining
        // comes before the close and exit because the thread still uses the context.
        stop = true;
        libusb_interrupt_event_handler(context);
        events.join();
        libusb_close(handle);
        libusb_exit(context);
    }
};

std::shared_ptr<VendorDevice> openVendorDevice() {
    const auto infos = queryUsbDeviceInfo();
    return infos.empty() ? nullptr : createVendorDevice(infos[0]);
}

void BM_ControlRoundTrip_Sdk(benchmark::State& state) {
    if (bench(state) == nullptr) {
        return;
    }
    {
        // The inner scope lets go of the device before releaseUsbContext() runs.
        auto device = openVendorDevice();
        const std::vector<uint8_t> request(kRequestLength, 1);
        std::vector<uint8_t> reply;
        for (auto _ : state) {
            if (!device->sendControlData(request) || !device->receiveControlData(reply)) {
                state.SkipWithError("transfer failed");
                break;
            }
        }
    }
    releaseUsbContext();
    state.SetItemsProcessed(state.iterations());
}

void BM_ControlRoundTrip_Libusb(benchmark::State& state) {
    if (bench(state) == nullptr) {
        return;
    }
    RawCamera raw;
    std::vector<uint8_t> request(kRequestLength, 1);
    std::vector<uint8_t> reply(512);
    for (auto _ : state) {
        // Request types 0x40 and 0xC0 are vendor requests to the device, out and in. Success
        // returns a byte count, so only negative values are errors, and the 64-byte answer to a
        // 512-byte read passes.
        if (libusb_control_transfer(raw.handle, 0x40, 0, 0, 0, request.data(), kRequestLength, 5000) < 0 ||
            libusb_control_transfer(raw.handle, 0xC0, 0, 0, 0, reply.data(), 512, 5000) < 0) {
            state.SkipWithError("transfer failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_BulkOut_Sdk(benchmark::State& state) {
    if (bench(state) == nullptr) {
        return;
    }
    {
        auto device = openVendorDevice();
        const std::vector<uint8_t> chunk(kBulkChunk, 0x33);
        for (auto _ : state) {
            if (!device->sendBulkData(chunk)) {
                state.SkipWithError("transfer failed");
                break;
            }
        }
    }
    releaseUsbContext();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBulkChunk));
}

void BM_BulkOut_Libusb(benchmark::State& state) {
    if (bench(state) == nullptr) {
        return;
    }
    RawCamera raw;
    // Bulk transfers need their interface claimed; the device-directed control requests above do
    // not.
    libusb_claim_interface(raw.handle, 0);
    std::vector<uint8_t> chunk(kBulkChunk, 0x33);
    for (auto _ : state) {
        int moved = 0;
        if (libusb_bulk_transfer(raw.handle, 0x01, chunk.data(), kBulkChunk, &moved, 5000) != 0) {
            state.SkipWithError("transfer failed");
            break;
        }
    }
    libusb_release_interface(raw.handle, 0);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBulkChunk));
}

// Counts reports and wakes the benchmark every kReportsPerIteration of them.
struct ReportCounter {
    std::mutex mutex;
    std::condition_variable arrived;
    uint64_t count = 0;

    void add() {
        std::lock_guard lock(mutex);
        // Wakes at counts 100, 200 and so on, which suffices because runReports only waits for
        // multiples of kReportsPerIteration.
        if (++count % kReportsPerIteration == 0) {
            arrived.notify_all();
        }
    }
    void waitFor(uint64_t target) {
        std::unique_lock lock(mutex);
        // The predicate is tested before sleeping, so a target already reached returns at once and
        // an earlier notification is not missed.
        arrived.wait(lock, [&] { return count >= target; });
    }
};

struct CountingWatcher : HidDeviceDataWatcher {
    ReportCounter counter;
    void onData(const uint8_t*, uint32_t) override { counter.add(); }
};

void runReports(benchmark::State& state, Bench& setup, ReportCounter& counter) {
    setup.camera->device().startMotionReports({.rateHz = 1000});
    uint64_t target = 0;
    for (auto _ : state) {
        // The target is cumulative: reports that arrive between two iterations count towards the
        // next, so the second waits for 200 in total, not for 100 new ones.
        target += kReportsPerIteration;
        counter.waitFor(target);
    }
    setup.camera->device().stopMotionReports();
    state.SetItemsProcessed(state.iterations() * kReportsPerIteration);
    state.counters["dropped"] = static_cast<double>(setup.camera->device().traffic().droppedReports);
}

void BM_HidReports1kHz_Sdk(benchmark::State& state) {
    Bench* setup = bench(state);
    if (setup == nullptr) {
        return;
    }
    {
        const auto infos = queryHidDeviceInfo();
        auto device = createHidDevice(infos.at(0));
        CountingWatcher watcher;
        device->startCapture(&watcher);
        runReports(state, *setup, watcher.counter);
        // Must precede the end of the scope: the watcher is declared after the device and is
        // therefore destroyed first.
        device->stopCapture(&watcher);
    }
    releaseUsbContext();
}

void BM_HidReports1kHz_Libusb(benchmark::State& state) {
    Bench* setup = bench(state);
    if (setup == nullptr) {
        return;
    }
    RawCamera raw;
    libusb_claim_interface(raw.handle, 7);
    struct Stream {
        ReportCounter counter;
        std::atomic<bool> running{true};
        std::atomic<bool> done{false};
        uint8_t buffer[64];
    } stream;
    libusb_transfer* transfer = libusb_alloc_transfer(0);
    libusb_fill_interrupt_transfer(
        transfer, raw.handle, 0x82, stream.buffer, sizeof stream.buffer,
        [](libusb_transfer* done) {
            auto* own = static_cast<Stream*>(done->user_data);
            if (done->status == LIBUSB_TRANSFER_COMPLETED) {
                own->counter.add();
                // A resubmitted transfer is in flight again, so the callback returns without
                // setting done. Any other outcome falls through and marks the stream finished.
                if (own->running && libusb_submit_transfer(done) == 0) {
                    return;
                }
            }
            own->done = true;
        },
        &stream, 0);
    libusb_submit_transfer(transfer);
    runReports(state, *setup, stream.counter);
    // Cleared before the cancel, so a report that completes from here on is not followed by
    // another submission.
    stream.running = false;
    libusb_cancel_transfer(transfer);
    // Cancellation is asynchronous. The transfer, its buffer and the stream must outlive the final
    // callback, which sets done as its last step.
    while (!stream.done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    libusb_free_transfer(transfer);
    libusb_release_interface(raw.handle, 7);
    libusb_attach_kernel_driver(raw.handle, 7);
}

// Wall-clock time is used because the transfers spend much of their time waiting outside the
// benchmark's own thread.
BENCHMARK(BM_ControlRoundTrip_Sdk)->UseRealTime();
BENCHMARK(BM_ControlRoundTrip_Libusb)->UseRealTime();
BENCHMARK(BM_BulkOut_Sdk)->UseRealTime();
BENCHMARK(BM_BulkOut_Libusb)->UseRealTime();
// The reports set the pace: 10 iterations of 100 reports at 1000 Hz take about one second.
BENCHMARK(BM_HidReports1kHz_Sdk)->UseRealTime()->Iterations(10);
BENCHMARK(BM_HidReports1kHz_Libusb)->UseRealTime()->Iterations(10);

}  // namespace
