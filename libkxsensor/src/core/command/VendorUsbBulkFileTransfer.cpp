// Framing of file information, data and end packets for the vendor bulk OUT pipe.
#include "core/command/VendorUsbBulkFileTransfer.hpp"

#include <cstdio>
#include <cstring>

#include <glog/logging.h>

#include "core/command/ByteSum.hpp"
#include "core/command/WireFormat.hpp"

namespace libkxsensor {

namespace {

constexpr uint8_t kPacketMagic[8] = {0xFF, 0x55, 0xFF, 0xAA, 0x41, 0x52, 0x54, 0x4F};
constexpr uint8_t kBlockMagic[8] = {0xFF, 0x08, 0xFF, 0xAA, 0xCC, 0x52, 0x54, 0x3C};
constexpr uint32_t kInfoCommand = 1;
constexpr uint32_t kEndCommand = 3;
constexpr uint16_t kInfoConstant = 12;

// Header fields.
constexpr size_t kHeaderLength = 8;
constexpr size_t kTotalLength = 12;
constexpr size_t kPayloadLength = 16;
constexpr size_t kPacketCount = 20;
constexpr size_t kPacketIndex = 24;
constexpr size_t kPayloadSum = 32;

// The command block: magic, command, file size, digest, destination path (zero beyond it).
void writeCommandBlock(uint8_t* block, uint32_t command, uint32_t fileSize, const uint8_t* md5,
                       const std::string& path) {
    std::memcpy(block, kBlockMagic, sizeof kBlockMagic);
    writeU32(block + 8, command);
    writeU32(block + 12, fileSize);
    if (md5 != nullptr) {
        std::memcpy(block + 16, md5, 16);
    }
    std::memcpy(block + 32, path.data(), path.size());
}

}  // namespace

VendorUsbBulkFileTransfer::VendorUsbBulkFileTransfer(std::shared_ptr<pal::VendorDevice> vendorDevice)
    : vendorDevice_(std::move(vendorDevice)) {}

bool VendorUsbBulkFileTransfer::sendPacket(const uint8_t* payload, uint32_t length) {
    writeU32(header_.data() + kPayloadLength, length);
    writeU32(header_.data() + kPayloadSum, byteSum(payload, length));
    std::vector<uint8_t> packet(kHeaderSize + length);
    std::memcpy(packet.data(), header_.data(), kHeaderSize);
    if (length > 0) {
        std::memcpy(packet.data() + kHeaderSize, payload, length);
    }
    return vendorDevice_->sendBulkData(packet);
}

bool VendorUsbBulkFileTransfer::sendFileInfo(uint16_t kind, uint32_t fileSize, const uint8_t md5[16],
                                             std::string dstPath) {
    header_.fill(0);
    started_ = false;
    if (dstPath.size() >= kPathFieldSize) {
        LOG(ERROR) << "File transfer refused, destination path longer than " << kPathFieldSize - 1
                   << " characters: " << dstPath.size();
        return false;
    }
    const uint32_t fullPackets = fileSize / kMaxDataPayload;
    const uint32_t packetCount = fullPackets + 2 + (fileSize % kMaxDataPayload != 0 ? 1 : 0);
    std::memcpy(header_.data(), kPacketMagic, sizeof kPacketMagic);
    writeU32(header_.data() + kHeaderLength, kHeaderSize);
    writeU32(header_.data() + kTotalLength, fileSize + static_cast<uint32_t>(kInfoPayloadSize));
    writeU32(header_.data() + kPacketCount, packetCount);
    writeU32(header_.data() + kPacketIndex, 0);
    started_ = true;

    uint8_t payload[kInfoPayloadSize] = {};
    writeU16(payload, kind);
    writeU16(payload + 2, kInfoConstant);
    writeU32(payload + 4, fileSize);
    writeCommandBlock(payload + 12, kInfoCommand, fileSize, md5, dstPath);
    return sendPacket(payload, sizeof payload);
}

bool VendorUsbBulkFileTransfer::sendFileData(const uint8_t* data, int32_t length) {
    if (!started_ || length < 0 || static_cast<size_t>(length) > kMaxDataPayload || (data == nullptr && length > 0)) {
        LOG(ERROR) << "File transfer data packet refused, length " << length;
        return false;
    }
    writeU32(header_.data() + kPacketIndex, readU32(header_.data() + kPacketIndex) + 1);
    const bool sent = sendPacket(data, static_cast<uint32_t>(length));
    if (static_cast<size_t>(length) < kMaxDataPayload) {
        std::fputs("Last\n", stdout);
        std::fflush(stdout);
    }
    return sent;
}

bool VendorUsbBulkFileTransfer::sendFileEnd() {
    if (!started_) {
        LOG(ERROR) << "File transfer end packet refused, no transfer started";
        return false;
    }
    writeU32(header_.data() + kPacketIndex, readU32(header_.data() + kPacketIndex) + 1);
    uint8_t block[kCommandBlockSize] = {};
    writeCommandBlock(block, kEndCommand, 0, nullptr, std::string());
    return sendPacket(block, sizeof block);
}

}  // namespace libkxsensor
