// Admission, the background thread, stop and abandon of one protocol object's transfers.

#include "core/command/TransferRunner.hpp"

#include <chrono>
#include <exception>
#include <stdexcept>

#include <glog/logging.h>

#include "core/command/IHostProtocol.hpp"
#include "core/command/TransferProgress.hpp"

namespace libkxsensor {

namespace {

// Raised out of a background callback when the owner was destroyed inside it: it unwinds the
// job without touching the owner. Not a std::exception, so job code that catches standard
// errors lets it pass.
struct TransferAbandoned {};

template <class Callback>
Callback abandonable(Callback callback, std::shared_ptr<std::atomic<bool>> abandoned) {
    return [callback = std::move(callback), abandoned = std::move(abandoned)](KXDataTranState state, auto value) {
        callback(state, value);
        if (abandoned->load()) {
            throw TransferAbandoned{};
        }
    };
}

void reportFailure(const TransferProgressCallback& callback) { callback(KX_DATA_TRAN_ERR_TRAN_FAILED, 0); }

void reportFailure(const ChunkReadCallback& callback) {
    KXDataChunk none = emptyChunk(0, 0);
    callback(KX_DATA_TRAN_ERR_TRAN_FAILED, &none);
}

// A background job never lets an exception out of its thread; one raised inside the job is
// reported to the callback as a transfer failure.
template <class Callback>
HpStatus runJob(const TransferJob<Callback>& job, const Callback& report, bool logBackgroundStatus) {
    try {
        HpStatus status = job(report);
        if (logBackgroundStatus) {
            checkStatus(status, false);
        }
        return status;
    } catch (const TransferAbandoned&) {
        return hostFailure(HP_STATUS_TRANSFER_FAILED, "transfer abandoned");
    } catch (const std::exception& e) {
        LOG(ERROR) << "Background transfer failed: " << e.what();
    } catch (...) {
        LOG(ERROR) << "Background transfer failed: unknown exception";
    }
    try {
        reportFailure(report);
    } catch (const TransferAbandoned&) {
    } catch (const std::exception& e) {
        LOG(ERROR) << "Transfer callback failed: " << e.what();
    } catch (...) {
        LOG(ERROR) << "Transfer callback failed: unknown exception";
    }
    return hostFailure(HP_STATUS_TRANSFER_FAILED, "background transfer raised an exception");
}

}  // namespace

HpStatus TransferRunner::busyLocked() const {
    if (transferFuture_.valid() && transferFuture_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return hostFailure(HP_STATUS_TRANSFER_BUSY, "Data transer busy!");
    }
    return HpStatus{};
}

HpStatus TransferRunner::checkBusy() const {
    std::lock_guard guard(transferMutex_);
    return busyLocked();
}

bool TransferRunner::admit() {
    if (stopTransfer_) {
        return false;
    }
    return checkStatus(checkBusy(), false);
}

void TransferRunner::requireCallback(bool present) {
    if (!present) {
        throw std::invalid_argument("transfer progress callback is empty");
    }
}

template <class Callback>
bool TransferRunner::run(Callback callback, bool async, TransferJob<Callback> job, bool logBackgroundStatus) {
    return admit() && runAdmitted(std::move(callback), async, std::move(job), logBackgroundStatus);
}

template <class Callback>
bool TransferRunner::runAdmitted(Callback callback, bool async, TransferJob<Callback> job, bool logBackgroundStatus) {
    requireCallback(static_cast<bool>(callback));
    if (async) {
        startInBackground(std::move(callback), std::move(job), logBackgroundStatus);
        return true;
    }
    const HpStatus status = job(callback);
    if (status.statusCode == HP_STATUS_VERIFY_FAILED) {
        return checkStatus(status, false);
    }
    return checkStatus(status, true);
}

template <class Callback>
void TransferRunner::startInBackground(Callback callback, TransferJob<Callback> job, bool logBackgroundStatus) {
    auto abandoned = std::make_shared<std::atomic<bool>>(false);
    Callback report = abandonable(std::move(callback), abandoned);
    std::promise<HpStatus> promise;
    std::lock_guard guard(transferMutex_);
    if (!busyLocked().ok()) {
        throw std::logic_error("a background transfer is already running");
    }
    transferFuture_ = promise.get_future();
    transferAbandoned_ = abandoned;
    // The thread owns the job and the callback; it never touches the runner, so nothing has to
    // join it.
    std::thread worker([job = std::move(job), report = std::move(report), promise = std::move(promise),
                        logBackgroundStatus]() mutable {
        const HpStatus status = runJob(job, report, logBackgroundStatus);
        job = nullptr;
        report = nullptr;
        promise.set_value(status);
    });
    transferThread_ = worker.get_id();
    worker.detach();
}

template bool TransferRunner::run(TransferProgressCallback, bool, TransferJob<TransferProgressCallback>, bool);
template bool TransferRunner::run(ChunkReadCallback, bool, TransferJob<ChunkReadCallback>, bool);
template bool TransferRunner::runAdmitted(TransferProgressCallback, bool, TransferJob<TransferProgressCallback>, bool);
template bool TransferRunner::runAdmitted(ChunkReadCallback, bool, TransferJob<ChunkReadCallback>, bool);

void TransferRunner::stop() {
    stopTransfer_ = true;
    std::unique_lock guard(transferMutex_);
    if (busyLocked().ok()) {
        return;
    }
    if (transferThread_ == std::this_thread::get_id()) {
        // Dropped from inside the transfer's own callback: the transfer unwinds when the
        // callback returns, and must not be waited for here.
        transferAbandoned_->store(true);
        return;
    }
    guard.unlock();
    transferFuture_.wait();
}

}  // namespace libkxsensor
