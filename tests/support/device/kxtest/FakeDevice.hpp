// A device family whose devices do only what the test scripts: they hold the manager and tell it
// when they go, as the real device classes do, and answer time synchronisation with scripted
// round trips.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/DeviceManager.hpp"
#include "core/device/DeviceFamily.hpp"
#include "kxtest/Gate.hpp"

namespace kxtest {

// What the devices of one fake family do; shared by the devices it makes and the test.
class FakeDeviceScript {
public:
    // A round trip that makes the device's syncDeviceTime raise.
    static constexpr uint64_t kThrows = UINT64_MAX;

    // The round trips the camera's exchanges return in turn, the last one repeating (0: failed).
    // A camera without round trips does not support time synchronisation.
    void setRoundTrips(const std::string& uid, std::vector<uint64_t> roundTrips);
    // Building a device raises std::runtime_error "fake device failed" from now on.
    void failConstruction(bool fail);

    // The uids of the exchanges so far, in order.
    std::vector<std::string> syncs() const;
    size_t syncCount(const std::string& uid) const;
    size_t constructions() const;
    size_t liveDevices() const;

    // Every construction and every exchange passes its gate.
    Gate constructionGate{Gate::Initially::Open};
    Gate syncGate{Gate::Initially::Open};

    // Used by the devices.
    void constructing();
    bool supportsSync(const std::string& uid) const;
    uint64_t nextRoundTrip(const std::string& uid);
    void deviceGone();

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<uint64_t>> roundTrips_;
    std::vector<std::string> syncs_;
    std::map<std::string, size_t> syncCounts_;
    bool failConstruction_ = false;
    size_t constructions_ = 0;
    size_t live_ = 0;
};

// The row of a fake family for the product ids.
libkxsensor::DeviceFamily fakeFamily(std::vector<uint16_t> pids, std::shared_ptr<FakeDeviceScript> script);

// A fake device made without a manager, for measuring the exchanges alone.
std::shared_ptr<libkxsensor::IDevice> makeLoneFakeDevice(const std::string& uid,
                                                         std::shared_ptr<FakeDeviceScript> script);

}  // namespace kxtest
