#pragma once

// The QP2600 variant of the command protocol: the base protocol with its firmware offsets.

#include <cstdint>
#include <memory>
#include <optional>

#include "core/command/VendorUsbHostProtocol.hpp"

namespace libkxsensor {

// The QP2600 depth processor: the base protocol, with firmware images written to a flash
// offset chosen by the image's size.
class VendorUsbHostProtocolForQP2600 : public VendorUsbHostProtocol {
public:
    using VendorUsbHostProtocol::VendorUsbHostProtocol;
    ~VendorUsbHostProtocolForQP2600() override;

    // A size without an offset is refused with false before anything else, unreported.
    bool upgradeFirmware(const void* image, uint32_t size, TransferProgressCallback callback, bool async) override;

    // The flash offset of an image of `size` bytes, if the chip takes such an image.
    static std::optional<uint32_t> firmwareOffset(uint32_t size);
};

}  // namespace libkxsensor
