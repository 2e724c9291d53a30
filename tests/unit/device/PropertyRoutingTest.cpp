// Property and data requests: the table check, the routing by id range to the camera (seen in
// the emulated camera's request log) and the software settings.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestDevice.hpp"
#include "common/Constants.hpp"
#include "common/Types.hpp"
#include "core/command/WireFormat.hpp"
#include "core/sensor/UvcDepthSensor.hpp"
#include "core/sensor/UvcIrSensor.hpp"
#include "core/stream/DepthStream.hpp"
#include "kxemu/ProtocolFault.hpp"
#include "kxtest/FakeUvcDevice.hpp"
#include "kxtest/LogCapture.hpp"

namespace libkxsensor {
namespace {

using kxtest::EmulatedCamera;
using kxtest::errorOf;
using kxtest::FakeUvcDevice;
using kxtest::TestDevice;
using kxtest::Via;
using wire::Opcode;

// Drives property and data requests through a TestDevice and checks where they end up. The
// parameterised cases make one call each against an emulated camera, then compare the thrown text
// and the opcodes in the camera's log with the case. The table tests check listing, duplicates and
// permissions, and show that register access works with an empty table. The software settings run
// without a command channel, so their effects are looked up in the device's own block, in the
// depth stream and in the IR sensor.
enum class Op { SetProperty, GetProperty, GetRange, SetStructured, GetStructured, SetRaw, GetRaw };

const char* nameOf(Op op) {
    switch (op) {
    case Op::SetProperty: return "SetProperty";
    case Op::GetProperty: return "GetProperty";
    case Op::GetRange: return "GetRange";
    case Op::SetStructured: return "SetStructured";
    case Op::GetStructured: return "GetStructured";
    case Op::SetRaw: return "SetRaw";
    case Op::GetRaw: return "GetRaw";
    }
    return "";
}

// A case expects either requests or a refusal: where `error` is filled in, `wire` is empty,
// because a refusal has to come before anything is sent.
struct RoutingCase {
    Op op;
    uint32_t id;
    std::vector<Opcode> wire;  // the requests that reach the camera, in order
    std::string error;         // the refusal; empty when the call succeeds
};

// GoogleTest finds this overload through the argument's namespace and prints a failing case as,
// say, SetProperty(4) instead of a dump of its bytes.
void PrintTo(const RoutingCase& c, std::ostream* out) { *out << nameOf(c.op) << "(" << c.id << ")"; }

// The camera's log is compared as plain 16-bit numbers, so the expected enum values are converted
// the same way, in the same order.
std::vector<uint16_t> codes(const std::vector<Opcode>& opcodes) {
    std::vector<uint16_t> numbers;
    for (Opcode opcode : opcodes) {
        numbers.push_back(static_cast<uint16_t>(opcode));
    }
    return numbers;
}

std::string unsupported(uint32_t id) { return "property unsupported! id=" + std::to_string(id); }

// `needed` is the permission bit that the call lacked, 1 for reading and 2 for writing. The text
// is compared whole, so it has to match the device's message letter by letter.
std::string noPermission(uint32_t id, uint32_t needed) {
    return "You have no permission to access this property! id=" + std::to_string(id) +
           ", check permision=" + std::to_string(needed);
}

std::string cannotCall(const char* operation, uint32_t id) {
    return std::string("Can't call ") + operation + " for this property: " + std::to_string(id);
}

class PropertyRouting : public ::testing::TestWithParam<RoutingCase> {
protected:
    PropertyRouting() {
        // The camera needs values for the ids that the successful cases touch. Id 4 serves the
        // set, get and range cases, 5000 the set in the upper range, and 4005 the raw write.
        camera_.engine->setProperty(5000, kxemu::PropertyValue{.current = 1, .min = 0, .max = 1});
        camera_.engine->setProperty(4, kxemu::PropertyValue{.current = 2, .min = 0, .max = 9});
        camera_.engine->setRawData(4005, std::vector<uint8_t>(64, 5));
    }

