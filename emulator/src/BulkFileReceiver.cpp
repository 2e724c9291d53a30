// Checking bulk file packets (headers, sums, digests) and publishing the transfer status.
#include "kxemu/BulkFileReceiver.hpp"

#include <algorithm>
#include <cstring>

#include "LittleEndian.hpp"
#include "common/Md5.hpp"

namespace kxemu {

namespace {

// Takes a file as a run of packets: an information packet that announces it, data packets in index
// order and an end packet. Each packet passes through receive, which holds the mutex, to take,
// which checks the header and then starts, extends or finishes the one transfer that can be open.
// The helpers report by string, where empty means accepted, and receive turns a reason into a
// failed status and drops the transfer. Progress goes to the status engine, one record for images
// and one for files.
constexpr uint8_t kPacketMagic[8] = {0xFF, 0x55, 0xFF, 0xAA, 0x41, 0x52, 0x54, 0x4F};
constexpr uint8_t kBlockMagic[8] = {0xFF, 0x08, 0xFF, 0xAA, 0xCC, 0x52, 0x54, 0x3C};
constexpr size_t kHeaderSize = 36;
constexpr uint32_t kMaxDataPayload = 988;
constexpr uint32_t kBlockSize = 163;
// Twelve bytes of fields followed by one command block of 163.
constexpr uint32_t kInfoPayloadSize = 175;
// The path starts at byte 32 of the block and fills it to the end: 32 + 131 = 163.
constexpr size_t kPathField = 131;
constexpr uint32_t kInfoCommand = 1;
constexpr uint32_t kEndCommand = 3;
constexpr uint16_t kInfoConstant = 12;
constexpr uint16_t kImageKind = 0;
constexpr uint16_t kFileKind = 2;

// One information packet, one end packet and the data packets, the last of which may be short:
// 2000 bytes make 988 + 988 + 24, so 5 packets in all. An empty file takes 2.
uint32_t packetCountFor(uint32_t fileSize) {
    return fileSize / kMaxDataPayload + 2 + (fileSize % kMaxDataPayload != 0 ? 1 : 0);
}

bool allZero(const uint8_t* bytes, size_t size) {
    return std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; });
}

// A command block with this command; empty when it is one, else the reason.
std::string checkBlock(const uint8_t* block, uint32_t command) {
    if (std::memcmp(block, kBlockMagic, sizeof kBlockMagic) != 0) {
        return "bad command block magic";
    }
    if (getU32(block + 8) != command) {
        return "unexpected command " + std::to_string(getU32(block + 8));
    }
    return "";
}

}  // namespace

// Code in the first two bytes, percent in the third, and the message from byte 4 on. The message
// is cut so that the last byte of the record stays zero and ends the text.
std::vector<uint8_t> transferStatusRecord(int16_t code, uint8_t percent, const std::string& message) {
    std::vector<uint8_t> record(kTransferStatusSize, 0);
    putU16(record.data(), static_cast<uint16_t>(code));
    record[2] = percent;
    std::memcpy(record.data() + 4, message.data(), std::min(message.size(), kTransferStatusSize - 5));
    return record;
}

// Publishes both records at once, so that a status can be read before the first transfer.
BulkFileReceiver::BulkFileReceiver(std::shared_ptr<ProtocolEngine> statusEngine)
    : statusEngine_(std::move(statusEngine)) {
    publish(kImageKind, kStatusReceiving, 0, "idle");
    publish(kFileKind, kStatusReceiving, 0, "idle");
}

// Without an engine the transfers still work, but no status is shown.
void BulkFileReceiver::publish(uint16_t kind, int16_t code, uint8_t percent, const std::string& message) {
    if (statusEngine_) {
        statusEngine_->setStructuredData(kind == kImageKind ? kUpgradeStatusId : kFileTransferStatusId,
                                         transferStatusRecord(code, percent, message));
    }
}

