// The scripted devices of the device manager's tests.
#include "kxtest/FakeDevice.hpp"

#include <algorithm>
#include <stdexcept>

#include "common/Types.hpp"

namespace kxtest {

using namespace libkxsensor;

// Replaces the script but not the number of syncs already done: after two syncs, a new script of
// 5, 6, 7 goes on with 7.
void FakeDeviceScript::setRoundTrips(const std::string& uid, std::vector<uint64_t> roundTrips) {
    std::lock_guard lock(mutex_);
    roundTrips_[uid] = std::move(roundTrips);
}

void FakeDeviceScript::failConstruction(bool fail) {
    std::lock_guard lock(mutex_);
    failConstruction_ = fail;
}

std::vector<std::string> FakeDeviceScript::syncs() const {
    std::lock_guard lock(mutex_);
    return syncs_;
}

// Looks the device up without creating an entry; one that never synced counts as 0.
size_t FakeDeviceScript::syncCount(const std::string& uid) const {
    std::lock_guard lock(mutex_);
    const auto count = syncCounts_.find(uid);
    return count != syncCounts_.end() ? count->second : 0;
}

size_t FakeDeviceScript::constructions() const {
    std::lock_guard lock(mutex_);
    return constructions_;
}

size_t FakeDeviceScript::liveDevices() const {
    std::lock_guard lock(mutex_);
    return live_;
}

// Called by the constructor of each fake device. A failing attempt is counted in constructions_
// but not in live_, since the destructor that would take it off again never runs.
void FakeDeviceScript::constructing() {
    // Waits before taking the lock, so a test that holds a construction at the gate can still use
    // the other functions.
    constructionGate.wait();
    std::lock_guard lock(mutex_);
    ++constructions_;
    if (failConstruction_) {
        throw std::runtime_error("fake device failed");
    }
    ++live_;
}

bool FakeDeviceScript::supportsSync(const std::string& uid) const {
    std::lock_guard lock(mutex_);
    const auto script = roundTrips_.find(uid);
    // A script without values counts as no support, just like a missing one.
    return script != roundTrips_.end() && !script->second.empty();
}

uint64_t FakeDeviceScript::nextRoundTrip(const std::string& uid) {
    // As with construction, the gate comes before the lock.
    syncGate.wait();
    std::lock_guard lock(mutex_);
    // The number of syncs done before this one, which is also the index into the script.
    const size_t done = syncCounts_[uid]++;
    syncs_.push_back(uid);
    const std::vector<uint64_t>& script = roundTrips_.at(uid);
    // Past its end the script repeats its last value: 10, 20 answers 10, 20, 20 and so on. It must
    // hold at least one value, which is what supportsSync tells.
    return script[std::min(done, script.size() - 1)];
}

void FakeDeviceScript::deviceGone() {
    std::lock_guard lock(mutex_);
    --live_;
}

namespace {

// Like the real device base: once built, it tells the manager when it goes, also when the
// device built on it fails.
struct ManagerLink {
    ManagerLink(std::shared_ptr<DeviceManager> manager, std::shared_ptr<DeviceInfo> info)
        : manager(std::move(manager)), info(std::move(info)) {}
    ~ManagerLink() {
        // A lone device has no manager and nobody to tell.
        if (manager) {
            manager->releaseDevice(info);
        }
    }
    // A copy would release the same device a second time.
    ManagerLink(const ManagerLink&) = delete;
    ManagerLink& operator=(const ManagerLink&) = delete;

    std::shared_ptr<DeviceManager> manager;
    std::shared_ptr<DeviceInfo> info;
};

// ManagerLink is the first base, so it is built before the device's own part and destroyed after
// it. When the constructor body throws, ~FakeDevice does not run but ~ManagerLink does: the
// manager hears of the failed device, and the live count stays untouched.
class FakeDevice : private ManagerLink, public IDevice {
public:
    FakeDevice(std::shared_ptr<DeviceManager> manager, std::shared_ptr<DeviceInfo> info,
               std::shared_ptr<FakeDeviceScript> script)
        : ManagerLink(std::move(manager), std::move(info)), script_(std::move(script)) {
        script_->constructing();
    }
    ~FakeDevice() override { script_->deviceGone(); }

