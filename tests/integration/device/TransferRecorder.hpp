/*
 * Collects callback reports under one mutex, so that a test thread can look at them while a
 * transfer worker is still adding more. The callbacks it hands out all end in record, and the
 * queries work on a copy of the list, so no lock is held while they search it.
 */
#pragma once

// Records what transfer and state callbacks report, from whichever thread they run on.

#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "core/device/IDevice.hpp"

namespace kxtest {

struct TransferReport {
    // Wide enough for upgrade and file transfer states alike, so one recorder serves both kinds.
    int32_t state;
    std::string message;
    uint8_t percent;
    bool operator==(const TransferReport&) const = default;
};

inline void PrintTo(const TransferReport& r, std::ostream* out) {
    *out << "(" << r.state << ", \"" << r.message << "\", " << +r.percent << ")";
}

class TransferRecorder {
public:
    // The callback keeps a pointer to this recorder, which must outlive every transfer that may
    // still call it.
    libkxsensor::UpgradeCallback upgrade() {
        return [this](KXUpgradeState s, const char* m, uint8_t p) { record(s, m, p); };
    }
    libkxsensor::FileTransferCallback file() {
        return [this](KXFileTranState s, const char* m, uint8_t p) { record(s, m, p); };
    }
    void record(int32_t state, const char* message, uint8_t percent) {
        std::lock_guard lock(mutex_);
        // The text is copied into a string, so the caller's buffer need not last; message must not
        // be null.
        reports_.push_back({state, message, percent});
    }
    std::vector<TransferReport> reports() const {
        std::lock_guard lock(mutex_);
        return reports_;
    }
    std::vector<int32_t> states() const {
        std::vector<int32_t> states;
        // reports() takes the lock itself, and the mutex is not recursive, so this must not run
        // with mutex_ held.
        for (const TransferReport& r : reports()) {
            states.push_back(r.state);
        }
        return states;
    }
    bool saw(int32_t state) const {
        for (const TransferReport& r : reports()) {
            if (r.state == state) {
                return true;
            }
        }
        return false;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        reports_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<TransferReport> reports_;
};

}  // namespace kxtest
