#pragma once

// Runs the chunked transfers of one protocol object: admission, the background task, stop, abandon.

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "core/command/HpStatus.hpp"

namespace libkxsensor {

// A transfer's work, run on the caller's thread or in the background; it reports through the
// callback it is given.
template <class Callback>
using TransferJob = std::function<HpStatus(const Callback&)>;

// At most one background transfer at a time, on a thread of its own that owns the job and the
// callback and never touches the runner: the owner calls stop() before anything a job uses is
// destroyed. Synchronous transfers are not tracked; the command facade serialises them.
class TransferRunner {
public:
    TransferRunner() = default;
    TransferRunner(const TransferRunner&) = delete;
    TransferRunner& operator=(const TransferRunner&) = delete;

    // False (and nothing reported) when stopping or a background transfer runs; the busy
    // refusal is logged.
    bool admit();
    // Busy (status 3) while the background transfer has not finished.
    HpStatus checkBusy() const;
    // Set by stop() only; running jobs check it before each chunk.
    bool stopping() const { return stopTransfer_; }

    // admit, then runAdmitted.
    template <class Callback>
    bool run(Callback callback, bool async, TransferJob<Callback> job, bool logBackgroundStatus = false);
    // Runs the job of an admitted transfer here (its status decides: true, false after a failed
    // verification or a device warning, io_exception otherwise) or starts it in the background
    // and returns true. An exception inside a background job is reported as a transfer failure
    // (-3). logBackgroundStatus: a background job's failed status is logged.
    template <class Callback>
    bool runAdmitted(Callback callback, bool async, TransferJob<Callback> job, bool logBackgroundStatus = false);

    // Sets the stop flag and waits for a running background transfer. Called on that transfer's
    // own thread (its callback dropped the owner), it does not wait: the transfer ends when the
    // callback returns, unreported.
    void stop();

    // Transfers report progress: an empty callback raises std::invalid_argument.
    static void requireCallback(bool present);

private:
    HpStatus busyLocked() const;
    template <class Callback>
    void startInBackground(Callback callback, TransferJob<Callback> job, bool logBackgroundStatus);

    std::atomic<bool> stopTransfer_{false};
    // Guards the bookkeeping below; taken after any lock of the owner and held for no call out.
    mutable std::mutex transferMutex_;
    // The running or last background transfer, the thread it runs on, and the flag that tells it
    // the owner went away from inside its own callback.
    std::future<HpStatus> transferFuture_;
    std::thread::id transferThread_;
    std::shared_ptr<std::atomic<bool>> transferAbandoned_;
};

}  // namespace libkxsensor
