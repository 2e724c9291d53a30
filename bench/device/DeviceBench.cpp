// Every family on emulated cameras over the process's platform: opening a device through the
// device manager beside opening the same interfaces through the platform alone; a 0x30000-byte
// firmware upgrade of the Quilo2 family over the extension unit and over control transfers beside
// the emulator answering the same requests by itself; and on the time-of-flight family a file
// transfer of 1 MB and 50 MB beside the bare bulk path, a property request during a transfer
// beside one on an idle device, and destroying a device in the middle of a transfer beside
// destroying an idle one. Run under the umockdev preload:
//   LD_PRELOAD=libumockdev-preload.so.0 build/plain/bench/device/device_bench
//       --benchmark_repetitions=6 --benchmark_enable_random_interleaving=true

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/LittleEndian.hpp"
#include "common/Md5.hpp"
#include "core/DeviceManager.hpp"
#include "core/command/VendorUsbBulkFileTransfer.hpp"
#include "core/command/WireFormat.hpp"
#include "kxemu/Emulator.hpp"
#include "platform/pal/KxPal.hpp"

namespace {

using libkxsensor::DeviceInfo;
using libkxsensor::DeviceManager;
using libkxsensor::IDevice;

// The benchmarks share one Bench, built on the first call to bench(): it attaches the emulated
// cameras, then starts a device manager that lists them, and writes the firmware image to a
// temporary file. A benchmark picks a camera by its index in that list, looks up its record with
// info(), and opens it through the manager or, for a reference, through a platform of its own.
// Without the emulated USB the manager stays null, bench() returns null, and the benchmark has to
// return at once. Devices are opened per benchmark or per iteration, so none stays open for the
// next one.
constexpr uint32_t kImageSize = 0x30000;

// range(0) picks the camera: 0 Quilo, 1 Quilo2, 2 Quilo2 whose extension unit does not answer,
// 3 time of flight, 4 Bellwick, 5 boot loader.
struct Bench {
    std::unique_ptr<kxemu::Emulator> emulator = std::make_unique<kxemu::Emulator>();
    std::vector<kxemu::AttachedCamera*> cameras;
    std::shared_ptr<DeviceManager> manager;
    std::string image;

    Bench() {
        // Leaving early keeps manager null, which is the sign bench() tests for.
        if (!emulator->usbActive()) {
            return;
        }
        // The order of these calls fixes the meaning of range(0), since the camera number is used
        // as an index into this vector. A new camera belongs at the end, or the argument lists and
        // kTofCamera have to follow.
        cameras.push_back(&emulator->attach(kxemu::quiloCamera({1, {2}}, "QL0001")));
        cameras.push_back(&emulator->attach(kxemu::quilo2Camera({1, {3}}, "QII0001")));
        const kxemu::CameraDescription unitless = kxemu::quilo2Camera({1, {4}}, "QII0002");
        auto engine = std::make_shared<kxemu::ProtocolEngine>(unitless.command);
        // The description equals that of an ordinary Quilo2; only this engine's refusal on the
        // extension unit makes the camera different, and it has to be set before the manager first
        // looks at the camera.
        engine->failTransport(kxemu::Transport::ExtensionUnit, true);
        cameras.push_back(&emulator->attach(unitless, engine));
        cameras.push_back(&emulator->attach(kxemu::tofCamera({1, {5}}, "TOF0001")));
        cameras.push_back(&emulator->attach(kxemu::bellwickCamera({1, {6}}, "BW0001")));
        cameras.push_back(&emulator->attach(kxemu::bootCamera({1, {7}})));
        for (kxemu::AttachedCamera* camera : cameras) {
            // Recording is off by default here; BM_EngineAnswersAnUpgrade turns it on just for the
            // one upgrade it captures.
            camera->engine()->setRecording(false);
        }
        manager = std::make_shared<DeviceManager>();
        const std::vector<uint8_t> bytes = kxemu::patternBytes(kImageSize, 9);
        // The process id in the name keeps two runs at the same time from writing the same image.
        image = (std::filesystem::temp_directory_path() / ("kx-device-bench-" + std::to_string(getpid()) + ".bin"))
                    .string();
        std::ofstream(image, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), kImageSize);
    }

    // The listed record whose first UVC interface is the camera's; of a camera without one, the
    // record of its product.
    std::shared_ptr<DeviceInfo> info(int64_t camera) const {
        const kxemu::UsbDeviceDescription& device =
            cameras.at(static_cast<size_t>(camera))->description().devices.at(0);
        // The link is needed because product ids do not tell cameras 1 and 2 apart: both come from
        // quilo2Camera. The fallback by product id returns the first match, so it suits only a
        // product that is attached once. With no match the result is null.
        const std::string link = device.uvc.empty() ? "" : kxemu::uvcSourceLink(device, device.uvc.front().mi);
        for (const auto& listed : manager->getDeviceInfoList()) {
            if (link.empty() ? listed->pid == device.pid
                             : std::any_of(listed->uvcInfos.begin(), listed->uvcInfos.end(),
                                           [&](const auto& uvc) { return uvc.path == link; })) {
                return listed;
            }
        }
        return nullptr;
    }
};