    // Makes the single request that the case describes and lets exceptions through to the test
    // body. Results are dropped, since the test judges the call by its error and by the camera's
    // log.
    void call(TestDevice& device, const RoutingCase& c) {
        uint32_t value = 0;
        KXIntPropertyRange range{};
        uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        // The structured and raw writes both send these 8 bytes, and the structured read offers
        // the same 8 bytes as room for the answer. The raw write therefore fits in one chunk, as
        // its case expects.
        uint32_t size = sizeof block;
        const auto ignore = [](KXDataTranState, uint8_t) {};
        const auto chunks = [](KXDataTranState, KXDataChunk*) {};
        switch (c.op) {
        case Op::SetProperty: device.setDeviceProperty(c.id, 1); break;
        case Op::GetProperty: device.getDeviceProperty(c.id, &value); break;
        case Op::GetRange: device.getDevicePropertyRange(c.id, &range); break;
        case Op::SetStructured: device.setStructuredData(c.id, block, size); break;
        case Op::GetStructured: device.getStructuredData(c.id, block, &size); break;
        // The test reads the log right after this returns and expects the finish request in it, so
        // the transfer has to run inside the call. The last argument, false, selects that here and
        // for the raw read.
        case Op::SetRaw: device.setRawData(c.id, block, size, ignore, false); break;
        case Op::GetRaw: device.getRawData(c.id, chunks, false); break;
        }
    }

