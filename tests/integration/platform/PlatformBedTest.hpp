#pragma once

// A test bed with the platform over cameras attached on both sides.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kxemu/Emulator.hpp"
#include "platform/pal/KxPal.hpp"

namespace kxtest {

// The platform over cameras attached through the emulator on both sides. Each test runs in its
// own process: the emulator comes before the first libusb context, and every context has
// ended before it goes.
class PlatformBedTest : public ::testing::Test {
protected:
    void SetUp() override;
    // The platform (and whatever the test still holds of it) must be let go by then.
    void TearDown() override;

    std::unique_ptr<kxemu::Emulator> emulator_;
    std::shared_ptr<libkxsensor::pal::KxPal> platform_;
};

// One ready camera of each family, with the interfaces the platform lists for it and the device
// interfaces of the watched classes that come and go with it.
struct Family {
    std::string name;
    kxemu::CameraDescription camera;
    size_t uvcInterfaces = 0;
    size_t vendorInterfaces = 0;
    size_t hidInterfaces = 0;
    size_t watchedInterfaces = 0;
};

std::vector<Family> everyFamily();
void PrintTo(const Family& family, std::ostream* out);

}  // namespace kxtest
