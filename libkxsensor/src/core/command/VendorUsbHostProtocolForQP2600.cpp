// The QP2600 variant's firmware upgrade to the flash offset its image size names.
#include "core/command/VendorUsbHostProtocolForQP2600.hpp"

#include <glog/logging.h>

namespace libkxsensor {

VendorUsbHostProtocolForQP2600::~VendorUsbHostProtocolForQP2600() { transfers().stop(); }

std::optional<uint32_t> VendorUsbHostProtocolForQP2600::firmwareOffset(uint32_t size) {
    if (size <= 0x10000) {
        return 0;
    }
    switch (size) {
    case 0x30000:
    case 0x40000: return 0x20000;
    case 0x50000: return 0x10000;
    case 0x60000:
    case 0xA0000: return 0;
    default: return std::nullopt;
    }
}

bool VendorUsbHostProtocolForQP2600::upgradeFirmware(const void* image, uint32_t size,
                                                     TransferProgressCallback callback, bool async) {
    const std::optional<uint32_t> offset = firmwareOffset(size);
    if (!offset) {
        LOG(ERROR) << "UpdateFirmware error fileSize:" << size;
        return false;
    }
    const StagedData staged = stage(image, size);
    return transfers().run<TransferProgressCallback>(
        std::move(callback), async, [this, at = *offset, staged](const TransferProgressCallback& report) {
            return writeFlashTask(at, staged->data(), static_cast<uint32_t>(staged->size()), report);
        });
}

}  // namespace libkxsensor