    EmulatedCamera camera_{Via::ControlTransfer};
};

TEST_P(PropertyRouting, ReachesTheCameraOrIsRefusedBeforeAnythingIsSent) {
    const RoutingCase& c = GetParam();
    // The table holds ids from several ranges with differing permissions, so that a case can fail
    // on exactly one check. Id 2001, for example, is readable and writable, which leaves its range
    // as the one reason to refuse a set.
    TestDevice device(kxtest::commandOver(camera_), {{4, "rw"},
                                                     {3, "w"},
                                                     {14, "r"},
                                                     {1000, "r"},
                                                     {1002, "rw"},
                                                     {2001, "rw"},
                                                     {4005, "w"},
                                                     {4001, "rw"},
                                                     {5000, "rw"},
                                                     {5500, "rw"}});
    try {
        call(device, c);
        // Reached when nothing was thrown, so a case that expects a refusal fails here. The other
        // way round, an unexpected exception fails below, because its text is compared with an
        // empty string.
        EXPECT_EQ(c.error, "");
    } catch (const libkxsensor_exception& error) {
        EXPECT_EQ(error.what(), c.error);
        EXPECT_EQ(error.get_exception_type(), KX_EXCEPTION_TYPE_UNSUPPORTED_OPERATION);
    }
    // Checked after success and refusal alike. For a refused case the expected list is empty,
    // which proves that the request was stopped before the camera saw it.
    EXPECT_EQ(kxtest::opcodesOf(*camera_.engine), codes(c.wire));
}

// The cases fix the order of the checks: table, then permission, then range. Setting 2002 reports
// an unsupported property because the table lacks it, while setting its listed neighbour 2001 gets
// as far as the range check. A range request for 4 shows up as one GetProperty, the same request a
// plain get makes.
INSTANTIATE_TEST_SUITE_P(
    IdRanges, PropertyRouting,
    ::testing::Values(
        RoutingCase{Op::SetProperty, 4, {Opcode::SetProperty}, ""},
        RoutingCase{Op::GetProperty, 4, {Opcode::GetProperty}, ""},
        RoutingCase{Op::GetRange, 4, {Opcode::GetProperty}, ""},
        RoutingCase{Op::SetProperty, 5000, {Opcode::SetProperty}, ""},
        RoutingCase{Op::GetStructured, 1002, {Opcode::GetStructuredData}, ""},
        RoutingCase{Op::SetStructured, 1002, {Opcode::SetStructuredData}, ""},
        RoutingCase{
            Op::GetRaw,
            4001,
            {Opcode::RawDataReadInit, Opcode::RawDataReadChunk, Opcode::RawDataReadChunk, Opcode::RawDataReadChunk,
             Opcode::RawDataReadChunk, Opcode::RawDataReadChunk, Opcode::RawDataReadFinish},
            ""},
        RoutingCase{
            Op::SetRaw, 4005, {Opcode::RawDataWriteInit, Opcode::RawDataWriteChunk, Opcode::RawDataWriteFinish}, ""},
        // Not in the table, whatever the range.
        RoutingCase{Op::SetProperty, 2002, {}, unsupported(2002)},
        RoutingCase{Op::GetStructured, 1001, {}, unsupported(1001)},
        RoutingCase{Op::GetRaw, 4000, {}, unsupported(4000)}, RoutingCase{Op::GetProperty, 9999, {}, unsupported(9999)},
        // A get needs the read bit, a set the write bit.
        RoutingCase{Op::GetProperty, 3, {}, noPermission(3, 1)}, RoutingCase{Op::GetRange, 3, {}, noPermission(3, 1)},
        RoutingCase{Op::SetProperty, 14, {}, noPermission(14, 2)},
        RoutingCase{Op::SetStructured, 1000, {}, noPermission(1000, 2)},
        RoutingCase{Op::GetRaw, 4005, {}, noPermission(4005, 1)},
        // In the table, but outside the operation's ranges.
        RoutingCase{Op::SetProperty, 2001, {}, cannotCall("setDeviceProperty", 2001)},
        RoutingCase{Op::GetProperty, 1002, {}, cannotCall("getDeviceProperty", 1002)},
        RoutingCase{Op::GetRange, 4001, {}, cannotCall("getDevicePropertyRange", 4001)},
        RoutingCase{Op::SetStructured, 4, {}, cannotCall("setStructuredData", 4)},
        RoutingCase{Op::GetStructured, 5500, {}, cannotCall("getStructuredData", 5500)},
        RoutingCase{Op::SetRaw, 1002, {}, cannotCall("setRawData", 1002)},
        RoutingCase{Op::GetRaw, 5000, {}, cannotCall("getRawData", 5000)}));

// Five entries give four ids, sorted as 3, 7, 12, 1000, so index 3 is the last valid one. The
// second entry for 3 is ignored: its first "r" stands and a set is refused. Id 12 has neither
// permission bit but still counts as listed, so reading it reports a missing permission, not an
// unsupported property.
TEST(PropertyTable, ListsItsIdsInOrderAndKeepsTheFirstPermissionOfAnId) {
    TestDevice device(nullptr, {{7, "rw"}, {3, "r"}, {1000, "rw"}, {3, "w"}, {12, "x"}});
    EXPECT_EQ(device.getSupportedPropertyCount(), 4u);
    EXPECT_EQ(device.getSupportedProperty(0), 3u);
    EXPECT_EQ(device.getSupportedProperty(3), 1000u);
    EXPECT_EQ(errorOf([&] { device.getSupportedProperty(4); }), "index out of range!");
    uint32_t value = 0;
    EXPECT_EQ(errorOf([&] { device.setDeviceProperty(3, 1); }), noPermission(3, 2));
    EXPECT_EQ(errorOf([&] { device.getDeviceProperty(12, &value); }), noPermission(12, 1));

    kxtest::LogCapture log;
    EXPECT_TRUE(device.isPropertySupported(7));
    // Asking about an absent id is no error: the answer is false, and the log gets one
    // informational line.
    EXPECT_FALSE(device.isPropertySupported(8));
    EXPECT_EQ(log.find("property unsupported! id=8", google::GLOG_INFO).size(), 1u);
}

TEST(PropertyTable, FlashRegistersAndTimeAreNotGovernedByTheTable) {
    EmulatedCamera camera(Via::ControlTransfer);
    TestDevice device(kxtest::commandOver(camera), {});
    EXPECT_TRUE(device.writeAHB(0x40, 0xFF, 0x12));
    uint32_t value = 0;
    // The mask picks the bits that are returned: 0x12 was written, and 0x12 & 0x0F leaves 0x02.
    EXPECT_TRUE(device.readAHB(0x40, 0x0F, &value));
    EXPECT_EQ(value, 0x2u);
    EXPECT_TRUE(device.writeI2C(2, 0x10, 0xFF, 0x34));
    EXPECT_TRUE(device.readI2C(2, 0x10, 0xFF, &value));
    EXPECT_EQ(value, 0x34u);

    // A warning from the camera is a refused register access; a refused read leaves 0.
    const kxemu::ProtocolFault warning{.errorCode = 5, .errorText = "busy"};
    // `valueAfter` tells the two kinds of call apart. A refused read overwrites the result with 0,
    // while a write never touches `value`, so the 99 put there before the call remains.
    const struct {
        std::function<bool()> call;
        std::string error;
        uint32_t valueAfter;
    } refused[] = {
        {[&] { return device.readAHB(0x40, 0xFF, &value); }, "read AHB failed!", 0},
        {[&] { return device.writeAHB(0x40, 0xFF, 1); }, "write AHB failed!", 99},
        {[&] { return device.readI2C(2, 0x10, 0xFF, &value); }, "read I2C failed!", 0},
        {[&] { return device.writeI2C(2, 0x10, 0xFF, 1); }, "write I2C failed!", 99},
    };
    for (const auto& r : refused) {
        // The fault is scripted anew for each call, and `value` is reset with it, so that a 0
        // afterwards must come from the refused read and not from an earlier round.
        camera.engine->script(warning);
        value = 99;
        EXPECT_EQ(errorOf(r.call), r.error);
        EXPECT_EQ(value, r.valueAfter);
    }
}

// Software settings: the device's block changes, and the depth sensor's stream gets a copy.
class SoftwareProperties : public ::testing::Test {
protected:
    // The stream has to exist before a test changes a setting, since streamParam() reads the
    // settings back from it. The sensor is initialised before its profile list is used.
    SoftwareProperties() {
        depth_->init();
        depth_->createStream(depth_->getStreamProfileList().at(0), stream_);
    }

