// The device manager test bed: short pacing, the manager and the lookup of listed cameras.
#include "ManagerBedTest.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "common/LittleEndian.hpp"
#include "core/command/WireFormat.hpp"

#include "kxtest/WatcherWindow.hpp"

namespace kxtest {

using namespace libkxsensor;

// The pacing is set through a free function and not kept in the manager, so it is in place before
// a test makes its manager, and TearDown puts the defaults back for the tests that follow.
void ManagerBedTest::SetUp() {
    PlatformBedTest::SetUp();
    setTransferPacing(shortPacing());
}

void ManagerBedTest::TearDown() {
    // The manager goes first, while the platform it runs on still exists.
    manager_.reset();
    setTransferPacing({});
    PlatformBedTest::TearDown();
}

TransferPacing ManagerBedTest::shortPacing() {
    return {.upgradePolls = 3,
            .upgradePollInterval = std::chrono::milliseconds(1),
            .filePolls = 3,
            .filePollInterval = std::chrono::milliseconds(1),
            .monitorPeriod = std::chrono::milliseconds(1)};
}

void ManagerBedTest::makeManager() {
    manager_ = std::make_shared<DeviceManager>();
    ASSERT_TRUE(waitUntilWatching());
}

std::shared_ptr<DeviceInfo> ManagerBedTest::listed(int32_t pid, const std::string& serial) {
    for (const auto& info : manager_->getDeviceInfoList()) {
        // An empty serial matches any camera of the product, and the first one in list order wins.
        if (info->pid == pid && (serial.empty() || info->serialNumber == serial)) {
            return info;
        }
    }
    // ASSERT macros cannot be used in a function that returns a value, so the failure is recorded
    // here and the null result passes through open to the caller.
    ADD_FAILURE() << "no camera of product " << pid << " listed";
    return nullptr;
}

std::shared_ptr<IDevice> ManagerBedTest::open(int32_t pid, const std::string& serial) {
    const std::shared_ptr<DeviceInfo> info = listed(pid, serial);
    return info ? manager_->createDevice(info) : nullptr;
}

bool deviceTimeWritten(const kxemu::ProtocolEngine& engine) {
    const auto exchanges = engine.exchanges();
    return std::any_of(exchanges.begin(), exchanges.end(), [](const kxemu::ExchangeRecord& e) {
        // The opcode is tested first, so a payload is read only for structured data writes, whose
        // first four bytes name the data type.
        return e.opcode == static_cast<uint16_t>(wire::Opcode::SetStructuredData) &&
               readU32(e.payload.data()) == KX_DATA_TYPE_DEVICE_TIME;
    });
}

}  // namespace kxtest
