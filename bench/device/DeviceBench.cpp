// The Quilo families on emulated cameras over the process's platform: opening a device through
// the device manager beside opening the same interfaces through the platform alone, and a
// 0x30000-byte firmware upgrade over the extension unit and over control transfers beside the
// emulator answering the same requests by itself. Run under the umockdev preload:
//   LD_PRELOAD=libumockdev-preload.so.0 build/plain/bench/device/device_bench
//       --benchmark_repetitions=6 --benchmark_enable_random_interleaving=true

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/LittleEndian.hpp"
#include "core/DeviceManager.hpp"
#include "core/command/WireFormat.hpp"
#include "kxemu/Emulator.hpp"
#include "platform/pal/KxPal.hpp"

namespace {

using libkxsensor::DeviceInfo;
using libkxsensor::DeviceManager;
using libkxsensor::IDevice;

constexpr uint32_t kImageSize = 0x30000;

// range(0) picks the camera: 0 Quilo, 1 Quilo2, 2 Quilo2 whose extension unit does not answer.
struct Bench {
    std::unique_ptr<kxemu::Emulator> emulator = std::make_unique<kxemu::Emulator>();
    std::vector<kxemu::AttachedCamera*> cameras;
    std::shared_ptr<DeviceManager> manager;
    std::string image;

    Bench() {
        if (!emulator->usbActive()) {
            return;
        }
        cameras.push_back(&emulator->attach(kxemu::quiloCamera({1, {2}}, "QL0001")));
        cameras.push_back(&emulator->attach(kxemu::quilo2Camera({1, {3}}, "QII0001")));
        const kxemu::CameraDescription unitless = kxemu::quilo2Camera({1, {4}}, "QII0002");
        auto engine = std::make_shared<kxemu::ProtocolEngine>(unitless.command);
        engine->failTransport(kxemu::Transport::ExtensionUnit, true);
        cameras.push_back(&emulator->attach(unitless, engine));
        for (kxemu::AttachedCamera* camera : cameras) {
            camera->engine()->setRecording(false);
        }
        manager = std::make_shared<DeviceManager>();
        const std::vector<uint8_t> bytes = kxemu::patternBytes(kImageSize, 9);
        image = (std::filesystem::temp_directory_path() / ("kx-device-bench-" + std::to_string(getpid()) + ".bin"))
                    .string();
        std::ofstream(image, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), kImageSize);
    }

    // The listed record whose depth interface is the camera's.
    std::shared_ptr<DeviceInfo> info(int64_t camera) const {
        const std::string link =
            kxemu::uvcSourceLink(cameras.at(static_cast<size_t>(camera))->description().devices.at(0), 0);
        for (const auto& listed : manager->getDeviceInfoList()) {
            for (const auto& uvc : listed->uvcInfos) {
                if (uvc.path == link) {
                    return listed;
                }
            }
        }
        return nullptr;
    }
};

// Made before the first libusb context of the process; never destroyed, as the manager's
// threads may outlive main.
Bench* bench(benchmark::State& state) {
    static Bench* instance = new Bench;
    if (!instance->manager) {
        state.SkipWithError("needs the umockdev preload (LD_PRELOAD=libumockdev-preload.so.0)");
        return nullptr;
    }
    return instance;
}

void cameraArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("camera")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_OpenThroughTheManager(benchmark::State& state) {
    Bench* b = bench(state);
    if (b == nullptr) {
        return;
    }
    const std::shared_ptr<DeviceInfo> info = b->info(state.range(0));
    for (auto _ : state) {
        std::shared_ptr<IDevice> device = b->manager->createDevice(info);
        benchmark::DoNotOptimize(device.get());
    }
}
BENCHMARK(BM_OpenThroughTheManager)->Apply(cameraArgs);

// Reference: the camera's UVC and vendor interfaces opened through the platform alone.
void BM_OpenTheInterfacesOnly(benchmark::State& state) {
    Bench* b = bench(state);
    if (b == nullptr) {
        return;
    }
    const std::shared_ptr<DeviceInfo> info = b->info(state.range(0));
    const std::shared_ptr<libkxsensor::pal::KxPal> platform = libkxsensor::pal::createPlatform();
    platform->queryUsbDeviceInfo();
    for (auto _ : state) {
        std::vector<std::shared_ptr<void>> opened;
        for (const auto& uvc : info->uvcInfos) {
            auto device = platform->createUvcDevice(uvc);
            device->setPowerState(libkxsensor::pal::PowerState::On);
            opened.push_back(device);
        }
        for (const auto& usb : info->usbInfos) {
            opened.push_back(platform->createUsbDevice(usb));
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
    const kxemu::Transport via =
        state.range(0) == 1 ? kxemu::Transport::ExtensionUnit : kxemu::Transport::ControlTransfer;
    const std::shared_ptr<kxemu::ProtocolEngine> engine = b->cameras.at(static_cast<size_t>(state.range(0)))->engine();
    std::vector<std::vector<uint8_t>> requests;
    {
        const std::shared_ptr<IDevice> device = b->manager->createDevice(b->info(state.range(0)));
        engine->setRecording(true);
        engine->clearLog();
        device->deviceUpgrade(
            b->image, [](KXUpgradeState, const char*, uint8_t) {}, false);
        engine->setRecording(false);
        for (const kxemu::ExchangeRecord& exchange : engine->exchanges()) {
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
    state.counters["requests"] = static_cast<double>(requests.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kImageSize);
}
BENCHMARK(BM_EngineAnswersAnUpgrade)->Apply(transportArgs);

}  // namespace