    std::shared_ptr<DeviceInfo> getDeviceInfo() override { return info; }
    uint64_t syncDeviceTime() override {
        const uint64_t rtt = script_->nextRoundTrip(info->uid);
        // The check follows nextRoundTrip, so a sync scripted to throw is still counted and listed
        // in syncs().
        if (rtt == FakeDeviceScript::kThrows) {
            throw io_exception("fake exchange failed");
        }
        return rtt;
    }
    bool isSyncDeviceTimeSupported() override { return script_->supportsSync(info->uid); }

    std::vector<std::shared_ptr<ISensor>> getSensorList() override { return {}; }
    bool isPropertySupported(uint32_t) override { return false; }
    uint32_t getSupportedPropertyCount() override { return 0; }
    // Calls that have no neutral answer throw through refuse(); the others answer with false,
    // zero, null or an empty value.
    uint32_t getSupportedProperty(uint32_t) override { return refuse<uint32_t>(); }
    void setDeviceProperty(uint32_t, uint32_t) override { refuse<void>(); }
    void getDeviceProperty(uint32_t, uint32_t*) override { refuse<void>(); }
    void getDevicePropertyRange(uint32_t, KXIntPropertyRange*) override { refuse<void>(); }
    void setStructuredData(uint32_t, const void*, uint32_t) override { refuse<void>(); }
    void getStructuredData(uint32_t, void*, uint32_t*) override { refuse<void>(); }
    bool setRawData(uint32_t, const void*, uint32_t, TransferProgressCallback, bool) override { return false; }
    bool getRawData(uint32_t, ChunkReadCallback, bool) override { return false; }
    bool writeFlash(uint32_t, const void*, uint32_t, TransferProgressCallback, bool) override { return false; }
    bool readFlash(uint32_t, uint32_t, ChunkReadCallback, bool) override { return false; }
    bool writeAHB(uint32_t, uint32_t, uint32_t) override { return false; }
    bool readAHB(uint32_t, uint32_t, uint32_t*) override { return false; }
    bool writeI2C(uint32_t, uint32_t, uint32_t, uint32_t) override { return false; }
    bool readI2C(uint32_t, uint32_t, uint32_t, uint32_t*) override { return false; }
    void getDeviceDefault() override {}
    void enableAdvanceMode() override {}
    void enableEngineering() override {}
    std::shared_ptr<ISensor> getSensor(kx_sensor_type) override { return nullptr; }
    DepthProcessParam getDepthProcessParam() override { return {}; }
    std::vector<uint32_t> getFrameSyncSensorTypes() override { return {}; }
    DEVICE_STATE getDeviceState() override { return refuse<DEVICE_STATE>(); }
    uint32_t setDeviceStateChangedCallback(DeviceStateCallback) override { return refuse<uint32_t>(); }
    void clearDeviceStateChangedCallbacks() override {}
    void removeDeviceStateChangedCallback(uint32_t) override {}
    bool deviceUpgrade(std::string, UpgradeCallback, bool) override { return false; }
    bool sendFile(std::string, std::string, FileTransferCallback, bool) override { return false; }
    KXCameraIntrinsic getCameraIntrinsic(kx_sensor_type) override { return refuse<KXCameraIntrinsic>(); }
    KXCameraDistortion getCameraDistortion(kx_sensor_type) override { return refuse<KXCameraDistortion>(); }
    KXD2CTransform getD2CTransform() override { return refuse<KXD2CTransform>(); }

private:
    // Never returns. The type parameter only lets "return refuse<T>()" stand in a function of any
    // result type.
    template <typename Result>
    static Result refuse() {
        throw not_implemented_exception("not done by the fake device");
    }

    // Shared with the test, which can therefore still read the counts after the device has gone.
    const std::shared_ptr<FakeDeviceScript> script_;
};

}  // namespace

DeviceFamily fakeFamily(std::vector<uint16_t> pids, std::shared_ptr<FakeDeviceScript> script) {
    return {std::move(pids),
            [script](std::shared_ptr<DeviceManager> manager, std::shared_ptr<pal::KxPal>,
                     std::shared_ptr<DeviceInfo> info) -> std::shared_ptr<IDevice> {
                return std::make_shared<FakeDevice>(std::move(manager), std::move(info), script);
            }};
}

// Passes a null manager, so nothing is released when the device goes. Only the uid of its info is
// set.
std::shared_ptr<IDevice> makeLoneFakeDevice(const std::string& uid, std::shared_ptr<FakeDeviceScript> script) {
    auto info = std::make_shared<DeviceInfo>();
    info->uid = uid;
    return std::make_shared<FakeDevice>(nullptr, std::move(info), std::move(script));
}

}  // namespace kxtest
