// Bulk file transfer: packet framing, sums, path limits, results, and files the camera receives.
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EmulatedCamera.hpp"
#include "common/Md5.hpp"
#include "core/command/DeviceCommand.hpp"
#include "core/command/VendorUsbBulkFileTransfer.hpp"
#include "kxemu/CommandState.hpp"
#include "kxtest/CapturingVendorDevice.hpp"
#include "kxtest/StdoutCapture.hpp"

namespace libkxsensor {
namespace {

using Bytes = std::vector<uint8_t>;

using kxtest::CapturingVendorDevice;

// Copies the bytes because a field in a packet need not be aligned for a uint32_t. The value is
// read in the host's byte order, and offset + 4 must not exceed the size, which is not checked
// here.
uint32_t u32At(const Bytes& bytes, size_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

Md5::Digest digestOf(const Bytes& file) {
    Md5 md5;
    md5.update(file.data(), file.size());
    return md5.finish();
}

// Sends a whole file the way the devices' send phase does: info, 988-byte pieces, end.
bool sendWhole(VendorUsbBulkFileTransfer& transfer, uint16_t kind, const Bytes& file, const std::string& path) {
    const Md5::Digest digest = digestOf(file);
    bool ok = transfer.sendFileInfo(kind, static_cast<uint32_t>(file.size()), digest.data(), path);
    // An empty file skips the loop and goes out as info and end alone. One of 989 bytes makes two
    // rounds, of 988 bytes and of 1.
    for (size_t at = 0; at < file.size(); at += 988) {
        const size_t n = std::min<size_t>(988, file.size() - at);
        // The send stands before `&& ok` so that it runs even after an earlier failure. Turned
        // round, the first failure would silently skip all the later pieces.
        ok = transfer.sendFileData(file.data() + at, static_cast<int32_t>(n)) && ok;
    }
    return transfer.sendFileEnd() && ok;
}

// What one file size must produce. The packet count is the number of data payloads plus two, for
// the info and the end packet.
struct FramingCase {
    uint32_t fileSize;
    uint32_t packetCount;
    std::vector<uint32_t> dataPayloads;
    int lastLines;
};

// GoogleTest finds this by its name and prints the file size in place of the raw bytes of the
// struct.
void PrintTo(const FramingCase& c, std::ostream* os) { *os << c.fileSize; }

class BulkFraming : public testing::TestWithParam<FramingCase> {};

// Checks the 36-byte header of each packet first, then the contents of the info and end packets.
// The tables of expected values come from the case, so a new size needs a new row and no new code.
TEST_P(BulkFraming, PacketsCarryTheirHeadersPayloadsAndIndexes) {
    const FramingCase& c = GetParam();
    auto device = std::make_shared<CapturingVendorDevice>();
    VendorUsbBulkFileTransfer transfer(device);
    const Bytes file = kxemu::patternBytes(c.fileSize, 21);
    // Has to be in place before the sending starts, since the lines counted below are printed
    // during it.
    kxtest::StdoutCapture out;
    ASSERT_TRUE(sendWhole(transfer, 2, file, "/data/cal.bin"));

    size_t lastLines = 0;
    for (size_t at = out.text().find("Last\n"); at != std::string::npos; at = out.text().find("Last\n", at + 1)) {
        ++lastLines;
    }
    EXPECT_EQ(lastLines, static_cast<size_t>(c.lastLines));

    const std::vector<Bytes>& packets = device->packets;
    ASSERT_EQ(packets.size(), c.packetCount);
    std::vector<uint32_t> payloads;
    for (size_t i = 0; i < packets.size(); ++i) {
        const Bytes& p = packets[i];
        // Stops the test at a short packet, as the header reads below would otherwise run past its
        // end.
        ASSERT_GE(p.size(), 36u);
        EXPECT_EQ(Bytes(p.begin(), p.begin() + 8), (Bytes{0xFF, 0x55, 0xFF, 0xAA, 0x41, 0x52, 0x54, 0x4F}));
        EXPECT_EQ(u32At(p, 8), 36u);
        // 175 is the size of the info payload, 211 - 36. A file of 1000 bytes gives 1175 in each
        // packet, and the payload of the end packet is not part of the total.
        EXPECT_EQ(u32At(p, 12), c.fileSize + 175);
        EXPECT_EQ(u32At(p, 16), p.size() - 36);
        EXPECT_EQ(u32At(p, 20), c.packetCount);
        EXPECT_EQ(u32At(p, 24), i);
        EXPECT_EQ(u32At(p, 28), 0u);
        // The sum covers the payload alone, so the header that carries it does not change it.
        uint32_t sum = 0;
        for (size_t b = 36; b < p.size(); ++b) {
            sum += p[b];
        }
        EXPECT_EQ(u32At(p, 32), sum);
        // Leaves out the first and the last packet, so `payloads` holds the data pieces: 988 and
        // 12 for 1000 bytes.
        if (i > 0 && i + 1 < packets.size()) {
            payloads.push_back(static_cast<uint32_t>(p.size() - 36));
        }
    }
    EXPECT_EQ(payloads, c.dataPayloads);

    const Bytes& info = packets.front();
    ASSERT_EQ(info.size(), 211u);
    EXPECT_EQ(info[36], 2);
    EXPECT_EQ(info[38], 12);
    EXPECT_EQ(u32At(info, 40), c.fileSize);
    EXPECT_EQ(u32At(info, 44), 0u);
    EXPECT_EQ(Bytes(info.begin() + 48, info.begin() + 56), (Bytes{0xFF, 0x08, 0xFF, 0xAA, 0xCC, 0x52, 0x54, 0x3C}));
    EXPECT_EQ(u32At(info, 56), 1u);
    EXPECT_EQ(u32At(info, 60), c.fileSize);
    const Md5::Digest digest = digestOf(file);
    EXPECT_EQ(Bytes(info.begin() + 64, info.begin() + 80), Bytes(digest.begin(), digest.end()));
    // The path field runs from offset 80 to the end of the packet, 131 bytes, and the comparison
    // relies on the NUL inside it.
    EXPECT_STREQ(reinterpret_cast<const char*>(info.data() + 80), "/data/cal.bin");

    const Bytes& end = packets.back();
    ASSERT_EQ(end.size(), 199u);
    // The end packet opens with the same eight bytes that stand at offset 48 of the info packet.
    // The number after them tells the two apart, 1 there and 3 here.
    EXPECT_EQ(Bytes(end.begin() + 36, end.begin() + 44), Bytes(info.begin() + 48, info.begin() + 56));
    EXPECT_EQ(u32At(end, 44), 3u);
    // The remaining 199 - 48 = 151 bytes must be zero, so nothing left over from an earlier packet
    // may show up here.
    EXPECT_TRUE(std::all_of(end.begin() + 48, end.end(), [](uint8_t b) { return b == 0; }));
}

// The sizes sit around the piece limit. Exactly 988 bytes fill one piece and print no "Last" line,
// while one byte more adds a short piece and the line.
INSTANTIATE_TEST_SUITE_P(FileSizes, BulkFraming,
                         testing::Values(FramingCase{0, 2, {}, 0}, FramingCase{988, 3, {988}, 0},
                                         FramingCase{989, 4, {988, 1}, 1}, FramingCase{1000, 4, {988, 12}, 1}),
                         [](const testing::TestParamInfo<FramingCase>& info) {
                             return "Bytes" + std::to_string(info.param.fileSize);
                         });

TEST(BulkFileTransfer, PayloadSumAddsUnsignedBytes) {
    auto device = std::make_shared<CapturingVendorDevice>();
    VendorUsbBulkFileTransfer transfer(device);
    const uint8_t md5[16] = {};
    ASSERT_TRUE(transfer.sendFileInfo(2, 3, md5, "a"));
    const uint8_t bytes[] = {0xFF, 0x01, 0x02};
    ASSERT_TRUE(transfer.sendFileData(bytes, 3));
    // 255 + 1 + 2 = 258. Taken as signed bytes, 0xFF would count as -1 and the sum would be 2.
    EXPECT_EQ(u32At(device->packets.back(), 32), 258u);
}

// The limit is 130 characters, which with the NUL fill the 131 bytes of the path field.
TEST(BulkFileTransfer, PathAtItsLimitKeepsItsNulAndALongerOneIsRefused) {
    auto device = std::make_shared<CapturingVendorDevice>();
    VendorUsbBulkFileTransfer transfer(device);
    const uint8_t md5[16] = {};
    const std::string limit(130, 'p');
    ASSERT_TRUE(transfer.sendFileInfo(2, 10, md5, limit));
    const Bytes& info = device->packets.back();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.data() + 80), 130), limit);
    // Offset 210 is the last byte of the 211-byte packet, so the longest path still ends inside
    // it.
    EXPECT_EQ(info[80 + 130], 0);
    EXPECT_EQ(info.size(), 211u);

