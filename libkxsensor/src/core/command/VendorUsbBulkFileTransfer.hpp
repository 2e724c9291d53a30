#pragma once

// Sends one file to the camera in packets over the vendor interface's bulk OUT pipe.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pal/usbvendor/VendorDevice.hpp"

namespace libkxsensor {

// Frames one file for the camera's vendor bulk OUT pipe: an information packet, data packets
// of at most 988 bytes in file order, and an end packet. Each packet is a 36-byte header
// (magic, lengths, packet count and index, payload byte sum) and its payload, sent as one bulk
// transfer. Each send returns the bulk transfer's result. Not locked: one transfer at a time.
class VendorUsbBulkFileTransfer {
public:
    static constexpr size_t kHeaderSize = 36;
    static constexpr size_t kMaxDataPayload = 988;
    static constexpr size_t kCommandBlockSize = 163;
    static constexpr size_t kInfoPayloadSize = 175;
    static constexpr size_t kPathFieldSize = 131;  // 130 characters and the terminating NUL

    explicit VendorUsbBulkFileTransfer(std::shared_ptr<pal::VendorDevice> vendorDevice);

    // Starts a transfer (kind 0 firmware image, 2 file). A destination path longer than 130
    // characters is refused with false and nothing is sent; data and end packets are then
    // refused too until a transfer starts.
    bool sendFileInfo(uint16_t kind, uint32_t fileSize, const uint8_t md5[16], std::string dstPath);
    // 0 to 988 bytes; more (or a negative length) is refused. A packet shorter than 988 bytes
    // prints "Last" to standard output.
    bool sendFileData(const uint8_t* data, int32_t length);
    bool sendFileEnd();

private:
    bool sendPacket(const uint8_t* payload, uint32_t length);

    std::shared_ptr<pal::VendorDevice> vendorDevice_;
    std::array<uint8_t, kHeaderSize> header_{};
    bool started_ = false;
};

}  // namespace libkxsensor
