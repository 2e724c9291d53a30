// The single requests of the command protocol: properties, structured data, registers, answers.
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "EmulatedCamera.hpp"
#include "kxtest/LogCapture.hpp"

namespace libkxsensor {
namespace {

using kxemu::ProtocolFault;
using kxtest::CallOutcome;
using kxtest::fieldsOf;
using kxtest::Via;

class Requests : public testing::TestWithParam<Via> {
protected:
    kxtest::EmulatedCamera camera{GetParam()};
    VendorUsbHostProtocol& protocol = *camera.protocol;

    std::vector<kxemu::ExchangeRecord> exchanges() const { return camera.engine->exchanges(); }
};

TEST_P(Requests, PropertyAnswerFillsTheRangeWithStepBeforeDefault) {
    int32_t value = 0;
    KXIntPropertyRange range{};
    ASSERT_TRUE(protocol.getPropertyValue(KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT, &value, &range));
    EXPECT_EQ(value, 5);
    EXPECT_EQ(range.cur, 5);
    EXPECT_EQ(range.max, 10);
    EXPECT_EQ(range.min, 0);
    EXPECT_EQ(range.step, 1);
    EXPECT_EQ(range.def, 3);
    ASSERT_EQ(exchanges().size(), 1u);
    EXPECT_EQ(fieldsOf(exchanges()[0].payload), (std::vector<uint32_t>{KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT}));
}

TEST_P(Requests, PropertyAnswerOfAnotherSizeWritesNeitherOutput) {
    camera.engine->script(ProtocolFault{.data = std::vector<uint8_t>(16, 1)});
    int32_t value = -7;
    KXIntPropertyRange range{-1, -1, -1, -1, -1};
    const CallOutcome outcome = kxtest::outcomeOf(
        [&] { return protocol.getPropertyValue(KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT, &value, &range); });
    EXPECT_EQ(outcome.error, "Request failed, statusCode: 12, msg: data size error!");
    EXPECT_EQ(value, -7);
    EXPECT_EQ(range.cur, -1);
    EXPECT_EQ(range.def, -1);
}

TEST_P(Requests, SetPropertyReachesTheDeviceAndItsRefusalsRaise) {
    ASSERT_TRUE(protocol.setPropertyValue(KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT, 9));
    EXPECT_EQ(camera.engine->property(KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT)->current, 9);
    EXPECT_EQ(fieldsOf(exchanges()[0].payload), (std::vector<uint32_t>{KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT, 9}));

    EXPECT_EQ(
        kxtest::outcomeOf([&] { return protocol.setPropertyValue(KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT, 11); }).error,
        "Request failed, device response with error, errorCode: 32771, msg: value out of range");
    EXPECT_EQ(camera.engine->property(KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT)->current, 9);
    EXPECT_EQ(kxtest::outcomeOf([&] { return protocol.setPropertyValue(9999, 1); }).error,
              "Request failed, device response with error, errorCode: 32770, msg: unsupported property");
}

struct AnswerCase {
    const char* name;
    ProtocolFault fault;
    CallOutcome expected;
    std::string logged;  // a line that must be logged, if any
};

class DeviceAnswers : public testing::TestWithParam<std::tuple<Via, AnswerCase>> {};

TEST_P(DeviceAnswers, EachClassEndsTheRequestItsOwnWay) {
    const auto& [via, c] = GetParam();
    kxtest::EmulatedCamera camera(via);
    camera.engine->script(c.fault);
    kxtest::LogCapture log;
    const CallOutcome outcome =
        kxtest::outcomeOf([&] { return camera.protocol->setPropertyValue(KX_DEVICE_PROPERTY_EMITTER_BOOL, 0); });
    EXPECT_EQ(outcome.result, c.expected.result);
    EXPECT_EQ(outcome.error, c.expected.error);
    if (!c.logged.empty()) {
        EXPECT_TRUE(log.contains(c.logged)) << c.logged;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Classes, DeviceAnswers,
    testing::Combine(
        testing::Values(Via::ExtensionUnit, Via::ControlTransfer),
        testing::Values(AnswerCase{"Warning",
                                   ProtocolFault{.errorCode = 5, .errorText = "later"},
                                   {false, ""},
                                   "Request failed, device response with warning, errorCode: 5, msg: later"},
                        AnswerCase{"HighestWarning",
                                   ProtocolFault{.errorCode = 0x7FFF, .errorText = "w"},
                                   {false, ""},
                                   "Request failed, device response with warning, errorCode: 32767, msg: w"},
                        AnswerCase{"Error",
                                   ProtocolFault{.errorCode = 0x8000, .errorText = "broken"},
                                   {false, "Request failed, device response with error, errorCode: 32768, msg: broken"},
                                   ""},
                        AnswerCase{"HighestError",
                                   ProtocolFault{.errorCode = 0xFFFE, .errorText = "x"},
                                   {false, "Request failed, device response with error, errorCode: 65534, msg: x"},
                                   ""},
                        AnswerCase{"UnknownError",
                                   ProtocolFault{.errorCode = 0xFFFF, .errorText = "x"},
                                   {false, "Request failed, device response with unknown error!"},
                                   ""},
                        AnswerCase{"JunkBeforeTheAnswer", ProtocolFault{.junkBefore = {0x52, 0x00}}, {true, ""}, ""},
                        AnswerCase{"NoMagic",
                                   ProtocolFault{.noMagic = true},
                                   {false, "Request failed, statusCode: 5, msg: device response with bad magic"},
                                   ""},
                        AnswerCase{
                            "OtherOpcode",
                            ProtocolFault{.opcodeOffset = 1},
                            {false, "Request failed, statusCode: 7, msg: device response with inconsistent opcode"},
                            ""})),
    [](const testing::TestParamInfo<std::tuple<Via, AnswerCase>>& info) {
        return kxtest::viaName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

TEST_P(Requests, StructuredDataOfTheLargestSizeRoundTrips) {
    std::vector<uint8_t> block(496);
    for (size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<uint8_t>(255 - i);
    }
    ASSERT_TRUE(protocol.setStructuredData(KX_DATA_TYPE_VERSIONS, block.data(), 496));
    EXPECT_EQ(camera.engine->structuredData(KX_DATA_TYPE_VERSIONS), block);
    ASSERT_EQ(exchanges().size(), 1u);
    EXPECT_EQ(exchanges()[0].payload.size(), 500u);  // id and data: a 508-byte request

    std::vector<uint8_t> out(496);
    uint32_t size = 496;
    ASSERT_TRUE(protocol.getStructuredData(KX_DATA_TYPE_VERSIONS, out.data(), &size));
    EXPECT_EQ(size, 496u);
    EXPECT_EQ(out, block);
}

TEST_P(Requests, StructuredDataAboveTheLimitIsRefusedBeforeSending) {
    const std::vector<uint8_t> block(497, 1);
    const CallOutcome outcome =
        kxtest::outcomeOf([&] { return protocol.setStructuredData(KX_DATA_TYPE_VERSIONS, block.data(), 497); });
    EXPECT_EQ(outcome.error,
              "Request failed, statusCode: 4, msg: Data size is too long,  must less then "
              "MAX_STRUCTURED_DATA_SIZE(498)");
    EXPECT_TRUE(camera.engine->transfers().empty());
}

// The length word counts whole words: the odd byte travels but the device does not count it.
TEST_P(Requests, OddStructuredDataSendsItsLastByteUncounted) {
    const uint8_t data[] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(protocol.setStructuredData(KX_DATA_TYPE_VERSIONS, data, sizeof data));
    const auto request = camera.requestTransfers().at(0).bytes;
    EXPECT_EQ(request[2], 4);  // length word
    EXPECT_EQ(request[16], 5);
    if (GetParam() == Via::ControlTransfer) {
        EXPECT_EQ(request.size(), 17u);
    }
    EXPECT_EQ(camera.engine->structuredData(KX_DATA_TYPE_VERSIONS), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_P(Requests, VersionRecordReadsWhole) {
    std::vector<uint8_t> out(200);
    uint32_t size = static_cast<uint32_t>(out.size());
    ASSERT_TRUE(protocol.getStructuredData(KX_DATA_TYPE_VERSIONS, out.data(), &size));
    ASSERT_EQ(size, kxemu::kVersionRecordSize);
    out.resize(size);
    EXPECT_EQ(out, kxemu::versionRecord("1.0.0", "T0001", "Test"));
}

TEST_P(Requests, RegisterOperandsTravelWithTheValueBeforeTheMask) {
    camera.engine->setAhbRegister(0x10, 0x12345678);
    ASSERT_TRUE(protocol.writeAHB(0x10, 0xFF, 0x2A));
    EXPECT_EQ(camera.engine->ahbRegister(0x10), 0x1234562Au);
    uint32_t value = 0;
    ASSERT_TRUE(protocol.readAHB(0x10, 0xFFFF, &value));
    EXPECT_EQ(value, 0x562Au);

    ASSERT_TRUE(protocol.writeI2C(3, 0x40, 0xF0, 0x5A));
    EXPECT_EQ(camera.engine->i2cRegister(3, 0x40), 0x50u);
    ASSERT_TRUE(protocol.readI2C(3, 0x40, 0xFF, &value));
    EXPECT_EQ(value, 0x50u);

    const auto e = exchanges();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].opcode, 9);
    EXPECT_EQ(fieldsOf(e[0].payload), (std::vector<uint32_t>{0x10, 0x2A, 0xFF}));
    EXPECT_EQ(e[1].opcode, 8);
    EXPECT_EQ(fieldsOf(e[1].payload), (std::vector<uint32_t>{0x10, 0xFFFF}));
    EXPECT_EQ(e[2].opcode, 11);
    EXPECT_EQ(fieldsOf(e[2].payload), (std::vector<uint32_t>{3, 0x40, 0x5A, 0xF0}));
    EXPECT_EQ(e[3].opcode, 10);
    EXPECT_EQ(fieldsOf(e[3].payload), (std::vector<uint32_t>{3, 0x40, 0xFF}));
}

TEST_P(Requests, RegisterAnswerShorterThanAValueIsASizeError) {
    camera.engine->script(ProtocolFault{.data = std::vector<uint8_t>{1, 2}});
    uint32_t value = 77;
    EXPECT_EQ(kxtest::outcomeOf([&] { return protocol.readAHB(0x10, 0xFF, &value); }).error,
              "Request failed, statusCode: 12, msg: data size error!");
    EXPECT_EQ(value, 77u);
}

INSTANTIATE_TEST_SUITE_P(BothTransports, Requests, testing::Values(Via::ExtensionUnit, Via::ControlTransfer),
                         [](const testing::TestParamInfo<Via>& info) { return kxtest::viaName(info.param); });

struct NoDeviceCase {
    const char* name;
    std::function<bool(VendorUsbHostProtocol&)> call;
};

class NoDevice : public testing::TestWithParam<NoDeviceCase> {};

TEST_P(NoDevice, EveryRequestFailsWithoutATransfer) {
    VendorUsbHostProtocol protocol(std::shared_ptr<pal::VendorDevice>{});
    EXPECT_EQ(kxtest::outcomeOf([&] { return GetParam().call(protocol); }).error,
              "Request failed, statusCode: 1, msg: No device found to transfer data");
}

INSTANTIATE_TEST_SUITE_P(
    Requests, NoDevice,
    testing::Values(NoDeviceCase{"SetProperty", [](VendorUsbHostProtocol& p) { return p.setPropertyValue(1, 1); }},
                    NoDeviceCase{"GetProperty",
                                 [](VendorUsbHostProtocol& p) {
                                     int32_t value;
                                     KXIntPropertyRange range;
                                     return p.getPropertyValue(7, &value, &range);
                                 }},
                    NoDeviceCase{"SetStructuredData",
                                 [](VendorUsbHostProtocol& p) {
                                     const uint8_t b[4] = {};
                                     return p.setStructuredData(1000, b, 4);
                                 }},
                    NoDeviceCase{"GetStructuredData",
                                 [](VendorUsbHostProtocol& p) {
                                     uint8_t b[4];
                                     uint32_t size = 4;
                                     return p.getStructuredData(1000, b, &size);
                                 }},
                    NoDeviceCase{"WriteAhb", [](VendorUsbHostProtocol& p) { return p.writeAHB(1, 2, 3); }},
                    NoDeviceCase{"ReadAhb",
                                 [](VendorUsbHostProtocol& p) {
                                     uint32_t v;
                                     return p.readAHB(1, 2, &v);
                                 }},
                    NoDeviceCase{"WriteI2c", [](VendorUsbHostProtocol& p) { return p.writeI2C(1, 2, 3, 4); }},
                    NoDeviceCase{"ReadI2c",
                                 [](VendorUsbHostProtocol& p) {
                                     uint32_t v;
                                     return p.readI2C(1, 2, 3, &v);
                                 }},
                    NoDeviceCase{"SyncDeviceTime", [](VendorUsbHostProtocol& p) { return p.syncDeviceTime() != 0; }},
                    NoDeviceCase{"GetDeviceTime", [](VendorUsbHostProtocol& p) { return p.getDeviceTime().tsp != 0; }}),
    [](const testing::TestParamInfo<NoDeviceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace libkxsensor
