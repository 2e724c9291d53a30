// What each chunked transfer reports, and what it leaves on the device, over both transports,
// run on the caller's thread and in the background.

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "EmulatedCamera.hpp"
#include "TransferRecorder.hpp"
#include "kxemu/CommandState.hpp"

namespace libkxsensor {
namespace {

using kxemu::ProtocolFault;
using kxtest::read;
using kxtest::Report;
using kxtest::Via;
using kxtest::wrote;

// Runs raw-data and flash transfers against an emulated camera and compares the complete list of
// progress reports with a table. Each row of kCases names a transfer, the faults to script and the
// reports expected per transport, and the Transfers fixture brings a camera and a recorder to it.
// The test scripts the faults first, lets start() make the call with the recorder's callbacks,
// waits for a background run to end and then compares the reports. Rows that succeed also have
// their bytes compared with the device. Sync and async runs share the expected reports and differ
// only in how the call itself answers.
constexpr Via XU = Via::ExtensionUnit;
constexpr Via CT = Via::ControlTransfer;
constexpr uint32_t kFreeFlash = 0x80000;  // erased flash outside the blocks the chip uses
constexpr uint32_t kWrittenId = KX_RAW_DATA_CAMERA_CFG_PARAMETER_960_1280;
constexpr uint16_t kRefused = 0x8009;
// 32777 is kRefused (0x8009) in decimal and "refused" is the text refuse() scripts, so these must
// change together.
const std::string kRefusedText = "Request failed, device response with error, errorCode: 32777, msg: refused";

enum class Kind { SetRawData, GetRawData, WriteFlash, ReadFlash };

struct TransferCase {
    // Becomes part of the gtest name, so it must be unique in kCases and hold only letters, digits
    // and underscores.
    const char* name;
    Kind kind;
    uint32_t where;  // raw-data id or flash offset
    // A raw-data read takes no size argument, so for GetRawData this value reaches neither the
    // call nor a check; the full size in the reports covers the length there.
    uint32_t size;   // bytes written or read
    std::vector<ProtocolFault> faults;
    // Keyed by transport because chunk sizes differ. Both keys are needed in every row, even for
    // an empty list, since the test looks them up with at(), which throws on a missing key.
    std::map<Via, std::vector<Report>> reports;
    // Also consulted in async runs, where it decides whether the bytes are compared afterwards.
    bool syncResult;
    // Can be empty although syncResult is false: a read-back that differs returns false without
    // raising.
    std::string syncError;  // io_exception text of the synchronous call, if it raises
};

// Found by gtest through argument-dependent lookup, so it must stay in the namespace of
// TransferCase; without it a failing row is printed as raw bytes.
void PrintTo(const TransferCase& c, std::ostream* os) { *os << c.name; }

// The skip count is the number of requests with this opcode that are answered normally first. With
// refuse(14, 1) the first flash chunk passes and the second is refused, so a 2500-byte write over
// XU reports 40 percent and then fails at 80.
ProtocolFault refuse(uint16_t opcode, unsigned skip = 0) {
    return ProtocolFault{.opcode = opcode, .skip = skip, .errorCode = kRefused, .errorText = "refused"};
}

// Gives the same bytes for a size on each call, so the data sent and the data expected match. The
// static map keeps them until the program ends and never moves its nodes, so a pointer handed to a
// background transfer remains valid after start() returns.
const std::vector<uint8_t>& written(uint32_t size) {
    static std::map<uint32_t, std::vector<uint8_t>> data;
    auto [it, added] = data.try_emplace(size);
    // An existing entry is left untouched, which keeps references returned earlier unchanged.
    if (added) {
        it->second = kxemu::patternBytes(size, 55);
    }
    return it->second;
}

class Transfers : public testing::TestWithParam<std::tuple<TransferCase, Via, bool>> {
protected:
    const TransferCase& c = std::get<0>(GetParam());
    // Declared before camera, because members are initialized in declaration order and camera is
    // built from it.
    const Via via = std::get<1>(GetParam());
    const bool async = std::get<2>(GetParam());
    kxtest::EmulatedCamera camera{via};
    kxtest::TransferRecorder recorder;

