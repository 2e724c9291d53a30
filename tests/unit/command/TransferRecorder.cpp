// Collecting a transfer's progress reports and read bytes from any thread.
#include "TransferRecorder.hpp"

#include <chrono>
#include <thread>

namespace kxtest {

// Turns the callbacks of a transfer into comparable Report values, filled by wrote() and read()
// with the unused fields at zero. The callbacks from writes() and reads() both end in add(), which
// stores the report and any chunk bytes under the mutex that reports() and bytes() also take. They
// capture the recorder's address, so it must outlive the transfer.
Report wrote(int state, int percent) { return Report{state, percent, 0, 0, 0}; }

Report read(int state, uint32_t size, uint32_t offset, uint32_t full) { return Report{state, 0, size, offset, full}; }

void PrintTo(const Report& r, std::ostream* os) {
    *os << "{" << r.state << ", " << r.percent << ", " << r.size << "@" << r.offset << "/" << r.full << "}";
}

libkxsensor::TransferProgressCallback TransferRecorder::writes() {
    return [this](KXDataTranState state, uint8_t percent) { add(wrote(state, percent), nullptr); };
}

libkxsensor::ChunkReadCallback TransferRecorder::reads() {
    return [this](KXDataTranState state, KXDataChunk* chunk) {
        add(read(state, chunk->size, chunk->offset, chunk->fullDataSize), chunk);
    };
}

void TransferRecorder::add(const Report& report, const KXDataChunk* chunk) {
    // Copied under the lock but called after its release, so a hook may call reports() or bytes()
    // without deadlocking on the non-recursive mutex.
    std::function<void(const Report&)> hook;
    {
        std::lock_guard lock(mutex_);
        reports_.push_back(report);
        if (chunk != nullptr && chunk->size > 0) {
            // Grows only to the chunk's end: 9 bytes at offset 992 need 1001.
            if (bytes_.size() < chunk->offset + chunk->size) {
                bytes_.resize(chunk->offset + chunk->size);
            }
            std::copy(chunk->data, chunk->data + chunk->size, bytes_.begin() + chunk->offset);
        }
        hook = hook_;
    }
    if (hook) {
        hook(report);
    }
}

std::vector<Report> TransferRecorder::reports() const {
    std::lock_guard lock(mutex_);
    return reports_;
}

std::vector<uint8_t> TransferRecorder::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

void TransferRecorder::onReport(std::function<void(const Report&)> hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

bool waitUntilIdle(const libkxsensor::VendorUsbHostProtocol& protocol, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // Tested before the clock, so an idle protocol gives true even with seconds at 0.
    while (!protocol.checkTransferBusy().ok()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace kxtest
