// The camera's bulk receiver checks every packet of a transfer framed by the SDK.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/Md5.hpp"
#include "core/command/VendorUsbBulkFileTransfer.hpp"
#include "kxemu/BulkFileReceiver.hpp"
#include "kxtest/CapturingVendorDevice.hpp"

namespace kxemu {
namespace {

using Bytes = std::vector<uint8_t>;

using kxtest::CapturingVendorDevice;

// The packets of a good transfer of `file`: information, data, end.
std::vector<Bytes> framed(const Bytes& file, uint16_t kind = 2) {
    auto device = std::make_shared<CapturingVendorDevice>();
    libkxsensor::VendorUsbBulkFileTransfer transfer(device);
    libkxsensor::Md5 md5;
    md5.update(file.data(), file.size());
    const auto digest = md5.finish();
    transfer.sendFileInfo(kind, static_cast<uint32_t>(file.size()), digest.data(), "/sd/file.bin");
    for (size_t at = 0; at < file.size(); at += 988) {
        transfer.sendFileData(file.data() + at, static_cast<int32_t>(std::min<size_t>(988, file.size() - at)));
    }
    transfer.sendFileEnd();
    return device->packets;
}

void putU32(Bytes& packet, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        packet[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Makes the payload sum right again after a change of the payload.
void fixSum(Bytes& packet) {
    uint32_t sum = 0;
    for (size_t i = 36; i < packet.size(); ++i) {
        sum += packet[i];
    }
    putU32(packet, 32, sum);
}

struct Corruption {
    const char* name;
    std::function<void(std::vector<Bytes>&)> spoil;
    size_t refusedAt;    // position of the first packet refused
    std::string reason;  // start of lastError()
};

void PrintTo(const Corruption& c, std::ostream* os) { *os << c.name; }

class ReceiverChecks : public testing::TestWithParam<Corruption> {};

TEST_P(ReceiverChecks, SpoiledPacketIsRefusedAndTheFileIsNotKept) {
    const Corruption& c = GetParam();
    auto engine = std::make_shared<ProtocolEngine>(defaultCommandState("Test", "T1"));
    BulkFileReceiver receiver(engine);
    std::vector<Bytes> packets = framed(patternBytes(2000, 8));  // info, 988, 988, 24, end
    c.spoil(packets);
    size_t refused = packets.size();
    for (size_t i = 0; i < packets.size(); ++i) {
        if (!receiver.receive(packets[i].data(), packets[i].size()) && refused == packets.size()) {
            refused = i;
            EXPECT_EQ(receiver.lastError().rfind(c.reason, 0), 0u) << receiver.lastError();
        }
    }
    EXPECT_EQ(refused, c.refusedAt);
    EXPECT_TRUE(receiver.files().empty());
    if (c.refusedAt > 0) {
        const Bytes record = engine->structuredData(kFileTransferStatusId).value();
        EXPECT_EQ(static_cast<int16_t>(record[0] | (record[1] << 8)), kStatusFailed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryCheck, ReceiverChecks,
    testing::Values(
        Corruption{"PacketMagic", [](auto& p) { p[0][0] = 0; }, 0, "bad packet magic"},
        Corruption{"DataBeforeInformation", [](auto& p) { p.erase(p.begin()); }, 0, "expected an information packet"},
        Corruption{"UnknownKind",
                   [](auto& p) {
                       p[0][36] = 1;
                       fixSum(p[0]);
                   },
                   0, "unknown kind 1"},
        Corruption{"PathWithoutNul",
                   [](auto& p) {
                       std::fill(p[0].begin() + 80, p[0].end(), 'x');
                       fixSum(p[0]);
                   },
                   0, "destination path without its NUL"},
        Corruption{"PayloadSum", [](auto& p) { p[1][100] ^= 1; }, 1, "bad payload sum"},
        Corruption{"TruncatedPacket", [](auto& p) { p[1].pop_back(); }, 1, "payload length 988 but 987"},
        Corruption{"DroppedPacket", [](auto& p) { p.erase(p.begin() + 2); }, 2, "packet index 3, expected 2"},
        Corruption{"PacketCountChanged", [](auto& p) { putU32(p[2], 20, 9); }, 2,
                   "total length or packet count changed"},
        Corruption{"OversizedLastData",
                   [](auto& p) {
                       p[3].push_back(7);
                       putU32(p[3], 16, 25);
                       fixSum(p[3]);
                   },
                   3, "bad data payload length 25"},
        Corruption{"EndCommand",
                   [](auto& p) {
                       p[4][44] = 1;
                       fixSum(p[4]);
                   },
                   4, "unexpected command 1"},
        Corruption{"Digest",
                   [](auto& p) {
                       p[0][64] ^= 0xFF;
                       fixSum(p[0]);
                   },
                   4, "MD5 of the file differs"}),
    [](const testing::TestParamInfo<Corruption>& info) { return std::string(info.param.name); });

TEST(BulkFileReceiver, KeepsEachGoodFileAndReportsItsStatus) {
    auto engine = std::make_shared<ProtocolEngine>(defaultCommandState("Test", "T1"));
    BulkFileReceiver receiver(engine);
    EXPECT_EQ(engine->structuredData(kUpgradeStatusId), transferStatusRecord(kStatusReceiving, 0, "idle"));
    const Bytes image = patternBytes(3000, 2);
    for (const Bytes& packet : framed(image, 0)) {
        ASSERT_TRUE(receiver.receive(packet.data(), packet.size())) << receiver.lastError();
    }
    for (const Bytes& packet : framed({}, 2)) {
        ASSERT_TRUE(receiver.receive(packet.data(), packet.size())) << receiver.lastError();
    }
    const auto files = receiver.files();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].kind, 0);
    EXPECT_EQ(files[0].bytes, image);
    EXPECT_EQ(files[1].path, "/sd/file.bin");
    EXPECT_TRUE(files[1].bytes.empty());
    EXPECT_EQ(engine->structuredData(kUpgradeStatusId), transferStatusRecord(kStatusUpgradeDone, 100, "upgrade done"));
    EXPECT_EQ(engine->structuredData(kFileTransferStatusId),
              transferStatusRecord(kStatusFileDone, 100, "file received"));
}

TEST(BulkFileReceiver, EndPacketBeforeTheLastByteEndsTheTransferAsFailed) {
    auto engine = std::make_shared<ProtocolEngine>(defaultCommandState("Test", "T1"));
    BulkFileReceiver receiver(engine);
    std::vector<Bytes> packets = framed(patternBytes(2000, 8));
    Bytes end = packets.back();
    putU32(end, 24, 2);
    for (const Bytes& packet : {packets[0], packets[1], end}) {
        EXPECT_TRUE(receiver.receive(packet.data(), packet.size()));
    }
    EXPECT_TRUE(receiver.files().empty());
    EXPECT_EQ(engine->structuredData(kFileTransferStatusId),
              transferStatusRecord(kStatusFailed, 0, "transfer ended early"));
}

}  // namespace
}  // namespace kxemu