bool BulkFileReceiver::receive(const uint8_t* data, size_t length) {
    std::lock_guard lock(mutex_);
    // A scripted refusal leaves the open transfer and the published status as they are. The
    // expected index does not move either, so the same packet can be sent again. With a skip of 2,
    // two packets go through and the third is refused.
    if (refuseAfter_) {
        if (*refuseAfter_ == 0) {
            refuseAfter_.reset();
            lastError_ = "packet refused by a scripted fault";
            return false;
        }
        --*refuseAfter_;
    }
    lastError_ = take(data, length);
    if (lastError_.empty()) {
        return true;
    }
    // An error outside a transfer is kept in lastError_ alone, since no kind is known to publish
    // it under.
    if (transfer_) {
        publish(transfer_->kind, kStatusFailed, 0, lastError_);
        transfer_.reset();
    }
    return false;
}

std::string BulkFileReceiver::take(const uint8_t* packet, size_t length) {
    if (length < kHeaderSize) {
        return "packet shorter than its header";
    }
    if (std::memcmp(packet, kPacketMagic, sizeof kPacketMagic) != 0) {
        return "bad packet magic";
    }
    if (getU32(packet + 8) != kHeaderSize) {
        return "bad header length";
    }
    const uint32_t payloadLength = getU32(packet + 16);
    // After this check the stated length equals the bytes really there, so the loops and copies
    // below may rely on it.
    if (payloadLength != length - kHeaderSize) {
        return "payload length " + std::to_string(payloadLength) + " but " + std::to_string(length - kHeaderSize) +
               " bytes follow the header";
    }
    const uint8_t* payload = packet + kHeaderSize;
    // A plain sum of the payload bytes, wrapping at 32 bits.
    uint32_t sum = 0;
    for (uint32_t i = 0; i < payloadLength; ++i) {
        sum += payload[i];
    }
    if (sum != getU32(packet + 32)) {
        return "bad payload sum";
    }
    if (getU32(packet + 28) != 0) {
        return "reserved header field not zero";
    }
    const uint32_t index = getU32(packet + 24);
    if (!transfer_) {
        if (index != 0) {
            return "expected an information packet, got index " + std::to_string(index);
        }
        return startTransfer(packet, payload, payloadLength);
    }

    Transfer& t = *transfer_;
    if (getU32(packet + 12) != t.totalLength || getU32(packet + 20) != t.packetCount) {
        return "total length or packet count changed within the transfer";
    }
    if (index != t.nextIndex) {
        return "packet index " + std::to_string(index) + ", expected " + std::to_string(t.nextIndex);
    }
    // Counted before the payload is looked at, so that at the end packet nextIndex can be compared
    // with the packet count.
    ++t.nextIndex;
    // Once all bytes are in, only the end packet may follow. An empty file gets here right after
    // its information packet, which also keeps the percentage below from dividing by zero.
    if (t.bytes.size() == t.fileSize) {
        return finishTransfer(payload, payloadLength);
    }
    // An end block before the last byte is the sender giving up: the status turns to failed, but
    // the packet itself is accepted, hence the empty reason. A data payload of 163 bytes that
    // begins like an end block is taken for one.
    if (payloadLength == kBlockSize && checkBlock(payload, kEndCommand).empty()) {
        publish(t.kind, kStatusFailed, 0, "transfer ended early");
        transfer_.reset();
        return "";
    }
    if (payloadLength == 0 || payloadLength > kMaxDataPayload || payloadLength > t.fileSize - t.bytes.size()) {
        return "bad data payload length " + std::to_string(payloadLength);
    }
    t.bytes.insert(t.bytes.end(), payload, payload + payloadLength);
    // Widened to 64 bits because the product with 100 could overflow 32. For a file of 1000 bytes,
    // the first 988 give 98 percent.
    const auto percent = static_cast<uint8_t>(static_cast<uint64_t>(t.bytes.size()) * 100 / t.fileSize);
    publish(t.kind, kStatusReceiving, percent, "receiving");
    return "";
}

