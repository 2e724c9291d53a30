// The transfer workers: the bulk send phase and the polling of the camera's status record.
#include "core/device/TransferWorkers.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <utility>

#include <glog/logging.h>

#include "common/FileDigest.hpp"
#include "common/LittleEndian.hpp"
#include "common/ThreadEnd.hpp"
#include "core/command/DeviceCommand.hpp"

namespace libkxsensor {

// What tells an upgrade from a file transfer.
struct TransferWorkers::Job {
    uint16_t bulkKind;
    int32_t sendingState;
    const char* sendingMessage;
    const char* busyMessage;
    const char* sendFailedMessage;
    uint32_t statusId;
    const char* queryFailedMessage;
    int16_t doneCode;
    unsigned polls;
    std::chrono::milliseconds pollInterval;
    int32_t timeoutState;
};

namespace {

constexpr uint64_t kMaxFileSize = UINT32_MAX;
// Refusals and failures of either kind of transfer.
constexpr int32_t kFailedState = -6;

struct StatusRecord {
    int16_t code = 0;
    uint8_t percent = 0;
    std::array<char, TransferWorkers::kStatusRecordSize> message{};
};

// The record's fields; a message without a NUL ends at the record's end.
StatusRecord parseStatus(const std::array<uint8_t, TransferWorkers::kStatusRecordSize>& bytes, uint32_t size) {
    StatusRecord record;
    size = std::min<uint32_t>(size, TransferWorkers::kStatusRecordSize);
    if (size >= 2) {
        record.code = static_cast<int16_t>(readU16(bytes.data()));
    }
    if (size >= 3) {
        record.percent = bytes[2];
    }
    if (size > 4) {
        std::copy(bytes.begin() + 4, bytes.begin() + size, record.message.begin());
    }
    record.message.back() = '\0';
    return record;
}

// The callback of an upgrade or a file transfer as a report; empty for an empty callback.
template <class State>
TransferWorkers::Report reportOf(std::function<void(State, const char*, uint8_t)> callback) {
    if (!callback) {
        return nullptr;
    }
    return [callback = std::move(callback)](int32_t state, const char* message, uint8_t percent) {
        callback(static_cast<State>(state), message, percent);
    };
}

// Calls the report; one that throws ends the transfer as a failure.
class Reporter {
public:
    explicit Reporter(TransferWorkers::Report report) : report_(std::move(report)) {}
    void operator()(int32_t state, const char* message, uint8_t percent) const {
        if (report_) {
            report_(state, message, percent);
        }
    }

private:
    TransferWorkers::Report report_;
};

}  // namespace

TransferWorkers::TransferWorkers(StatusReader readStatus, TransferPacing pacing)
    : readStatus_(std::move(readStatus)), pacing_(pacing) {}

TransferWorkers::~TransferWorkers() { stop(); }

bool TransferWorkers::deviceUpgrade(std::shared_ptr<DeviceCommand> command, std::string path, UpgradeCallback callback,
                                    bool async) {
    const Job job{0,
                  KX_UPGRADE_STAT_TRANSFERRING,
                  "firmware file transfering ...",
                  "uprgade busy!",
                  "firmware file transfer failed!",
                  KX_DATA_TYPE_DEVICE_UPGRADE_STATUS,
                  "Query upgrade status failed!",
                  3,
                  pacing_.upgradePolls,
                  pacing_.upgradePollInterval,
                  KX_UPGRADE_ERR_TIMEOUT};
    return start(job, std::move(command), std::move(path), "", reportOf(std::move(callback)), async);
}

bool TransferWorkers::sendFile(std::shared_ptr<DeviceCommand> command, std::string srcPath, std::string dstPath,
                               FileTransferCallback callback, bool async) {
    const Job job{2,
                  KX_FILE_TRAN_STAT_TRANSFERRING,
                  "file transfering ...",
                  "file transfer busy!",
                  "file transfer failed!",
                  KX_DATA_TYPE_DEVICE_FILE_TRAN_STATUS,
                  "Query status failed!",
                  1,
                  pacing_.filePolls,
                  pacing_.filePollInterval,
                  KX_FILE_TRAN_ERR_FAILED};
    return start(job, std::move(command), std::move(srcPath), std::move(dstPath), reportOf(std::move(callback)), async);
}

namespace {

// The send phase. False when it was stopped; raises when the file cannot be sent.
bool sendOverBulk(DeviceCommand& command, const std::string& srcPath, const std::string& dstPath, uint16_t kind,
                  const std::atomic<bool>& busy, const std::function<void(uint8_t)>& progress) {
    std::ifstream file(srcPath, std::ios::binary | std::ios::ate);
    if (!file) {
        throw std::runtime_error("cannot open " + srcPath);
    }
    const auto length = static_cast<uint64_t>(file.tellg());
    if (length > kMaxFileSize) {
        throw std::runtime_error("file of 4 GiB or more: " + srcPath);
    }
    file.seekg(0);
    const auto fileSize = static_cast<uint32_t>(length);
    // An empty file has no digest; its information packet carries zeros.
    uint8_t digest[16] = {};
    md5File(srcPath.c_str(), digest);
    if (!command.sendFileInfo(kind, fileSize, digest, dstPath)) {
        throw std::runtime_error("file information refused");
    }
    std::array<uint8_t, TransferWorkers::kMaxPacketData> buffer{};
    uint64_t sent = 0;
    bool stopped = false;
    while (sent < fileSize) {
        file.read(reinterpret_cast<char*>(buffer.data()), buffer.size());
        const std::streamsize count = file.gcount();
        if (count <= 0) {
            break;
        }
        if (!busy.load()) {
            stopped = true;
            break;
        }
        command.sendFileData(buffer.data(), static_cast<int32_t>(count));
        sent += static_cast<uint64_t>(count);
        progress(
            static_cast<uint8_t>(static_cast<int>(static_cast<float>(sent) / static_cast<float>(fileSize) * 100.0)));
        if (!busy.load()) {
            stopped = true;
            break;
        }
    }
    command.sendFileEnd();
    return !stopped;
}

// A failure or refusal; a report that raises is dropped.
void reportFailure(const Reporter& reporter, const char* message) {
    try {
        reporter(kFailedState, message, 0);
    } catch (...) {
        LOG(ERROR) << "transfer callback failed";
    }
}

}  // namespace

bool TransferWorkers::start(const Job& job, std::shared_ptr<DeviceCommand> command, std::string srcPath,
                            std::string dstPath, Report report, bool async) {
    const Reporter reporter(std::move(report));
    bool idle = false;
    if (!shared_->busy.compare_exchange_strong(idle, true)) {
        reportFailure(reporter, job.busyMessage);
        return false;
    }
    std::lock_guard lock(threadMutex_);
    // Started from the last report of the one before, on its worker, which then ends alone.
    joinOrLetGo(transferThread_);
    // The worker owns what it uses: it never reaches this object, so a stop from its own
    // thread can let it go.
    transferThread_ = std::thread([shared = shared_, job, command = std::move(command), srcPath = std::move(srcPath),
                                   dstPath = std::move(dstPath), reporter, readStatus = readStatus_] {
        // The flag is cleared before the last report, so that a transfer started from that
        // report, or right after it, is not refused; nothing touches the flag after it.
        bool released = false;
        const auto release = [&] {
            if (!released) {
                std::lock_guard wait(shared->mutex);
                shared->busy = false;
                released = true;
            }
        };
        const auto lastReport = [&](int32_t state, const char* message, uint8_t percent) {
            release();
            reporter(state, message, percent);
        };
        bool ended = false;
        try {
            if (!command) {
                throw std::runtime_error("protocol not set");
            }
            const bool sent =
                sendOverBulk(*command, srcPath, dstPath, job.bulkKind, shared->busy,
                             [&](uint8_t percent) { reporter(job.sendingState, job.sendingMessage, percent); });
            // A stopped transfer polls nothing: the device is going.
            ended = !sent || !shared->busy.load();
            for (unsigned poll = 0; !ended && poll < job.polls; ++poll) {
                std::array<uint8_t, kStatusRecordSize> bytes{};
                uint32_t size = kStatusRecordSize;
                int16_t code = 0;
                bool read = false;
                try {
                    readStatus(job.statusId, bytes.data(), &size);
                    read = true;
                } catch (...) {
                }
                if (read) {
                    const StatusRecord record = parseStatus(bytes, size);
                    code = record.code;
                    if (code < 0 || code == job.doneCode) {
                        lastReport(record.code, record.message.data(), record.percent);
                    } else {
                        reporter(record.code, record.message.data(), record.percent);
                    }
                } else {
                    reporter(kFailedState, job.queryFailedMessage, 0);
                }
                if (code < 0 || code == job.doneCode || !shared->busy.load()) {
                    ended = true;
                } else if (poll + 1 < job.polls) {
                    std::unique_lock wait(shared->mutex);
                    ended = shared->wake.wait_for(wait, job.pollInterval, [&] { return !shared->busy.load(); });
                }
            }
            if (!ended) {
                lastReport(job.timeoutState, "check status timeout!", 0);
            }
        } catch (const std::exception& e) {
            LOG(ERROR) << "transfer failed: " << e.what();
            release();
            reportFailure(reporter, job.sendFailedMessage);
        } catch (...) {
            LOG(ERROR) << "transfer failed";
            release();
            reportFailure(reporter, job.sendFailedMessage);
        }
        release();
    });
    if (!async) {
        transferThread_.join();
    }
    return true;
}

void TransferWorkers::stop() {
    {
        std::lock_guard wait(shared_->mutex);
        shared_->busy = false;
    }
    shared_->wake.notify_all();
    std::lock_guard lock(threadMutex_);
    joinOrLetGo(transferThread_);
}

}  // namespace libkxsensor