    // The settings sit on the concrete depth stream, hence the cast from the interface. It relies
    // on the constructor having filled stream_.
    DepthProcessParam streamParam() const {
        return std::dynamic_pointer_cast<DepthStream>(stream_)->getDisparityParam();
    }

    // Members are initialised in the order of declaration: the fake camera comes before the sensor
    // built on it, and both sensors come before the device that receives them.
    std::shared_ptr<FakeUvcDevice> fakeDepth_ =
        std::make_shared<FakeUvcDevice>(std::vector{pal::StreamProfile{64, 16, 30, packFourcc("Y16")}});
    std::shared_ptr<UvcDepthSensor> depth_ = std::make_shared<UvcDepthSensor>(fakeDepth_, DepthProcessParam{});
    std::shared_ptr<IStream> stream_;
    std::shared_ptr<UvcIrSensor> ir_ = std::make_shared<UvcIrSensor>(std::make_shared<FakeUvcDevice>());
    // There is no command channel, so these settings must be handled without a camera. All eight
    // ids are readable and writable, which rules out the permission check as the cause of a
    // result.
    TestDevice device_{nullptr,
                       {{3000, "rw"},
                        {3001, "rw"},
                        {3002, "rw"},
                        {3003, "rw"},
                        {3004, "rw"},
                        {3005, "rw"},
                        {3006, "rw"},
                        {3007, "rw"}},
                       {depth_, ir_}};
};

TEST_F(SoftwareProperties, SetsStoreGetsAndRangesReportAndTheDepthStreamFollows) {
    // On/off settings are reduced to 0 or 1, so setting 7 reads back as 1, while numeric ones are
    // stored as given. `field` picks the member a setting belongs to, so one check can serve both
    // the device's block and the stream's copy.
    const struct {
        uint32_t id;
        uint32_t set;
        uint32_t get;
        KXIntPropertyRange range;  // cur, max, min, step, def
        std::function<uint32_t(const DepthProcessParam&)> field;
    } cases[] = {
        {3000, 7, 1, {1, 1, 0, 1, 0}, [](const auto& p) { return p.softFilterEnabled; }},
        // Stored beyond the maximum its range reports.
        {3001, 20000, 20000, {20000, 10000, 0, 1, 0}, [](const auto& p) { return uint32_t(p.maxDiff); }},
        {3002, 480, 480, {480, 10000, 0, 1, 0}, [](const auto& p) { return uint32_t(p.maxSpeckleSize); }},
        {3003, 5, 1, {1, 1, 0, 1, 0}, [](const auto& p) { return p.softFilterType; }},
        {3004, 1, 1, {1, 1, 0, 1, 1}, [](const auto& p) { return p.disparityToDepth; }},
        {3006, 9, 1, {1, 1, 0, 1, 1}, [](const auto& p) { return uint32_t(p.rleDecode); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        device_.setDeviceProperty(c.id, c.set);
        uint32_t value = 0;
        device_.getDeviceProperty(c.id, &value);
        EXPECT_EQ(value, c.get);
        KXIntPropertyRange range{};
        device_.getDevicePropertyRange(c.id, &range);
        EXPECT_EQ(std::vector<int32_t>({range.cur, range.max, range.min, range.step, range.def}),
                  std::vector<int32_t>({c.range.cur, c.range.max, c.range.min, c.range.step, c.range.def}));
        EXPECT_EQ(c.field(device_.getDepthProcessParam()), c.get);
        EXPECT_EQ(c.field(streamParam()), c.get);
    }
}

// Any non-zero value switches the mirror on: 3 is set, and 1 is read back, both as the value and
// as the current value of the range.
TEST_F(SoftwareProperties, TheIrMirrorActsOnTheIrSensorAndLeavesTheDepthSettings) {
    device_.setDeviceProperty(3005, 3);
    EXPECT_TRUE(ir_->isMirror());
    uint32_t value = 0;
    device_.getDeviceProperty(3005, &value);
    EXPECT_EQ(value, 1u);
    KXIntPropertyRange range{};
    device_.getDevicePropertyRange(3005, &range);
    EXPECT_EQ(range.cur, 1);
    EXPECT_EQ(range.max, 1);
    EXPECT_EQ(range.def, 0);
    device_.setDeviceProperty(3005, 0);
    EXPECT_FALSE(ir_->isMirror());
}

// Id 3007 passes the table check but nothing serves it. The set and the get each log one error,
// which makes two, and neither throws.
TEST_F(SoftwareProperties, UnservedIdsAndAMissingIrSensorAreLoggedAndChangeNothing) {
    kxtest::LogCapture log;
    device_.setDeviceProperty(3007, 1);
    uint32_t value = 77;
    device_.getDeviceProperty(3007, &value);
    EXPECT_EQ(value, 77u);
    EXPECT_EQ(log.find("unsupported property yet!: 3007", google::GLOG_ERROR).size(), 2u);

    // This device lists 3005 but was given the depth sensor alone. Set, get and range each log one
    // error, which makes three.
    TestDevice withoutIr(nullptr, {{3005, "rw"}}, {depth_});
    withoutIr.setDeviceProperty(3005, 1);
    withoutIr.getDeviceProperty(3005, &value);
    // The nines are markers: a range that is still 9 afterwards shows that the failed request
    // wrote nothing into it.
    KXIntPropertyRange range{.cur = 9, .max = 9, .min = 9, .step = 9, .def = 9};
    withoutIr.getDevicePropertyRange(3005, &range);
    EXPECT_EQ(value, 77u);
    EXPECT_EQ(range.cur, 9);
    EXPECT_EQ(log.find("not ir sensor found!: 3005", google::GLOG_ERROR).size(), 3u);
    // The set of 3007 to 1 must not spill over into another setting, so both copies are checked.
    EXPECT_EQ(device_.getDepthProcessParam().disparityToDepth, 0u);
    EXPECT_EQ(streamParam().disparityToDepth, 0u);
}

}  // namespace
}  // namespace libkxsensor