    device->packets.clear();
    EXPECT_FALSE(transfer.sendFileInfo(2, 10, md5, limit + "p"));
    const uint8_t byte = 1;
    // The refused info also ends the transfer accepted before it, so data and end are refused
    // until a new info succeeds. Otherwise they would go out under the earlier file's header
    // values.
    EXPECT_FALSE(transfer.sendFileData(&byte, 1));
    EXPECT_FALSE(transfer.sendFileEnd());
    EXPECT_TRUE(device->packets.empty());
}

TEST(BulkFileTransfer, SendsReturnTheBulkResultAndRefuseOversizedPackets) {
    auto device = std::make_shared<CapturingVendorDevice>();
    VendorUsbBulkFileTransfer transfer(device);
    const uint8_t md5[16] = {};
    const Bytes big(989, 1);
    ASSERT_TRUE(transfer.sendFileInfo(0, 2000, md5, ""));
    EXPECT_FALSE(transfer.sendFileData(big.data(), 989));
    EXPECT_FALSE(transfer.sendFileData(big.data(), -1));
    // One packet, the info: the piece of 989 bytes and the negative length were turned down before
    // anything reached the device.
    EXPECT_EQ(device->packets.size(), 1u);
    device->result = false;
    EXPECT_FALSE(transfer.sendFileData(big.data(), 988));
    EXPECT_FALSE(transfer.sendFileEnd());
    // The capturing device records a packet even when it reports failure. The count of 3 shows
    // that the end was still sent after the failed data piece.
    EXPECT_EQ(device->packets.size(), 3u);
}

