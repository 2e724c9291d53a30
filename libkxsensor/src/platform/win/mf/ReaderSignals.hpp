#pragma once

// What the reader's callback tells the UVC device that waits on it.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "platform/winapi/base/WinTypes.hpp"

namespace libkxsensor::pal {

// What the source reader's callback tells the device that waits on it, per reader stream index
// (0 to 4, and all streams together): the status of a stream's first sample callback, and
// completed flushes. Shared by the device and the callback, so a flush completes even while the
// device is being destroyed. Every state change is made under the mutex and every wait tests
// its state, so no signal is missed or taken from an older request.
class ReaderSignals {
public:
    static constexpr uint32_t kStreams = 5;

    // Before a stream's first read: its next sample callback ends waitFirstSample.
    void expectFirstSample(uint32_t stream);
    void sampleCallback(uint32_t stream, HRESULT status);
    // The status of the stream's first sample callback; none when it did not come in time.
    std::optional<HRESULT> waitFirstSample(uint32_t stream, std::chrono::milliseconds limit);

    // Taken before a flush is issued; the wait ends with the first completion after it.
    uint64_t flushTicket(DWORD stream);
    void flushed(DWORD stream);
    // False when the flush did not complete in time (or the index is not served).
    bool waitFlushed(DWORD stream, uint64_t ticket, std::chrono::milliseconds limit);

private:
    struct FirstSample {
        bool expected = false;
        std::optional<HRESULT> status;
    };

    // The counter of an index: 0 to 4, or kStreams for all streams; none for others.
    static std::optional<size_t> slotOf(DWORD stream);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::array<FirstSample, kStreams> firstSamples_{};
    std::array<uint64_t, kStreams + 1> flushes_{};
};

}  // namespace libkxsensor::pal