// Fills a local Transfer and opens it only after the last check, so a refused information packet
// leaves no transfer behind.
std::string BulkFileReceiver::startTransfer(const uint8_t* header, const uint8_t* payload, uint32_t payloadLength) {
    if (payloadLength != kInfoPayloadSize) {
        return "bad information payload length " + std::to_string(payloadLength);
    }
    Transfer t;
    t.kind = getU16(payload);
    const uint8_t* block = payload + 12;
    if (t.kind != kImageKind && t.kind != kFileKind) {
        return "unknown kind " + std::to_string(t.kind);
    }
    if (getU16(payload + 2) != kInfoConstant || getU32(payload + 8) != 0) {
        return "bad information fields";
    }
    if (std::string reason = checkBlock(block, kInfoCommand); !reason.empty()) {
        return reason;
    }
    t.fileSize = getU32(payload + 4);
    if (getU32(block + 12) != t.fileSize) {
        return "file sizes of the information packet differ";
    }
    t.totalLength = getU32(header + 12);
    t.packetCount = getU32(header + 20);
    // Fixes the header values that later packets must repeat: for 2000 bytes, a total length of
    // 2175 and 5 packets.
    if (t.totalLength != t.fileSize + kInfoPayloadSize || t.packetCount != packetCountFor(t.fileSize)) {
        return "total length or packet count do not fit the file size";
    }
    std::memcpy(t.md5.data(), block + 16, t.md5.size());
    const uint8_t* path = block + 32;
    // The search stays within the field, so a path without its NUL is refused and not read past
    // the block. The path may be empty.
    const auto* nul = static_cast<const uint8_t*>(std::memchr(path, 0, kPathField));
    if (nul == nullptr) {
        return "destination path without its NUL";
    }
    if (!allZero(nul, kPathField - static_cast<size_t>(nul - path))) {
        return "bytes after the destination path";
    }
    t.path.assign(reinterpret_cast<const char*>(path), static_cast<size_t>(nul - path));
    t.bytes.reserve(t.fileSize);
    transfer_ = std::move(t);
    publish(transfer_->kind, kStatusReceiving, 0, "receiving");
    return "";
}

std::string BulkFileReceiver::finishTransfer(const uint8_t* payload, uint32_t payloadLength) {
    Transfer& t = *transfer_;
    if (payloadLength != kBlockSize) {
        return "bad end payload length " + std::to_string(payloadLength);
    }
    if (std::string reason = checkBlock(payload, kEndCommand); !reason.empty()) {
        return reason;
    }
    if (!allZero(payload + 12, kBlockSize - 12)) {
        return "end block not zero after its command";
    }
    // Catches data sent in smaller or larger numbers of packets than announced, even when the byte
    // count is right.
    if (t.nextIndex != t.packetCount) {
        return "end packet before the last index";
    }
    libkxsensor::Md5 md5;
    md5.update(t.bytes.data(), t.bytes.size());
    if (md5.finish() != t.md5) {
        return "MD5 of the file differs";
    }
    // The bytes are moved out, so this has to come after the digest is computed over them.
    files_.push_back(ReceivedFile{t.kind, t.path, std::move(t.bytes), t.md5});
    publish(t.kind, t.kind == kImageKind ? kStatusUpgradeDone : kStatusFileDone, 100,
            t.kind == kImageKind ? "upgrade done" : "file received");
    // Ends the life of what t refers to, so nothing may use t after it.
    transfer_.reset();
    return "";
}

// Returns a copy made under the lock, so the caller can read it while further packets arrive.
std::vector<ReceivedFile> BulkFileReceiver::files() const {
    std::lock_guard lock(mutex_);
    return files_;
}

std::string BulkFileReceiver::lastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

// Counts every packet given to receive from now on, also those that fail their checks. A new call
// replaces a refusal still pending.
void BulkFileReceiver::refusePacket(unsigned skip) {
    std::lock_guard lock(mutex_);
    refuseAfter_ = skip;
}

}  // namespace kxemu
