// The device manager's hot-plug path and its time synchronisation pass, each beside its
// reference: from a camera (or one of its UVC interfaces) coming back to the application's
// device-changed callback, beside one enumeration and matching of the same interfaces; one sync
// pass over 1, 3 and 6 open fake devices, beside calling the same devices directly.
// The hot-plug benchmarks run under the umockdev preload:
//   LD_PRELOAD=libumockdev-preload.so.0 build/plain/bench/device/device_manager_bench
// Without it they report an error and the sync benchmarks still run.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include "common/Constants.hpp"
#include "core/DeviceManager.hpp"
#include "core/device/CameraMatching.hpp"
#include "kxemu/Emulator.hpp"
#include "kxtest/FakeDevice.hpp"
#include "kxtest/FakePlatform.hpp"
#include "kxtest/WatcherWindow.hpp"
#include "platform/libusb/EnumeratorLibusb.hpp"

namespace {

using namespace libkxsensor;
using Clock = std::chrono::steady_clock;

// The process's one emulator: it must come before the first USB context and outlive the last.
kxemu::Emulator& emulator() {
    static kxemu::Emulator instance;
    return instance;
}

bool usbEmulated(benchmark::State& state) {
    if (!emulator().usbActive()) {
        state.SkipWithError("needs the umockdev preload");
    }
    return emulator().usbActive();
}

// When each notification arrived, and whether it brought a camera.
class Arrivals {
public:
    DeviceChangedCallback callback() {
        return [this](DeviceInfoList, DeviceInfoList added) {
            std::lock_guard lock(mutex_);
            (added.empty() ? removals_ : additions_).push_back(Clock::now());
            changed_.notify_all();
        };
    }
    Clock::time_point waitForAddition(size_t count) { return waitFor(additions_, count); }
    void waitForRemoval(size_t count) { waitFor(removals_, count); }

private:
    Clock::time_point waitFor(const std::vector<Clock::time_point>& list, size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return list.size() >= count; });
        return list[count - 1];
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Clock::time_point> additions_;
    std::vector<Clock::time_point> removals_;
};

const kxemu::CameraDescription kCamera = kxemu::tofCamera({2, {1}}, "BENCH01");

void BM_CameraPluggedToCallback(benchmark::State& state) {
    if (!usbEmulated(state)) {
        return;
    }
    {
        auto manager = std::make_shared<DeviceManager>();
        kxtest::waitUntilWatching();
        Arrivals arrivals;
        manager->setDeviceChangedCallback(arrivals.callback());
        size_t plugged = 0;
        double attachSeconds = 0;
        for (auto _ : state) {
            const Clock::time_point start = Clock::now();
            kxemu::AttachedCamera& camera = emulator().attach(kCamera);
            attachSeconds += std::chrono::duration<double>(Clock::now() - start).count();
            const Clock::time_point notified = arrivals.waitForAddition(++plugged);
            state.SetIterationTime(std::chrono::duration<double>(notified - start).count());
            emulator().detach(camera);
            arrivals.waitForRemoval(plugged);
        }
        state.counters["emulator_attach_ms"] = 1000 * attachSeconds / static_cast<double>(plugged);
    }
    pal::releaseUsbContext();
}
BENCHMARK(BM_CameraPluggedToCallback)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_InterfaceBackToCallback(benchmark::State& state) {
    if (!usbEmulated(state)) {
        return;
    }
    kxemu::AttachedCamera& camera = emulator().attach(kCamera);
    {
        auto manager = std::make_shared<DeviceManager>();
        kxtest::waitUntilWatching();
        Arrivals arrivals;
        manager->setDeviceChangedCallback(arrivals.callback());
        size_t plugged = 0;
        for (auto _ : state) {
            emulator().detachInterface(camera, 3);
            arrivals.waitForRemoval(++plugged);
            const Clock::time_point start = Clock::now();
            emulator().attachInterface(camera, 3);
            state.SetIterationTime(std::chrono::duration<double>(arrivals.waitForAddition(plugged) - start).count());
        }
    }
    pal::releaseUsbContext();
    emulator().detach(camera);
}
BENCHMARK(BM_InterfaceBackToCallback)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// What the watcher's thread does for each arrival before the manager's part: the three queries,
// then the matching the manager adds.
void BM_EnumerateAndMatch(benchmark::State& state) {
    if (!usbEmulated(state)) {
        return;
    }
    kxemu::AttachedCamera& camera = emulator().attach(kCamera);
    {
        const std::shared_ptr<pal::KxPal> platform = pal::createPlatform();
        for (auto _ : state) {
            pal::KxPalDeviceInfoGroup group;
            group.hidInfos = platform->queryHidDeviceInfo();
            group.usbInfos = platform->queryUsbDeviceInfo();
            group.uvcInfos = platform->queryUvcDeviceInfo();
            benchmark::DoNotOptimize(allCameras(matchEveryFamily(group)));
        }
    }
    pal::releaseUsbContext();
    emulator().detach(camera);
}
BENCHMARK(BM_EnumerateAndMatch)->Unit(benchmark::kMillisecond);

