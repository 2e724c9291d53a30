#include "platform/winapi/mf/MediaBuffer.hpp"

#include <atomic>
#include <vector>

#include "platform/winapi/mf/MediaBufferImpl.hpp"
#include "platform/winapi/mf/MfApi.hpp"

namespace winapi {

namespace {

std::atomic<uint64_t> locksTaken{0};
std::atomic<int64_t> locksOutstanding{0};

class MemoryBuffer : public MediaBufferImpl<ComObject<IMFMediaBuffer>> {
public:
    explicit MemoryBuffer(DWORD maxLength) : bytes_(maxLength) { setMemory(bytes_.data(), maxLength, 0); }

private:
    std::vector<BYTE> bytes_;
};

}  // namespace

void countBufferLock(int delta) {
    if (delta > 0) {
        locksTaken.fetch_add(1, std::memory_order_relaxed);
    }
    locksOutstanding.fetch_add(delta, std::memory_order_acq_rel);
}

MediaBufferLocks mediaBufferLocks() {
    return MediaBufferLocks{locksTaken.load(std::memory_order_acquire), locksOutstanding.load(std::memory_order_acquire)};
}

}  // namespace winapi

HRESULT MFCreateMemoryBuffer(DWORD maxLength, IMFMediaBuffer** buffer) {
    if (buffer == nullptr) {
        return E_POINTER;
    }
    if (!winapi::mediaFoundationStarted()) {
        return MF_E_PLATFORM_NOT_INITIALIZED;
    }
    *buffer = winapi::makeComObject<winapi::MemoryBuffer>(maxLength).Detach();
    return S_OK;
}
