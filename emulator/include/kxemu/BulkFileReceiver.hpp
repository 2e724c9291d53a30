#pragma once

// The emulated camera's receiver of bulk file transfers, and its transfer status records.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kxemu/BulkOutEndpoint.hpp"
#include "kxemu/ProtocolEngine.hpp"

namespace kxemu {

// A file as the camera received it over the bulk pipe, after every check passed.
struct ReceivedFile {
    uint16_t kind = 0;  // 0 firmware image, 2 file
    std::string path;
    std::vector<uint8_t> bytes;
    std::array<uint8_t, 16> md5{};
};

// Transfer status records (structured data 1006 for firmware images, 1008 for files): 272
// bytes, an int16 state code, a percent byte, a byte not used and a NUL-terminated message.
inline constexpr uint32_t kUpgradeStatusId = 1006;
inline constexpr uint32_t kFileTransferStatusId = 1008;
inline constexpr size_t kTransferStatusSize = 272;
inline constexpr int16_t kStatusReceiving = 0;
inline constexpr int16_t kStatusUpgradeDone = 3;
inline constexpr int16_t kStatusFileDone = 1;
inline constexpr int16_t kStatusFailed = -1;

std::vector<uint8_t> transferStatusRecord(int16_t code, uint8_t percent, const std::string& message);

// The camera's receiver of bulk file transfers: an information packet, data packets and an end
// packet, each a 36-byte header and a payload. Every packet is checked (magic, header length,
// payload length against the transfer's size, total length and packet count against the
// information packet, consecutive indexes, payload byte sum; the information and end packets'
// command blocks, kind, constant, sizes and path; at the end the byte count and the MD5 of the
// whole file). A packet that fails a check is refused (its transfer stalls), the transfer is
// dropped and the reason kept; a receiver then waits for a new information packet. With an
// engine, the receiver keeps the transfer status records in it: receiving with its percent,
// done (3 for images, 1 for files) or failed (-1) with the reason. Thread-safe.
class BulkFileReceiver : public BulkOutEndpoint {
public:
    explicit BulkFileReceiver(std::shared_ptr<ProtocolEngine> statusEngine = nullptr);

    bool receive(const uint8_t* data, size_t length) override;

    // The files received whole, in order.
    std::vector<ReceivedFile> files() const;
    // Why the last packet was refused; empty after an accepted one.
    std::string lastError() const;
    // Fault: the packet that arrives after `skip` more packets is refused unread, as if the
    // pipe failed.
    void refusePacket(unsigned skip = 0);

private:
    struct Transfer {
        uint16_t kind = 0;
        std::string path;
        uint32_t fileSize = 0;
        uint32_t totalLength = 0;
        uint32_t packetCount = 0;
        uint32_t nextIndex = 1;
        std::array<uint8_t, 16> md5{};
        std::vector<uint8_t> bytes;
    };

    // Empty when the packet is good, else the reason.
    std::string take(const uint8_t* packet, size_t length);
    std::string startTransfer(const uint8_t* header, const uint8_t* payload, uint32_t payloadLength);
    std::string finishTransfer(const uint8_t* payload, uint32_t payloadLength);
    void publish(uint16_t kind, int16_t code, uint8_t percent, const std::string& message);

    std::shared_ptr<ProtocolEngine> statusEngine_;
    mutable std::mutex mutex_;
    std::optional<Transfer> transfer_;
    std::vector<ReceivedFile> files_;
    std::string lastError_;
    std::optional<unsigned> refuseAfter_;
};

}  // namespace kxemu
