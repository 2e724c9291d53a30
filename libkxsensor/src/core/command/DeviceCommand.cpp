// The locked command facade: each call takes the lock and goes to the protocol or the bulk transfer.
#include "core/command/DeviceCommand.hpp"

#include <stdexcept>
#include <utility>

#include "common/Types.hpp"

namespace libkxsensor {

namespace {

// Marks the calling thread as the one inside the facade while it holds the lock.
class OwnerMark {
public:
    // Must be constructed with the mutex already held, so that only one thread at a time writes
    // the owner.
    explicit OwnerMark(std::atomic<std::thread::id>& owner) : owner_(owner) {
        owner_.store(std::this_thread::get_id());
    }
    // A default-constructed id equals that of no running thread, so afterwards the check in
    // withHalf matches nobody.
    ~OwnerMark() { owner_.store(std::thread::id{}); }
    OwnerMark(const OwnerMark&) = delete;
    OwnerMark& operator=(const OwnerMark&) = delete;

private:
    std::atomic<std::thread::id>& owner_;
};

}  // namespace

DeviceCommand::~DeviceCommand() {
    // Waits for a call that is still running.
    std::lock_guard lock(mutex_);
}

// The return type is deduced from the forwarded call, so bool, uint64_t and DeviceTimeRecord
// results all pass through this one path.
template <class Half, class Call>
auto DeviceCommand::withHalf(const std::shared_ptr<Half>& half, const char* missing, Call&& call) {
    // Has to come before the lock, because locking a std::mutex again on the thread that holds it
    // is undefined behaviour. Reading the owner without the lock is enough: only this thread ever
    // stores its own id, so a match is never stale, and any other value just leads to waiting for
    // the mutex.
    if (owner_.load() == std::this_thread::get_id()) {
        throw wrong_api_call_sequence_exception("DeviceCommand called again from inside its own call on this thread");
    }
    std::lock_guard lock(mutex_);
    // Declared after the lock and therefore destroyed before it, also when the call throws. In the
    // opposite order the next thread could take the mutex and store its id, only to have it erased
    // here.
    OwnerMark mark(owner_);
    // Checked on each call, so a facade with only one half set still serves that half and throws
    // for the other.
    if (!half) {
        throw std::runtime_error(missing);
    }
    return call(*half);
}

template <class Call>
auto DeviceCommand::withProtocol(Call&& call) {
    return withHalf(protocol_, "protocol not set", std::forward<Call>(call));
}

template <class Call>
auto DeviceCommand::withBulk(Call&& call) {
    return withHalf(bulkFileTransfer_, "bulkfileTransfer not set", std::forward<Call>(call));
}

// Stores the pointer without taking the mutex, so it must not overlap with a call that reads it in
// withHalf.
void DeviceCommand::setProtocol(std::shared_ptr<IHostProtocol> protocol) { protocol_ = std::move(protocol); }

void DeviceCommand::setBulkFileTransfer(std::shared_ptr<VendorUsbBulkFileTransfer> bulkFileTransfer) {
    bulkFileTransfer_ = std::move(bulkFileTransfer);
}

bool DeviceCommand::setPropertyValue(uint32_t id, uint32_t value) {
    // Capturing by reference is sound here and in the methods below, since withHalf runs the
    // lambda before it returns.
    return withProtocol([&](IHostProtocol& p) { return p.setPropertyValue(id, value); });
}

bool DeviceCommand::getPropertyValue(uint32_t id, int32_t* value, KXIntPropertyRange* range) {
    return withProtocol([&](IHostProtocol& p) { return p.getPropertyValue(id, value, range); });
}

bool DeviceCommand::setStructuredData(uint32_t id, const void* data, uint32_t size) {
    return withProtocol([&](IHostProtocol& p) { return p.setStructuredData(id, data, size); });
}

bool DeviceCommand::getStructuredData(uint32_t id, void* data, uint32_t* size) {
    return withProtocol([&](IHostProtocol& p) { return p.getStructuredData(id, data, size); });
}

bool DeviceCommand::upgradeFirmware(const void* image, uint32_t size, TransferProgressCallback callback, bool async) {
    // Moving the callback out is fine because the lambda runs at most once. With async set, the
    // lock is released as soon as the transfer has started, so it does not cover the rest of the
    // transfer.
    return withProtocol([&](IHostProtocol& p) { return p.upgradeFirmware(image, size, std::move(callback), async); });
}

bool DeviceCommand::setRawData(uint32_t id, const void* data, uint32_t size, TransferProgressCallback callback,
                               bool async) {
    return withProtocol([&](IHostProtocol& p) {
        // The cast does not check that the id names a known property; that is left to the
        // protocol.
        return p.setRawData(static_cast<KXGlobalUnifiedProperty>(id), data, size, std::move(callback), async);
    });
}

bool DeviceCommand::getRawData(uint32_t id, ChunkReadCallback callback, bool async) {
    return withProtocol([&](IHostProtocol& p) {
        return p.getRawData(static_cast<KXGlobalUnifiedProperty>(id), std::move(callback), async);
    });
}

bool DeviceCommand::writeFlash(uint32_t offset, const void* data, uint32_t size, TransferProgressCallback callback,
                               bool async) {
    return withProtocol([&](IHostProtocol& p) { return p.writeFlash(offset, data, size, std::move(callback), async); });
}

bool DeviceCommand::readFlash(uint32_t offset, uint32_t size, ChunkReadCallback callback, bool async) {
    return withProtocol([&](IHostProtocol& p) { return p.readFlash(offset, size, std::move(callback), async); });
}

bool DeviceCommand::writeAHB(uint32_t reg, uint32_t mask, uint32_t value) {
    return withProtocol([&](IHostProtocol& p) { return p.writeAHB(reg, mask, value); });
}

bool DeviceCommand::readAHB(uint32_t reg, uint32_t mask, uint32_t* value) {
    return withProtocol([&](IHostProtocol& p) { return p.readAHB(reg, mask, value); });
}

bool DeviceCommand::writeI2C(uint32_t moduleId, uint32_t reg, uint32_t mask, uint32_t value) {
    // All four arguments have the same type, so a swapped pair would compile silently; keep the
    // order moduleId, reg, mask, value.
    return withProtocol([&](IHostProtocol& p) { return p.writeI2C(moduleId, reg, mask, value); });
}

bool DeviceCommand::readI2C(uint32_t moduleId, uint32_t reg, uint32_t mask, uint32_t* value) {
    return withProtocol([&](IHostProtocol& p) { return p.readI2C(moduleId, reg, mask, value); });
}

uint64_t DeviceCommand::syncDeviceTime() {
    return withProtocol([](IHostProtocol& p) { return p.syncDeviceTime(); });
}

DeviceTimeRecord DeviceCommand::getDeviceTime() {
    return withProtocol([](IHostProtocol& p) { return p.getDeviceTime(); });
}

bool DeviceCommand::sendFileInfo(uint16_t kind, uint32_t fileSize, const uint8_t md5[16], std::string dstPath) {
    // The info, data and end steps of a file each take the lock separately, so calls from other
    // threads can run between them.
    return withBulk(
        [&](VendorUsbBulkFileTransfer& b) { return b.sendFileInfo(kind, fileSize, md5, std::move(dstPath)); });
}

bool DeviceCommand::sendFileData(const uint8_t* data, int32_t length) {
    return withBulk([&](VendorUsbBulkFileTransfer& b) { return b.sendFileData(data, length); });
}

bool DeviceCommand::sendFileEnd() {
    return withBulk([](VendorUsbBulkFileTransfer& b) { return b.sendFileEnd(); });
}

}  // namespace libkxsensor
