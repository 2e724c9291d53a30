// The firmware-upgrade and file-transfer workers of the families that send files over the bulk
// pipe and then poll the camera's status record of the transfer.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/device/IDevice.hpp"
#include "core/device/TransferPacing.hpp"

namespace libkxsensor {

class DeviceCommand;

// At most one transfer (upgrade or file) runs at a time, on its own worker thread: the file
// goes to the camera as an information packet, data packets of at most 988 bytes and an end
// packet, then the worker polls the status record (1006 for upgrades, 1008 for files) until the
// camera reports an end, the poll limit passes or the transfer is stopped. Only the starting
// call sets the busy flag (test and set); the worker clears it just before its last report, so
// that a transfer started from that report or right after it is accepted, and stop() clears it
// when it cuts the transfer short, so a stop is never undone. Exceptions on the worker, the callbacks'
// included, end the transfer with a failure report.
//
// Locks: threadMutex_ (the worker slot) and the shared state's mutex (the waits) are never held together.
class TransferWorkers {
public:
    // Reads structured data the way the device does, its property table first.
    using StatusReader = std::function<void(uint32_t id, void* data, uint32_t* size)>;

    static constexpr uint32_t kStatusRecordSize = 272;
    static constexpr uint32_t kMaxPacketData = 988;

    TransferWorkers(StatusReader readStatus, TransferPacing pacing);
    // Stops and waits for a running worker.
    ~TransferWorkers();

    TransferWorkers(const TransferWorkers&) = delete;
    TransferWorkers& operator=(const TransferWorkers&) = delete;

    bool deviceUpgrade(std::shared_ptr<DeviceCommand> command, std::string path, UpgradeCallback callback, bool async);
    bool sendFile(std::shared_ptr<DeviceCommand> command, std::string srcPath, std::string dstPath,
                  FileTransferCallback callback, bool async);

    // Cuts a running transfer short (the end packet is still sent; no poll follows) and waits for
    // its worker. On the worker's own thread (a callback dropped the device) the worker is let
    // go instead; it touches nothing of the device after that callback.
    void stop();
    bool busy() const { return shared_->busy.load(); }

    // A state, a message and a percent, whichever kind of transfer reports them.
    using Report = std::function<void(int32_t state, const char* message, uint8_t percent)>;
    struct Job;

private:
    struct Shared {
        std::atomic<bool> busy{false};
        std::mutex mutex;
        std::condition_variable wake;
    };

    bool start(const Job& job, std::shared_ptr<DeviceCommand> command, std::string srcPath, std::string dstPath,
               Report report, bool async);

    const StatusReader readStatus_;
    const TransferPacing pacing_;
    const std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::mutex threadMutex_;
    std::thread transferThread_;
};

}  // namespace libkxsensor