std::vector<std::string> cameraUids(int64_t count) {
    std::vector<std::string> uids;
    for (int64_t i = 0; i < count; ++i)
        uids.push_back("cam" + std::to_string(i));
    return uids;
}

// The pass logs a line per camera; the lines are made but not written.
struct QuietLog {
    QuietLog() : saved(FLAGS_minloglevel) { FLAGS_minloglevel = google::GLOG_WARNING; }
    ~QuietLog() { FLAGS_minloglevel = saved; }
    int saved;
};

void BM_SyncPass(benchmark::State& state) {
    QuietLog quiet;
    const std::vector<std::string> uids = cameraUids(state.range(0));
    const auto script = std::make_shared<kxtest::FakeDeviceScript>();
    const auto platform = std::make_shared<kxtest::FakePlatform>();
    pal::KxPalDeviceInfoGroup group;
    for (const std::string& uid : uids) {
        script->setRoundTrips(uid, {5});
        for (uint16_t mi : {1, 3, 5}) {
            pal::UvcDeviceInfo uvc;
            uvc.pid = 0x0668;
            uvc.mi = mi;
            uvc.uid = uid;
            group.uvcInfos.push_back(uvc);
        }
        pal::HidDeviceInfo hid;
        hid.pid = 0x0668;
        hid.uid = uid;
        group.hidInfos.push_back(hid);
    }
    platform->setGroup(group);
    auto manager =
        std::make_shared<DeviceManager>(platform, std::vector<DeviceFamily>{kxtest::fakeFamily(tofDevicePids, script)});
    std::vector<std::shared_ptr<IDevice>> devices;
    for (const auto& info : manager->getDeviceInfoList())
        devices.push_back(manager->createDevice(info));
    for (auto _ : state) {
        manager->enableMultiDeviceSync(0);
    }
}
BENCHMARK(BM_SyncPass)->Arg(1)->Arg(3)->Arg(6);

void BM_DirectExchanges(benchmark::State& state) {
    const auto script = std::make_shared<kxtest::FakeDeviceScript>();
    std::vector<std::shared_ptr<IDevice>> devices;
    for (const std::string& uid : cameraUids(state.range(0))) {
        script->setRoundTrips(uid, {5});
        devices.push_back(kxtest::makeLoneFakeDevice(uid, script));
    }
    for (auto _ : state) {
        for (const auto& device : devices) {
            if (device->isSyncDeviceTimeSupported())
                benchmark::DoNotOptimize(device->syncDeviceTime());
        }
    }
}
// Bounded: the script keeps every exchange.
BENCHMARK(BM_DirectExchanges)->Arg(1)->Arg(3)->Arg(6)->Iterations(200000);

}  // namespace
