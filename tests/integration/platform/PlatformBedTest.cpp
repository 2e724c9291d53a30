// The platform test bed's set-up and tear-down, and one ready camera of each family.
#include "PlatformBedTest.hpp"

#include "kxtest/Eventually.hpp"
#include "platform/libusb/ContextLibusb.hpp"
#include "platform/libusb/EnumeratorLibusb.hpp"

namespace kxtest {

void PlatformBedTest::SetUp() {
    emulator_ = std::make_unique<kxemu::Emulator>();
    if (!emulator_->usbActive()) {
        GTEST_SKIP() << "needs the umockdev preload (LD_PRELOAD=libumockdev-preload.so.0)";
    }
}

void PlatformBedTest::TearDown() {
    platform_.reset();
    libkxsensor::pal::releaseUsbContext();
    EXPECT_TRUE(eventually([] { return libkxsensor::pal::UsbContext::liveNativeContexts() == 0; }))
        << "a libusb context outlived the test";
    emulator_.reset();
}

// Watched: the USB device itself, each UVC function's capture interface, the vendor function's
// USB device interface and the HID interface; a Quilo's internal hub and the video-camera
// interfaces are not.
std::vector<Family> everyFamily() {
    return {
        {"Quilo", kxemu::quiloCamera({1, {2}}, "QL0001"), 3, 1, 0, 6},
        {"Quilo2", kxemu::quilo2Camera({1, {3}}, "QII0001"), 3, 1, 0, 5},
        {"Tof", kxemu::tofCamera({2, {1}}, "TOF0001"), 3, 1, 1, 6},
        {"Bellwick", kxemu::bellwickCamera({1, {5}}, "BW0001", true), 3, 1, 1, 6},
        {"Boot", kxemu::bootCamera({1, {6}}), 0, 1, 0, 1},
    };
}

void PrintTo(const Family& family, std::ostream* out) { *out << family.name; }

}  // namespace kxtest
