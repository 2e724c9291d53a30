#pragma once

// Records the progress reports of a chunked transfer for tests.

#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <vector>

#include "core/command/VendorUsbHostProtocol.hpp"

namespace kxtest {

// One progress report: (state, percent) of a write, (state, size, offset, full size) of a read.
struct Report {
    int state = 0;
    int percent = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
    uint32_t full = 0;

    bool operator==(const Report&) const = default;
};

Report wrote(int state, int percent);
Report read(int state, uint32_t size, uint32_t offset, uint32_t full);
void PrintTo(const Report& report, std::ostream* os);

// Collects the reports of one transfer from whatever thread makes them, and the bytes of the
// chunks a read delivered, placed at their offsets.
class TransferRecorder {
public:
    libkxsensor::TransferProgressCallback writes();
    libkxsensor::ChunkReadCallback reads();

    std::vector<Report> reports() const;
    std::vector<uint8_t> bytes() const;
    // Runs inside every report, after it is recorded.
    void onReport(std::function<void(const Report&)> hook);

private:
    void add(const Report& report, const KXDataChunk* chunk);

    mutable std::mutex mutex_;
    std::vector<Report> reports_;
    std::vector<uint8_t> bytes_;
    std::function<void(const Report&)> hook_;
};

// Waits until the protocol has no background transfer left; false after `seconds`.
bool waitUntilIdle(const libkxsensor::VendorUsbHostProtocol& protocol, int seconds = 20);

}  // namespace kxtest