// Made before the first libusb context of the process; never destroyed, as the manager's
// threads may outlive main.
Bench* bench(benchmark::State& state) {
    // The static is initialised once, so every benchmark after the first gets the same cameras and
    // manager.
    static Bench* instance = new Bench;
    if (!instance->manager) {
        state.SkipWithError("needs the umockdev preload (LD_PRELOAD=libumockdev-preload.so.0)");
        return nullptr;
    }
    return instance;
}

void cameraArgs(benchmark::internal::Benchmark* b) {
    // Camera 2 is left out, as it differs from camera 1 only in its silent extension unit; the
    // upgrade benchmarks cover it. Real time is used because waits and work on other threads would
    // not show in the calling thread's CPU time.
    b->ArgName("camera")->Arg(0)->Arg(1)->Arg(3)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_OpenThroughTheManager(benchmark::State& state) {
    Bench* b = bench(state);
    if (b == nullptr) {
        return;
    }
    const std::shared_ptr<DeviceInfo> info = b->info(state.range(0));
    for (auto _ : state) {
        // The device goes at the end of the iteration, so the figure holds opening and closing,
        // and the next iteration opens it afresh.
        std::shared_ptr<IDevice> device = b->manager->createDevice(info);
        benchmark::DoNotOptimize(device.get());
    }
}
BENCHMARK(BM_OpenThroughTheManager)->Apply(cameraArgs);

// Reference: the camera's UVC, vendor and HID interfaces opened through the platform alone.
void BM_OpenTheInterfacesOnly(benchmark::State& state) {
    Bench* b = bench(state);
    if (b == nullptr) {
        return;
    }
    const std::shared_ptr<DeviceInfo> info = b->info(state.range(0));
    const std::shared_ptr<libkxsensor::pal::KxPal> platform = libkxsensor::pal::createPlatform();
    // Both queries run ahead of the loop and their results are dropped, so enumeration is not part
    // of the figure. The records opened below come from the manager's list.
    platform->queryUsbDeviceInfo();
    platform->queryHidDeviceInfo();
    for (auto _ : state) {
        // Pointers to void hold the three kinds of device in one list and still destroy each as
        // its own type. The list keeps them open together and closes them at the end of the
        // iteration, matching what the manager's benchmark times.
        std::vector<std::shared_ptr<void>> opened;
        for (const auto& uvc : info->uvcInfos) {
            auto device = platform->createUvcDevice(uvc);
            device->setPowerState(libkxsensor::pal::PowerState::On);
            opened.push_back(device);
        }
        for (const auto& usb : info->usbInfos) {
            opened.push_back(platform->createUsbDevice(usb));
        }
        for (const auto& hid : info->hidInfos) {
            opened.push_back(platform->createHidDevice(hid));
        }
        benchmark::DoNotOptimize(opened.data());
    }
}
BENCHMARK(BM_OpenTheInterfacesOnly)->Apply(cameraArgs);

void transportArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("camera")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_Upgrade0x30000(benchmark::State& state) {
    Bench* b = bench(state);
    if (b == nullptr) {
        return;
    }
    const std::shared_ptr<IDevice> device = b->manager->createDevice(b->info(state.range(0)));
    for (auto _ : state) {
        bool done = false;
        // Each report overwrites done, so the last state decides: an upgrade that reports DONE and
        // then something else counts as failed. The flag is read right after the call, which
        // relies on the final false making the call wait for the end.
        device->deviceUpgrade(
            b->image, [&](KXUpgradeState s, const char*, uint8_t) { done = s == KX_UPGRADE_STAT_DONE; }, false);
        if (!done) {
            state.SkipWithError("upgrade failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kImageSize);
}
BENCHMARK(BM_Upgrade0x30000)->Apply(transportArgs);

// Reference: the camera's engine answering the requests of one such upgrade, without any transport.
void BM_EngineAnswersAnUpgrade(benchmark::State& state) {
    Bench* b = bench(state);
    if (b == nullptr) {
        return;
    }
    // Has to match the way the camera was really reached: the engine of camera 2 fails requests
    // that arrive over the extension unit, so its requests are replayed as control transfers.
    const kxemu::Transport via =
        state.range(0) == 1 ? kxemu::Transport::ExtensionUnit : kxemu::Transport::ControlTransfer;
    const std::shared_ptr<kxemu::ProtocolEngine> engine = b->cameras.at(static_cast<size_t>(state.range(0)))->engine();
    std::vector<std::vector<uint8_t>> requests;
    {
        const std::shared_ptr<IDevice> device = b->manager->createDevice(b->info(state.range(0)));
        engine->setRecording(true);
        // Clearing the log after the device is open drops the requests of opening it. The
        // exchanges are read while the device is still open, so those of closing it are left out
        // too, and what remains is the upgrade alone.
        engine->clearLog();
        device->deviceUpgrade(
            b->image, [](KXUpgradeState, const char*, uint8_t) {}, false);
        engine->setRecording(false);
        for (const kxemu::ExchangeRecord& exchange : engine->exchanges()) {
            // The log holds the parts of a request, so the bytes are put together again: magic at
            // 0, payload length in 16-bit units at 2, opcode at 4, request id at 6, payload from
            // 8. A 6-byte payload gives a 14-byte request with length 3. The literal 8 has to
            // equal kRequestHeaderSize, or the copy would leave a gap or run past the end.
            std::vector<uint8_t> request(libkxsensor::wire::kRequestHeaderSize + exchange.payload.size());
            libkxsensor::writeU16(request.data(), libkxsensor::wire::kRequestMagic);
            libkxsensor::writeU16(request.data() + 2, static_cast<uint16_t>(exchange.payload.size() / 2));
            libkxsensor::writeU16(request.data() + 4, exchange.opcode);
            libkxsensor::writeU16(request.data() + 6, exchange.requestId);
            std::copy(exchange.payload.begin(), exchange.payload.end(), request.begin() + 8);
            requests.push_back(std::move(request));
        }
        engine->clearLog();
    }
    for (auto _ : state) {
        for (const auto& request : requests) {
            kxemu::EngineOutcome outcome = engine->handle(request.data(), request.size(), via);
            benchmark::DoNotOptimize(outcome.reply.data());
        }
    }
    // Requests in one upgrade, not multiplied by the iterations; dividing the iteration time by it
    // gives the cost of one request.
    state.counters["requests"] = static_cast<double>(requests.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kImageSize);
}
BENCHMARK(BM_EngineAnswersAnUpgrade)->Apply(transportArgs);

constexpr int64_t kTofCamera = 3;
constexpr size_t kPacketData = 988;

// A file of pattern bytes in the temporary folder, removed when it goes.
struct TemporaryFile {
    explicit TemporaryFile(size_t size) : bytes(kxemu::patternBytes(size, 5)) {
        // The name holds process id and size, so the 1 MB and 50 MB files do not collide. Two
        // objects of equal size in one process would share a path, and the first to go would
        // remove it for both.
        path = (std::filesystem::temp_directory_path() /
                ("kx-transfer-bench-" + std::to_string(getpid()) + "-" + std::to_string(size) + ".bin"))
                   .string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    ~TemporaryFile() { std::filesystem::remove(path); }
    std::vector<uint8_t> bytes;
    std::string path;
};

void sizeArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("MB")->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void countTransfer(benchmark::State& state, size_t size) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    // The division rounds up to count the short last packet: 1 MB is 1048576 bytes, or 1061
    // packets of 988 and one of 308, which gives 1062. The counter is a rate, so it is shown as
    // packets per second.
    state.counters["packets"] =
        benchmark::Counter(static_cast<double>(state.iterations() * ((size + kPacketData - 1) / kPacketData)),
                           benchmark::Counter::kIsRate);
}

void BM_SendFileThroughTheDevice(benchmark::State& state) {
    Bench* b = bench(state);
    if (b == nullptr) {
        return;
    }
    const size_t size = static_cast<size_t>(state.range(0)) << 20;
    const TemporaryFile file(size);
    const std::shared_ptr<IDevice> device = b->manager->createDevice(b->info(kTofCamera));
    for (auto _ : state) {
        bool done = false;
        device->sendFile(
            file.path, "/bench/file",
            [&](KXFileTranState s, const char*, uint8_t) { done = s == KX_FILE_TRAN_STAT_DONE; }, false);
        if (!done) {
            state.SkipWithError("file transfer failed");
            break;
        }
    }
    countTransfer(state, size);
}
BENCHMARK(BM_SendFileThroughTheDevice)->Apply(sizeArgs);

// Reference: the same bytes framed straight onto the camera's vendor interface, from memory.
void BM_SendFileOverTheBareBulkPath(benchmark::State& state) {
    Bench* b = bench(state);
    if (b == nullptr) {
        return;
    }
    const size_t size = static_cast<size_t>(state.range(0)) << 20;
    const std::vector<uint8_t> bytes = kxemu::patternBytes(size, 5);
    libkxsensor::Md5 md5;
    md5.update(bytes.data(), bytes.size());
    // The digest is worked out before the loop, so this reference contains neither hashing nor
    // file reading.
    const libkxsensor::Md5::Digest digest = md5.finish();
    const std::shared_ptr<libkxsensor::pal::KxPal> platform = libkxsensor::pal::createPlatform();
    platform->queryUsbDeviceInfo();
    libkxsensor::VendorUsbBulkFileTransfer transfer(platform->createUsbDevice(b->info(kTofCamera)->usbInfos.at(0)));
    for (auto _ : state) {
        bool ok = transfer.sendFileInfo(2, static_cast<uint32_t>(size), digest.data(), "/bench/file");
        for (size_t at = 0; at < size && ok; at += kPacketData) {
            ok = transfer.sendFileData(bytes.data() + at, static_cast<int32_t>(std::min(kPacketData, size - at)));
        }
        // After a failed packet the short circuit skips the end packet.
        if (!ok || !transfer.sendFileEnd()) {
            state.SkipWithError("bulk transfer failed");
            break;
        }
    }
    countTransfer(state, size);
}
BENCHMARK(BM_SendFileOverTheBareBulkPath)->Apply(sizeArgs);

// Keeps a 50 MB transfer running on the device, starting the next when one ends.
class BackgroundTransfers {
public:
    // The transfer starts in the constructor's body, when ended_ is already initialised, since the
    // callback may set it from another thread straight away. The callback holds this object's
    // address, so the device must stop sending before the object is destroyed.
    BackgroundTransfers(IDevice& device, const std::string& path) : device_(device), path_(path) { start(); }
    void keepRunning() {
        // Reading and clearing the flag in one step starts one transfer per reported end. Clearing
        // it before the start matters: done afterwards, it could wipe out the end of the new
        // transfer, and no further one would start.
        if (ended_.exchange(false)) {
            start();
        }
    }

private:
    void start() {
        device_.sendFile(
            path_, "/bench/background",
            [this](KXFileTranState s, const char*, uint8_t) {
                // Any state other than TRANSFERRING sets the flag, so a transfer that fails is
                // replaced just like one that completes.
                if (s != KX_FILE_TRAN_STAT_TRANSFERRING) {
                    ended_ = true;
                }
            },
            true);
    }
    IDevice& device_;
    std::string path_;
    std::atomic<bool> ended_{false};
};

void BM_PropertyRequestDuringATransfer(benchmark::State& state) {
    Bench* b = bench(state);
    if (b == nullptr) {
        return;
    }
    const TemporaryFile file(50 << 20);
    std::shared_ptr<IDevice> device = b->manager->createDevice(b->info(kTofCamera));
    {
        BackgroundTransfers background(*device, file.path);
        for (auto _ : state) {
            // Inside the timed loop, but usually no more than one atomic exchange; only after an
            // end does it also start a transfer.
            background.keepRunning();
            uint32_t value = 0;
            device->getDeviceProperty(KX_DEVICE_PROPERTY_EMITTER_BOOL, &value);
            benchmark::DoNotOptimize(value);
        }
        device.reset();  // ends the running transfer before the callback's object goes
    }
}
BENCHMARK(BM_PropertyRequestDuringATransfer)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Reference: the same request on an idle device.
void BM_PropertyRequestIdle(benchmark::State& state) {
    Bench* b = bench(state);
    if (b == nullptr) {
        return;
    }
    const std::shared_ptr<IDevice> device = b->manager->createDevice(b->info(kTofCamera));
    for (auto _ : state) {
        uint32_t value = 0;
        device->getDeviceProperty(KX_DEVICE_PROPERTY_EMITTER_BOOL, &value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_PropertyRequestIdle)->Unit(benchmark::kMicrosecond)->UseRealTime();

// range(0): 1 destroys the device while a 50 MB transfer sends, 0 (the reference) an idle one.
void BM_DestroyDevice(benchmark::State& state) {
    Bench* b = bench(state);
    if (b == nullptr) {
        return;
    }
    const TemporaryFile file(50 << 20);
    const std::shared_ptr<DeviceInfo> info = b->info(kTofCamera);
    for (auto _ : state) {
        std::shared_ptr<IDevice> device = b->manager->createDevice(info);
        std::atomic<bool> sending{false};
        if (state.range(0) == 1) {
            device->sendFile(
                file.path, "/bench/destroyed", [&](KXFileTranState, const char*, uint8_t) { sending = true; }, true);
            // Any report from the transfer releases this wait, so the device is destroyed with the
            // transfer under way and not before it has begun.
            while (!sending) {
                std::this_thread::yield();
            }
        }
        const auto start = std::chrono::steady_clock::now();
        device.reset();
        // Only the reset is timed; opening the device and starting the transfer stay out. The
        // reset also comes before sending goes out of scope, which the callback refers to.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_DestroyDevice)->ArgName("sending")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