struct ReceivedCase {
    uint16_t kind;
    uint32_t size;
};

void PrintTo(const ReceivedCase& c, std::ostream* os) { *os << "kind " << c.kind << ", " << c.size << " bytes"; }

class BulkToTheCamera : public testing::TestWithParam<ReceivedCase> {};

// Runs the facade with both halves connected, the protocol and the bulk transfer, against an
// emulated camera that puts the file together again. Bytes and digest are compared on the
// receiving side.
TEST_P(BulkToTheCamera, CameraReceivesTheSameBytesWithAMatchingDigest) {
    kxtest::EmulatedCamera camera(kxtest::Via::ControlTransfer);
    DeviceCommand command;
    command.setProtocol(camera.protocol);
    command.setBulkFileTransfer(std::make_shared<VendorUsbBulkFileTransfer>(camera.vendorDevice));
    const Bytes file = kxemu::patternBytes(GetParam().size, GetParam().size);
    const Md5::Digest digest = digestOf(file);

    ASSERT_TRUE(command.sendFileInfo(GetParam().kind, static_cast<uint32_t>(file.size()), digest.data(), "/tmp/x"));
    for (size_t at = 0; at < file.size(); at += 988) {
        const size_t n = std::min<size_t>(988, file.size() - at);
        ASSERT_TRUE(command.sendFileData(file.data() + at, static_cast<int32_t>(n)));
    }
    ASSERT_TRUE(command.sendFileEnd());

    EXPECT_EQ(camera.bulkReceiver->lastError(), "");
    const auto files = camera.bulkReceiver->files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].kind, GetParam().kind);
    EXPECT_EQ(files[0].path, "/tmp/x");
    EXPECT_EQ(files[0].bytes, file);
    EXPECT_EQ(files[0].md5, digest);

    // The camera's status record tells the outcome.
    uint8_t record[272] = {};
    uint32_t size = sizeof record;
    // Kind 0 is reported in the upgrade status record and the other kind used here in the file
    // transfer record, each with its own value for done.
    const uint32_t statusId = GetParam().kind == 0 ? kxemu::kUpgradeStatusId : kxemu::kFileTransferStatusId;
    ASSERT_TRUE(command.getStructuredData(statusId, record, &size));
    EXPECT_EQ(record[0], GetParam().kind == 0 ? kxemu::kStatusUpgradeDone : kxemu::kStatusFileDone);
    EXPECT_EQ(record[2], 100);
}

// 70001 bytes make 70 full pieces, 69160 bytes, and a last one of 841. That is 71 data packets, or
// 73 with info and end.
INSTANTIATE_TEST_SUITE_P(Files, BulkToTheCamera,
                         testing::Values(ReceivedCase{2, 0}, ReceivedCase{2, 988}, ReceivedCase{2, 989},
                                         ReceivedCase{0, 1000}, ReceivedCase{0, 70001}),
                         [](const testing::TestParamInfo<ReceivedCase>& info) {
                             return "Kind" + std::to_string(info.param.kind) + "_Bytes" +
                                    std::to_string(info.param.size);
                         });

TEST(BulkFileTransfer, FailedBulkSendOfTheCameraIsAFailedSend) {
    kxtest::EmulatedCamera camera(kxtest::Via::ControlTransfer);
    VendorUsbBulkFileTransfer transfer(camera.vendorDevice);
    // Packet indexes start at 0 with the info, so 1 is the first data packet. This is why the info
    // below still succeeds.
    camera.bulkReceiver->refusePacket(1);
    const Bytes file = kxemu::patternBytes(2000, 1);
    const Md5::Digest digest = digestOf(file);
    EXPECT_TRUE(transfer.sendFileInfo(2, 2000, digest.data(), "f"));
    EXPECT_FALSE(transfer.sendFileData(file.data(), 988));
    // A broken transfer leaves no partial file among those received.
    EXPECT_TRUE(camera.bulkReceiver->files().empty());
}

// No bulk transfer has been set on this facade, and each of the three operations must say so by
// raising instead of returning false, which would look like a failed send.
TEST(BulkFileTransfer, FacadeWithoutTheBulkHalfRefusesFileOperations) {
    DeviceCommand command;
    const uint8_t md5[16] = {};
    const auto refused = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        // Returned when the call comes back normally, so the comparison fails with a readable
        // text.
        return std::string("nothing raised");
    };
    EXPECT_EQ(refused([&] { command.sendFileInfo(2, 1, md5, "a"); }), "bulkfileTransfer not set");
    EXPECT_EQ(refused([&] { command.sendFileData(md5, 1); }), "bulkfileTransfer not set");
    EXPECT_EQ(refused([&] { command.sendFileEnd(); }), "bulkfileTransfer not set");
}

}  // namespace
}  // namespace libkxsensor