    // Makes the one call the row describes and returns its result; an exception passes through to
    // outcomeOf() in the test. For a size of 0 the data pointer may be null, so the protocol gets
    // an empty write without a usable address.
    bool start() {
        VendorUsbHostProtocol& p = *camera.protocol;
        const auto id = static_cast<KXGlobalUnifiedProperty>(c.where);
        switch (c.kind) {
        case Kind::SetRawData: return p.setRawData(id, written(c.size).data(), c.size, recorder.writes(), async);
        case Kind::GetRawData: return p.getRawData(id, recorder.reads(), async);
        case Kind::WriteFlash: return p.writeFlash(c.where, written(c.size).data(), c.size, recorder.writes(), async);
        case Kind::ReadFlash: return p.readFlash(c.where, c.size, recorder.reads(), async);
        }
        // Reached only for a value outside the enum. The switch has no default label, so a
        // compiler can warn when a new Kind is not handled.
        return false;
    }
};

TEST_P(Transfers, ReportEveryStepAndEndAsTheDeviceAnswered) {
    for (const ProtocolFault& fault : c.faults) {
        camera.engine->script(fault);
    }
    const kxtest::CallOutcome outcome = kxtest::outcomeOf([&] { return start(); });
    // An async call returns true without an error even in rows that fail later, because the
    // failure then shows only in the reports.
    if (async) {
        EXPECT_TRUE(outcome.result);
        EXPECT_EQ(outcome.error, "");
        // Must come before the reports are read, or a transfer still running would give a
        // shortened list.
        ASSERT_TRUE(kxtest::waitUntilIdle(*camera.protocol));
    } else {
        EXPECT_EQ(outcome.result, c.syncResult);
        EXPECT_EQ(outcome.error, c.syncError);
    }
    EXPECT_EQ(recorder.reports(), c.reports.at(via));

    // Both parts count: the differing read-back has no error text but still fails. Nothing is
    // checked about the device's contents after a failure.
    const bool succeeded = c.syncResult && c.syncError.empty();
    if (!succeeded) {
        return;
    }
    switch (c.kind) {
    case Kind::SetRawData: EXPECT_EQ(camera.engine->rawData(c.where), written(c.size)); break;
    case Kind::WriteFlash:
        EXPECT_EQ(camera.engine->flash(c.where, c.size), written(c.size));
        // Erased flash reads 0xFF, so this shows that the write stopped at its last byte, 1001
        // being an odd size. For the empty write it looks at the first byte of the target itself.
        EXPECT_EQ(camera.engine->flash(c.where + c.size, 1), std::vector<uint8_t>{0xFF}) << "beyond the write";
        break;
    // The recorder places chunks by offset, so equality also proves that the offsets join up
    // without a gap.
    case Kind::GetRawData: EXPECT_EQ(recorder.bytes(), camera.engine->rawData(c.where)); break;
    case Kind::ReadFlash: EXPECT_EQ(recorder.bytes(), camera.engine->flash(c.where, c.size)); break;
    }
}

// Control transfers carry 496 bytes per chunk and the extension unit 1008, and percentages are cut
// to whole numbers: 496 of 2500 is 19.84, reported as 19, and 1008 is 40.32, reported as 40. Flash
// writes report (0, 0) after the erase, state 1 while reading back, with 100 twice, and end with
// state 2. A negative state ends a failed transfer. A refused write chunk carries the percentage
// it would have reached, a refused read chunk the offset where it stopped and size 0.
const TransferCase kCases[] = {
    {"FlashWrite2500",
     Kind::WriteFlash,
     kFreeFlash,
     2500,
     {},
     {{CT,
       {wrote(0, 0), wrote(0, 19), wrote(0, 39), wrote(0, 59), wrote(0, 79), wrote(0, 99), wrote(0, 100), wrote(1, 19),
        wrote(1, 39), wrote(1, 59), wrote(1, 79), wrote(1, 99), wrote(1, 100), wrote(1, 100), wrote(2, 100)}},
      {XU,
       {wrote(0, 0), wrote(0, 40), wrote(0, 80), wrote(0, 100), wrote(1, 40), wrote(1, 80), wrote(1, 100),
        wrote(1, 100), wrote(2, 100)}}},
     true,
     ""},
    {"FlashWriteOddSize",
     Kind::WriteFlash,
     kFreeFlash,
     1001,
     {},
     {{CT,
       {wrote(0, 0), wrote(0, 49), wrote(0, 99), wrote(0, 100), wrote(1, 49), wrote(1, 99), wrote(1, 100),
        wrote(1, 100), wrote(2, 100)}},
      {XU, {wrote(0, 0), wrote(0, 100), wrote(1, 100), wrote(1, 100), wrote(2, 100)}}},
     true,
     ""},
    {"FlashWriteEmpty",
     Kind::WriteFlash,
     kFreeFlash,
     0,
     {},
     {{CT, {wrote(0, 0), wrote(2, 100)}}, {XU, {wrote(0, 0), wrote(2, 100)}}},
     true,
     ""},
    {"FlashEraseFails",
     Kind::WriteFlash,
     kFreeFlash,
     2500,
     {refuse(13)},
     {{CT, {wrote(-2, 0)}}, {XU, {wrote(-2, 0)}}},
     false,
     kRefusedText},
    {"FlashSecondChunkFails",
     Kind::WriteFlash,
     kFreeFlash,
     2500,
     {refuse(14, 1)},
     {{CT, {wrote(0, 0), wrote(0, 19), wrote(-3, 39)}}, {XU, {wrote(0, 0), wrote(0, 40), wrote(-3, 80)}}},
     false,
     kRefusedText},
    {"FlashReadBackDiffers",
     Kind::WriteFlash,
     kFreeFlash,
     2500,
     {ProtocolFault{.opcode = 25, .skip = 1, .flipDataBit = 3}},
     {{CT,
       {wrote(0, 0), wrote(0, 19), wrote(0, 39), wrote(0, 59), wrote(0, 79), wrote(0, 99), wrote(0, 100), wrote(1, 19),
        wrote(1, 39), wrote(1, 59), wrote(1, 79), wrote(1, 99), wrote(1, 100), wrote(1, 100), wrote(-4, 0)}},
      {XU,
       {wrote(0, 0), wrote(0, 40), wrote(0, 80), wrote(0, 100), wrote(1, 40), wrote(1, 80), wrote(1, 100),
        wrote(1, 100), wrote(-4, 0)}}},
     false,
     ""},
    {"FlashReadBackFails",
     Kind::WriteFlash,
     kFreeFlash,
     1001,
     {refuse(25)},
     {{CT, {wrote(0, 0), wrote(0, 49), wrote(0, 99), wrote(0, 100), wrote(1, 0), wrote(-4, 0)}},
      {XU, {wrote(0, 0), wrote(0, 100), wrote(1, 0), wrote(-4, 0)}}},
     false,
     kRefusedText},
    {"FlashReadOddSize",
     Kind::ReadFlash,
     kxemu::kConfigBlockAddress,
     1001,
     {},
     {{CT, {read(0, 496, 0, 1001), read(0, 496, 496, 1001), read(0, 9, 992, 1001), read(2, 0, 1001, 1001)}},
      {XU, {read(0, 1001, 0, 1001), read(2, 0, 1001, 1001)}}},
     true,
     ""},
    {"FlashReadEmpty", Kind::ReadFlash, kxemu::kConfigBlockAddress, 0, {}, {{CT, {}}, {XU, {}}}, true, ""},
    {"FlashReadSecondChunkFails",
     Kind::ReadFlash,
     kxemu::kConfigBlockAddress,
     2500,
     {refuse(25, 1)},
     {{CT, {read(0, 496, 0, 2500), read(-3, 0, 496, 2500)}}, {XU, {read(0, 1008, 0, 2500), read(-3, 0, 1008, 2500)}}},
     false,
     kRefusedText},
    {"RawRead2016",
     Kind::GetRawData,
     kxemu::kReferenceImageId,
     2016,
     {},
     {{CT,
       {read(0, 496, 0, 2016), read(0, 496, 496, 2016), read(0, 496, 992, 2016), read(0, 496, 1488, 2016),
        read(0, 32, 1984, 2016), read(2, 0, 2016, 2016)}},
      {XU, {read(0, 1008, 0, 2016), read(0, 1008, 1008, 2016), read(2, 0, 2016, 2016)}}},
     true,
     ""},
    {"RawReadOddSize",
     Kind::GetRawData,
     kxemu::kDepthConfigId,
     1001,
     {},
     {{CT, {read(0, 496, 0, 1001), read(0, 496, 496, 1001), read(0, 9, 992, 1001), read(2, 0, 1001, 1001)}},
      {XU, {read(0, 1001, 0, 1001), read(2, 0, 1001, 1001)}}},
     true,
     ""},
    {"RawReadNothingToRead",
     Kind::GetRawData,
     kxemu::kEmptyRawDataId,
     0,
     {},
     {{CT, {read(-5, 0, 0, 0)}}, {XU, {read(-5, 0, 0, 0)}}},
     false,
     "Request failed, statusCode: 4, msg: "},
    {"RawReadInitFails",
     Kind::GetRawData,
     kxemu::kReferenceImageId,
     0,
     {refuse(17)},
     {{CT, {read(-3, 0, 0, 0)}}, {XU, {read(-3, 0, 0, 0)}}},
     false,
     kRefusedText},
    {"RawReadSecondChunkFails",
     Kind::GetRawData,
     kxemu::kReferenceImageId,
     2016,
     {refuse(18, 1)},
     {{CT, {read(0, 496, 0, 2016), read(-3, 0, 496, 2016)}}, {XU, {read(0, 1008, 0, 2016), read(-3, 0, 1008, 2016)}}},
     false,
     kRefusedText},
    {"RawReadShortChunk",
     Kind::GetRawData,
     kxemu::kReferenceImageId,
     2016,
     {ProtocolFault{.opcode = 18, .data = std::vector<uint8_t>(10, 0)}},
     {{CT, {read(-3, 0, 0, 2016)}}, {XU, {read(-3, 0, 0, 2016)}}},
     false,
     "Request failed, statusCode: 12, msg: data size error!"},
    {"RawReadFinishFails",
     Kind::GetRawData,
     kxemu::kReferenceImageId,
     2016,
     {refuse(19)},
     {{CT,
       {read(0, 496, 0, 2016), read(0, 496, 496, 2016), read(0, 496, 992, 2016), read(0, 496, 1488, 2016),
        read(0, 32, 1984, 2016), read(-5, 0, 2016, 2016)}},
      {XU, {read(0, 1008, 0, 2016), read(0, 1008, 1008, 2016), read(-5, 0, 2016, 2016)}}},
     false,
     kRefusedText},
    {"RawWrite2500",
     Kind::SetRawData,
     kWrittenId,
     2500,
     {},
     {{CT, {wrote(0, 19), wrote(0, 39), wrote(0, 59), wrote(0, 79), wrote(0, 99), wrote(0, 100), wrote(2, 100)}},
      {XU, {wrote(0, 40), wrote(0, 80), wrote(0, 100), wrote(2, 100)}}},
     true,
     ""},
    {"RawWriteOddSize",
     Kind::SetRawData,
     kWrittenId,
     1001,
     {},
     {{CT, {wrote(0, 49), wrote(0, 99), wrote(0, 100), wrote(2, 100)}}, {XU, {wrote(0, 100), wrote(2, 100)}}},
     true,
     ""},
    {"RawWriteEmpty", Kind::SetRawData, kWrittenId, 0, {}, {{CT, {wrote(2, 100)}}, {XU, {wrote(2, 100)}}}, true, ""},
    {"RawWriteInitFails",
     Kind::SetRawData,
     kWrittenId,
     2500,
     {refuse(20)},
     {{CT, {wrote(-3, 0)}}, {XU, {wrote(-3, 0)}}},
     false,
     kRefusedText},
    {"RawWriteSecondChunkFails",
     Kind::SetRawData,
     kWrittenId,
     2500,
     {refuse(21, 1)},
     {{CT, {wrote(0, 19), wrote(-3, 39)}}, {XU, {wrote(0, 40), wrote(-3, 80)}}},
     false,
     kRefusedText},
    {"RawWriteFinishFails",
     Kind::SetRawData,
     kWrittenId,
     2500,
     {refuse(22)},
     {{CT, {wrote(0, 19), wrote(0, 39), wrote(0, 59), wrote(0, 79), wrote(0, 99), wrote(0, 100), wrote(-3, 0)}},
      {XU, {wrote(0, 40), wrote(0, 80), wrote(0, 100), wrote(-3, 0)}}},
     false,
     kRefusedText},
};

// Combine runs each row four times: over both transports, sync and async.
INSTANTIATE_TEST_SUITE_P(EveryTransfer, Transfers,
                         testing::Combine(testing::ValuesIn(kCases), testing::Values(XU, CT), testing::Bool()),
                         [](const testing::TestParamInfo<Transfers::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    kxtest::viaName(std::get<1>(info.param)) +
                                    (std::get<2>(info.param) ? "_Async" : "_Sync");
                         });

}  // namespace
}  // namespace libkxsensor
