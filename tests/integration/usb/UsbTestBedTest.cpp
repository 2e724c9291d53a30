// The USB test bed under hot-plug: what an unplugged camera held goes, and addresses stay valid.
#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <fstream>
#include <string>

#include "UsbTestSupport.hpp"
#include "platform/pal/hid/HidEnumeration.hpp"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();  // the sanitizer's allocator interface
#endif

namespace {

using namespace libkxsensor::pal;
using kxtest::eventually;

size_t entriesIn(const char* directory) {
    size_t count = 0;
    if (DIR* dir = opendir(directory)) {
        while (readdir(dir) != nullptr) {
            ++count;
        }
        closedir(dir);
    }
    return count;
}

size_t memoryKiB() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Their allocators keep freed blocks resident for a while (a quarantine, the shadow of what
    // was touched): what is allocated counts.
    return __sanitizer_get_current_allocated_bytes() / 1024;
#else
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) {
            return std::stoul(line.substr(6));
        }
    }
    return 0;
#endif
}

// What the process holds, from /proc/self.
struct Holdings {
    size_t files = 0;
    size_t threads = 0;
    size_t memoryKiB = 0;
};

Holdings holdings() { return {entriesIn("/proc/self/fd"), entriesIn("/proc/self/task"), memoryKiB()}; }

class CountingWatcher : public HidDeviceDataWatcher {
public:
    void onData(const uint8_t*, uint32_t) override { ++reports; }
    std::atomic<size_t> reports{0};
};

class UsbTestBedHotPlug : public kxtest::UsbBedTest {};

TEST_F(UsbTestBedHotPlug, AttachingAndDetachingACameraWithReportsRunningHoldsNothingBack) {
    // A camera that stays holds its address the whole time.
    const kxemu::EmulatedCamera& staying = bed_->attach(kxemu::quilo2Camera(devicenames::UsbLocation{1, {3}}));
    const uint8_t stayingAddress = const_cast<kxemu::EmulatedCamera&>(staying).device().address();
    const kxemu::CameraDescription description = kxemu::tofCamera(devicenames::UsbLocation{1, {2}}, "TOFPLUG");
    constexpr int kCycles = 300;
    constexpr int kSettled = 30;  // cycles before the holdings are first taken
    Holdings settled;
    Holdings most;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE(cycle);
        kxemu::EmulatedCamera& camera = bed_->attach(description);
        kxemu::EmulatedUsbDevice& usb = camera.device();
        ASSERT_GE(usb.address(), 2);
        ASSERT_LE(usb.address(), 127);
        ASSERT_NE(usb.address(), stayingAddress);
        const std::string id = std::to_string(usb.description().location.bus) + "-2-" + std::to_string(usb.address());

        std::vector<HidDeviceInfo> infos;
        ASSERT_TRUE(eventually([&] {
            infos = queryHidDeviceInfo();
            return infos.size() == 1 && infos[0].id == id;
        }));
        std::shared_ptr<HidDevice> device = createHidDevice(infos[0]);
        ASSERT_NE(device, nullptr);
        CountingWatcher watcher;
        device->startCapture(&watcher);
        usb.startMotionReports({.rateHz = 2000});
        ASSERT_TRUE(eventually([&] { return watcher.reports >= 3; }));

        bed_->detach(camera);
        device->stopCapture(&watcher);
        device.reset();

        // What a camera held goes once the threads letting it go have run, which under load can
        // take a moment: later cycles are counted once their holdings are back within bounds,
        // or after the wait's bound (what leaks never comes back).
        Holdings now = holdings();
        if (cycle > kSettled) {
            eventually([&] {
                now = holdings();
                return now.files <= settled.files + 2 && now.threads <= settled.threads;
            });
        }
        if (cycle == kSettled) {
            settled = now;
            most = now;
        } else if (cycle > kSettled) {
            most = {std::max(most.files, now.files), std::max(most.threads, now.threads),
                    std::max(most.memoryKiB, now.memoryKiB)};
        }
    }
    // A camera not yet let go by the time it is counted may add its node.
    EXPECT_LE(most.files, settled.files + 2);
    EXPECT_LE(most.threads, settled.threads);
    EXPECT_LE(most.memoryKiB, settled.memoryKiB + 16 * 1024);
}

}  // namespace
