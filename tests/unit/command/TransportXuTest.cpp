// The extension-unit transport: control selection by size, retries and size errors.
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "EmulatedCamera.hpp"
#include "kxemu/ExtensionUnitPort.hpp"
#include "kxtest/EmulatedUvcDevice.hpp"
#include "kxtest/LogCapture.hpp"

namespace libkxsensor {
namespace {

using kxemu::ProtocolFault;
using kxtest::CallOutcome;

// Checks how requests travel through the extension unit's two controls, selector 2 with 64 bytes
// and selector 1 with 512, and which failures lead to a second attempt. The table-driven tests use
// an emulated camera: one call is made, then the logged SET and GET transfers are compared with
// the row. The last two tests put a misbehaving UVC device directly under the protocol, to cover
// an exception and an impossible length that the camera's scripted faults do not produce here.
struct ControlCase {
    const char* name;
    std::function<void(VendorUsbHostProtocol&)> call;
    uint8_t setSelector;
    size_t setSize;
    uint8_t getSelector;
    size_t requestLength;
};

// Returns a call whose request is 12 bytes longer than its data, so 52 bytes fill the 64-byte
// control exactly and 53 need the larger one. The result of the write is ignored, as only the
// transfers matter.
std::function<void(VendorUsbHostProtocol&)> writeBlock(uint32_t size) {
    return [size](VendorUsbHostProtocol& p) {
        const std::vector<uint8_t> data(size, 0x5A);
        p.setStructuredData(KX_DATA_TYPE_VERSIONS, data.data(), size);
    };
}

class XuControlSelection : public testing::TestWithParam<ControlCase> {};

// The two selectors are compared separately because they are chosen separately: reading structured
// data sends a 12-byte request through the small control but fetches the answer from the large
// one.
TEST_P(XuControlSelection, SetControlBySizeGetControlByExpectedAnswer) {
    const ControlCase& c = GetParam();
    kxtest::EmulatedCamera camera(kxtest::Via::ExtensionUnit);
    // A large request first, so stale bytes would show in the padding of a smaller one.
    writeBlock(496)(*camera.protocol);
    // Drops the transfers of the preparing write, or the counts below would be 2 instead of 1.
    camera.engine->clearLog();

    c.call(*camera.protocol);

    const auto sets = camera.requestTransfers();
    const auto gets = camera.replyTransfers();
    // Stops the test before sets[0] and gets[0] are read from an empty list.
    ASSERT_EQ(sets.size(), 1u);
    ASSERT_EQ(gets.size(), 1u);
    EXPECT_EQ(sets[0].selector, c.setSelector);
    EXPECT_EQ(sets[0].bytes.size(), c.setSize);
    // Everything after the request must be zero. For GetProperty that is bytes 12 to 63; for the
    // 64-byte request the range is empty and the check passes by itself. A row's requestLength
    // must not exceed its setSize, or the range would be invalid.
    EXPECT_TRUE(
        std::all_of(sets[0].bytes.begin() + c.requestLength, sets[0].bytes.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(gets[0].selector, c.getSelector);
    EXPECT_FALSE(gets[0].stalled);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, XuControlSelection,
    testing::Values(ControlCase{"GetProperty", [](VendorUsbHostProtocol& p) { kxtest::getFloodLevel(p); }, 2, 64, 2,
                                12},
                    ControlCase{"GetStructuredData",
                                [](VendorUsbHostProtocol& p) {
                                    uint8_t data[1024];
                                    // The capacity has to be set before the call, which reads it
                                    // and overwrites it with the size received.
                                    uint32_t size = sizeof data;
                                    p.getStructuredData(KX_DATA_TYPE_VERSIONS, data, &size);
                                },
                                2, 64, 1, 12},
                    ControlCase{"LargestRequestOfTheSmallControl", writeBlock(52), 2, 64, 2, 64},
                    ControlCase{"SmallestRequestOfTheMiddleControl", writeBlock(53), 1, 512, 2, 65},
                    ControlCase{"LargestStructuredData", writeBlock(496), 1, 512, 2, 508},
                    ControlCase{"WriteI2c", [](VendorUsbHostProtocol& p) { p.writeI2C(1, 2, 3, 4); }, 2, 64, 2, 24}),
    [](const testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

// A structured-data answer is read from the 512-byte control: 502 data bytes fit, a longer
// block arrives cut off and is refused by its size.
TEST(XuTransport, StructuredDataAnswerMustFitItsControl) {
    kxtest::EmulatedCamera camera(kxtest::Via::ExtensionUnit);
    std::vector<uint8_t> block(502);
    for (size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<uint8_t>(i * 7);
    }
    camera.engine->setStructuredData(1005, block);
    std::vector<uint8_t> out(1024);
    // Far above 502, so the limit met below is that of the control and not the caller's capacity.
    uint32_t size = static_cast<uint32_t>(out.size());
    ASSERT_TRUE(camera.protocol->getStructuredData(1005, out.data(), &size));
    ASSERT_EQ(size, 502u);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + size), block);

    // With the 10 bytes before the data this makes 514, two more than the control holds; 502 made
    // exactly 512.
    camera.engine->setStructuredData(1005, std::vector<uint8_t>(504, 1));
    // Removes the first block from the buffer, so that a write by the failing call would show.
    std::fill(out.begin(), out.end(), 0xCC);
    // The successful call left 502 here, which would otherwise be the capacity of the next one.
    size = static_cast<uint32_t>(out.size());
    const CallOutcome outcome =
        kxtest::outcomeOf([&] { return camera.protocol->getStructuredData(1005, out.data(), &size); });
    EXPECT_EQ(outcome.error, "Request failed, statusCode: 12, msg: data size error!");
    EXPECT_EQ(size, 1024u);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0xCC; }));
}

struct RetryCase {
    const char* name;
    std::vector<ProtocolFault> faults;
    CallOutcome expected;
    // SET transfers expected, the first attempt included.
    size_t attempts;
    // Holds one line for a call tried twice, even if the second attempt fails as well, because the
    // line is written only when another attempt follows.
    std::vector<std::string> retryLines;  // lines ending " Will be retry!"
};

class XuRetries : public testing::TestWithParam<RetryCase> {};

// Here a failed transfer is repeated too, along with a wrong response id and error code 3. Other
// answers from the device, such as a wrong opcode, a missing magic or another error code, end the
// call after one attempt.
TEST_P(XuRetries, SecondAttemptOnlyForFailedCallsIdMismatchAndCodeThree) {
    const RetryCase& c = GetParam();
    kxtest::EmulatedCamera camera(kxtest::Via::ExtensionUnit);
    for (const ProtocolFault& fault : c.faults) {
        camera.engine->script(fault);
    }
    // Created before the call, so that its log lines are captured.
    kxtest::LogCapture log;
    const CallOutcome outcome = kxtest::getFloodLevel(*camera.protocol);
    EXPECT_EQ(outcome.result, c.expected.result);
    EXPECT_EQ(outcome.error, c.expected.error);

    const auto sets = camera.requestTransfers();
    // Also guards sets[0] in the loop, as each row expects at least one attempt.
    ASSERT_EQ(sets.size(), c.attempts);
    for (const auto& set : sets) {
        EXPECT_EQ(set.bytes, sets[0].bytes);  // the same request, the same id
    }
    std::vector<std::string> retryLines;
    for (const auto& line : log.find(" Will be retry!")) {
        retryLines.push_back(line.message);
    }
    EXPECT_EQ(retryLines, c.retryLines);
}

const std::string kIdText = "device response with inconsistent response id";
const std::string kXuFailed = "Execute kx vendor xu request failed!";

// Faults with times = 2 hit both attempts. If code 3 comes back twice, the call returns false with
// an empty error, because it counts as a warning and is logged, not raised; a wrong id or a stall
// that comes twice does raise its text.
INSTANTIATE_TEST_SUITE_P(
    Faults, XuRetries,
    testing::Values(RetryCase{"WrongIdOnce",
                              {ProtocolFault{.idOffset = 1}},
                              {true, ""},
                              2,
                              {"Request failed, statusCode: 6, msg: " + kIdText + " Will be retry!"}},
                    RetryCase{"WrongIdTwice",
                              {ProtocolFault{.times = 2, .idOffset = 1}},
                              {false, "Request failed, statusCode: 6, msg: " + kIdText},
                              2,
                              {"Request failed, statusCode: 6, msg: " + kIdText + " Will be retry!"}},
                    RetryCase{"RetryCodeOnce",
                              {ProtocolFault{.errorCode = 3, .errorText = "busy"}},
                              {true, ""},
                              2,
                              {"Request failed, device response with warning, errorCode: 3, msg: busy Will be retry!"}},
                    RetryCase{"RetryCodeTwiceEndsAsWarning",
                              {ProtocolFault{.times = 2, .errorCode = 3, .errorText = "busy"}},
                              {false, ""},
                              2,
                              {"Request failed, device response with warning, errorCode: 3, msg: busy Will be retry!"}},
                    RetryCase{"SetStalledOnce",
                              {ProtocolFault{.stallRequest = true}},
                              {true, ""},
                              2,
                              {"Request failed, statusCode: 2, msg: " + kXuFailed + " Will be retry!"}},
                    RetryCase{"GetStalledTwice",
                              {ProtocolFault{.times = 2, .stallReply = 0}},
                              {false, "Request failed, statusCode: 2, msg: " + kXuFailed},
                              2,
                              {"Request failed, statusCode: 2, msg: " + kXuFailed + " Will be retry!"}},
                    RetryCase{"OtherOpcodeIsFinal",
                              {ProtocolFault{.opcodeOffset = 1}},
                              {false, "Request failed, statusCode: 7, msg: device response with inconsistent opcode"},
                              1,
                              {}},
                    RetryCase{"NoMagicIsFinal",
                              {ProtocolFault{.noMagic = true}},
                              {false, "Request failed, statusCode: 5, msg: device response with bad magic"},
                              1,
                              {}},
                    RetryCase{"DeviceErrorIsFinal",
                              {ProtocolFault{.errorCode = 0x8000, .errorText = "bad"}},
                              {false, "Request failed, device response with error, errorCode: 32768, msg: bad"},
                              1,
                              {}}),
    [](const testing::TestParamInfo<RetryCase>& info) { return std::string(info.param.name); });

// UVC devices that misbehave themselves rather than through the camera.
class ThrowingUvcDevice : public kxtest::EmulatedUvcDevice {
public:
    using EmulatedUvcDevice::EmulatedUvcDevice;
    // Replaces the whole exchange, so no request reaches the engine behind the port.
    bool sendAndReceiveXu(const pal::ExtensionUnit&, uint8_t, const uint8_t*, uint32_t, uint8_t, uint8_t*,
                          uint32_t*) override {
        // Counted before the throw, so that failed attempts are included.
        ++calls;
        throw std::runtime_error("Extension control can not be initialized before use!");
    }
    int calls = 0;
};

class OverreportingUvcDevice : public kxtest::EmulatedUvcDevice {
public:
    using EmulatedUvcDevice::EmulatedUvcDevice;
    // Lets the real exchange take place and then replaces only the reported length, so the answer
    // itself is well formed and the length is the one thing wrong.
    bool sendAndReceiveXu(const pal::ExtensionUnit& xu, uint8_t setControl, const uint8_t* setData, uint32_t setLength,
                          uint8_t getControl, uint8_t* getData, uint32_t* getLength) override {
        const bool ok =
            EmulatedUvcDevice::sendAndReceiveXu(xu, setControl, setData, setLength, getControl, getData, getLength);
        *getLength = 4096;
        // Passes the true result on, so the call looks successful and the length has to be checked
        // for itself.
        return ok;
    }
};

// The exception's own text must not reach the caller: it turns into the same status 2 message as a
// stalled transfer and gets the same single retry.
TEST(XuTransport, ExceptionOfTheUvcDeviceIsAFailedCallAndRetried) {
    auto engine = std::make_shared<kxemu::ProtocolEngine>(kxemu::defaultCommandState("Test", "T1"));
    auto device = std::make_shared<ThrowingUvcDevice>(std::make_shared<kxemu::ExtensionUnitPort>(engine));
    // The conversion to the base pointer suits the protocol's constructor, while device keeps its
    // derived type so that calls can be read afterwards.
    VendorUsbHostProtocol protocol(std::shared_ptr<pal::UvcDevice>{device});
    const CallOutcome outcome = kxtest::getFloodLevel(protocol);
    EXPECT_EQ(outcome.error, "Request failed, statusCode: 2, msg: Execute kx vendor xu request failed!");
    // The first attempt and one retry; both throw, so the second failure is the one returned.
    EXPECT_EQ(device->calls, 2);
}

// A length of 4096 must be refused before it is used to read the answer, since the response buffer
// holds fewer bytes. The result is the same size error as for a block that is too long.
TEST(XuTransport, ReceivedLengthBeyondTheResponseBufferIsASizeError) {
    auto engine = std::make_shared<kxemu::ProtocolEngine>(kxemu::defaultCommandState("Test", "T1"));
    auto device = std::make_shared<OverreportingUvcDevice>(std::make_shared<kxemu::ExtensionUnitPort>(engine));
    VendorUsbHostProtocol protocol(std::shared_ptr<pal::UvcDevice>{device});
    EXPECT_EQ(kxtest::getFloodLevel(protocol).error, "Request failed, statusCode: 12, msg: data size error!");
}

}  // namespace
}  // namespace libkxsensor
