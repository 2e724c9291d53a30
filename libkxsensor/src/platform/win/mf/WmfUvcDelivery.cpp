// The UVC device's sample delivery: the next read, then the frame to its stream's callback.
#include <chrono>

#include <glog/logging.h>

#include "platform/pal/TimestampDebug.hpp"
#include "platform/win/mf/CaptureMetadata.hpp"
#include "platform/win/mf/FrameContinuation.hpp"
#include "platform/win/mf/WmfUvcDevice.hpp"

namespace libkxsensor::pal {

namespace {

uint64_t hostMilliseconds() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

// Marks the thread that delivers while it holds the slot mutex.
class DeliveringThread {
public:
    explicit DeliveringThread(std::atomic<std::thread::id>& slot) : slot_(slot) {
        slot_.store(std::this_thread::get_id(), std::memory_order_release);
    }
    ~DeliveringThread() { slot_.store(std::thread::id{}, std::memory_order_release); }
    DeliveringThread(const DeliveringThread&) = delete;
    DeliveringThread& operator=(const DeliveringThread&) = delete;

private:
    std::atomic<std::thread::id>& slot_;
};

}  // namespace

void WmfUvcDevice::onReadSample(HRESULT status, DWORD streamIndex, IMFSample* sample) {
    const winapi::ComPtr<IMFSourceReader> reader = this->reader();
    if (!reader) {
        return;
    }
    signals_->sampleCallback(streamIndex, status);
    // The next frame is asked for before this one is handed on; a closed stream stops asking.
    if (streamIndex < reading_.size() && reading_[streamIndex].load(std::memory_order_acquire)) {
        reader->ReadSample(streamIndex, 0, nullptr, nullptr, nullptr, nullptr);
    }
    if (!callbacksEnabled_.load(std::memory_order_acquire) || sample == nullptr) {
        return;
    }
    deliver(streamIndex, sample);
}

void WmfUvcDevice::deliver(DWORD streamIndex, IMFSample* sample) {
    winapi::ComPtr<IMFMediaBuffer> buffer;
    if (FAILED(sample->GetBufferByIndex(0, buffer.ReleaseAndGetAddressOf())) || !buffer) {
        return;
    }
    BYTE* data = nullptr;
    DWORD currentLength = 0;
    if (FAILED(buffer->Lock(&data, nullptr, &currentLength))) {
        return;
    }
    const SampleMetadata metadata(sample);
    bool handedOn = false;
    try {
        std::lock_guard lock(streamsMutex_);
        const DeliveringThread delivering(deliveringThread_);
        // Checked again under the lock: once stopCallbacks has passed it, nothing is delivered.
        if (callbacksEnabled_.load(std::memory_order_acquire) && streamIndex < streamSlots_.size() &&
            streamSlots_[streamIndex].frameCallback) {
            const StreamSlot& slot = streamSlots_[streamIndex];
            const std::shared_ptr<const FrameCallback> callback = slot.frameCallback;
            const StreamProfile profile = slot.profile;
            const uint64_t systemTimeStamp = hostMilliseconds();
            if (kTimestampDebug) {
                LOG(INFO) << "Get raw frame timestamp: " << systemTimeStamp;
            }
            const FrameObject frame{
                currentLength,   metadata.metadata().size,           data, metadata.metadata().payload,
                systemTimeStamp, metadata.metadata().deviceTimeStamp};
            handedOn = true;
            (*callback)(profile, frame, FrameContinuation(buffer));
        }
    } catch (...) {
        // A failing frame callback costs its sample only.
    }
    if (!handedOn) {
        buffer->Unlock();
    }
}

}  // namespace libkxsensor::pal
