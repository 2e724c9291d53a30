// Lists the attached cameras, opens them by product id, tells the application when the list
// changes and keeps the clocks of the open cameras in step with the host.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/DeviceChangedNotification.hpp"
#include "core/device/DeviceFamily.hpp"
#include "core/device/DeviceInfo.hpp"
#include "core/device/IDevice.hpp"
#include "platform/pal/KxPal.hpp"

namespace libkxsensor {

// Always made by make_shared: devices hold the manager, and it hands itself to them. It holds
// the cameras it opened weakly; each device tells it when it goes (releaseDevice).
//
// Lock order: syncControlMutex_ before createdDevicesMutex_; deviceInfoMutex_ before
// createdDevicesMutex_ (a device that fails while being built under deviceInfoMutex_ releases
// its uid). callbackMutex_ is taken with no other lock of the manager held.
class DeviceManager : public std::enable_shared_from_this<DeviceManager> {
public:
    // Over the process's platform and the library's device classes.
    DeviceManager();
    // Over the given platform, choosing device classes from `families` in their order.
    DeviceManager(std::shared_ptr<pal::KxPal> platform, std::vector<DeviceFamily> families);
    // May run on the manager's own callback or synchronisation thread, which then ends by itself.
    ~DeviceManager();
    DeviceManager(const DeviceManager&) = delete;
    DeviceManager& operator=(const DeviceManager&) = delete;

    // Enumerates and matches again; the result replaces the list.
    std::vector<std::shared_ptr<DeviceInfo>> queryDeviceInfos();
    // The current list, enumerated again first when it is empty.
    std::vector<std::shared_ptr<DeviceInfo>> getDeviceInfoList();

    // Opens the camera. Raises invalid_value_exception when the camera is open or being opened, or
    // is not in the current list; empty when no device class serves its product id.
    std::shared_ptr<IDevice> createDevice(std::shared_ptr<DeviceInfo> info);
    // Forgets the opened camera of the uid once its device is gone.
    void releaseDevice(std::shared_ptr<DeviceInfo> info);

    // An empty callback removes it; a notification already running keeps the one it started with.
    void setDeviceChangedCallback(DeviceChangedCallback callback);
    // The watcher's thread only: matches the new lists, replaces the list and notifies.
    void onDeviceChanged(pal::KxPalDeviceInfoGroup oldGroup, pal::KxPalDeviceInfoGroup newGroup);

    // Synchronises the open cameras now; then, for a non-zero interval in milliseconds, again
    // every interval on a thread of its own, until the next call or the manager's end.
    void enableMultiDeviceSync(uint64_t intervalMs);

private:
    struct OpenDevice {
        std::weak_ptr<IDevice> device;  // empty while the device is being built
        uint64_t ticket = 0;            // which createDevice call made the entry
    };
    using HeldDevices = std::vector<std::shared_ptr<IDevice>>;

    void init();
    void destroy();

    std::shared_ptr<IDevice> makeDevice(const std::shared_ptr<DeviceInfo>& info);
    uint64_t reserveUid(const std::string& uid);
    void settleUid(const std::string& uid, uint64_t ticket, const std::shared_ptr<IDevice>& device);

    bool waitForLastNotification();

    // With createdDevicesMutex_ held; the devices it reached are added to `held`, to be let go
    // only once the mutex is released.
    void syncDeviceTime(uint8_t retries, const std::vector<std::string>& uids, HeldDevices& held);
    void runSyncLoop(const std::weak_ptr<DeviceManager>& self);

    std::shared_ptr<pal::KxPal> platform_;
    const std::vector<DeviceFamily> families_;
    std::shared_ptr<pal::PalDeviceWatcher> deviceWatcher_;

    std::vector<std::shared_ptr<DeviceInfo>> deviceInfoList_;
    std::recursive_mutex deviceInfoMutex_;

    DeviceChangedCallback deviceChangedCallback_;
    std::unique_ptr<DeviceChangedNotification> notification_;  // the most recent one
    std::mutex callbackMutex_;                                 // guards the two above

    std::map<std::string, OpenDevice> createdDevices_;
    uint64_t nextTicket_ = 1;
    uint64_t syncInterval_ = 0;  // milliseconds; 0: no repetition
    std::condition_variable syncCondition_;
    std::mutex createdDevicesMutex_;  // guards the four above and every synchronisation pass

    std::thread syncThread_;
    std::mutex syncControlMutex_;  // serialises enableMultiDeviceSync
};

}  // namespace libkxsensor
