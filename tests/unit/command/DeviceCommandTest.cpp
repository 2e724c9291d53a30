// The command facade: forwarding, refusals without a protocol, re-entry, and serialised calls.
#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EmulatedCamera.hpp"
#include "common/Types.hpp"
#include "core/command/DeviceCommand.hpp"
#include "kxtest/MockHostProtocol.hpp"

namespace libkxsensor {
namespace {

using testing::_;
using testing::Return;

using kxtest::MockHostProtocol;

// Exercises DeviceCommand first over a mocked protocol and then over an emulated camera. The mock
// shows that calls are refused until setProtocol has run, that arguments and results pass through
// unchanged, and that exceptions and nested calls leave the facade usable. Two threaded tests look
// at serialisation from different ends: one counts callers inside the mock, the other reads the
// order of the transfers recorded by the camera's engine. Rows of the refusal suite wrap one
// operation each in a lambda, so a single test body serves operations with different signatures.
struct FacadeCall {
    const char* name;
    std::function<void(DeviceCommand&)> call;
};

class FacadeWithoutProtocol : public testing::TestWithParam<FacadeCall> {};

// Each row gets a fresh DeviceCommand with no protocol, so the refusal comes from the first call
// made on it. The same object is then given a protocol and called again, which shows that the
// refusal is not permanent.
TEST_P(FacadeWithoutProtocol, RefusesAndStaysUsable) {
    DeviceCommand command;
    try {
        GetParam().call(command);
        FAIL() << "nothing raised";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "protocol not set");
    }
    // The lock was released on the way out.
    auto protocol = std::make_shared<MockHostProtocol>();
    // The value 3 can only come from the mock, so getting it back proves that the second call
    // reached the protocol and was not stopped by state left from the refused one.
    EXPECT_CALL(*protocol, syncDeviceTime()).WillOnce(Return(3));
    command.setProtocol(protocol);
    EXPECT_EQ(command.syncDeviceTime(), 3u);
}

// The arguments are mere fillers: with no protocol to forward to, the call has to fail before they
// matter, which is why null buffers, zero sizes and unset output variables are enough. An
// operation added to the facade needs its own row here to be covered.
INSTANTIATE_TEST_SUITE_P(EveryOperation, FacadeWithoutProtocol,
                         testing::Values(FacadeCall{"SetProperty", [](DeviceCommand& c) { c.setPropertyValue(1, 2); }},
                                         FacadeCall{"GetProperty",
                                                    [](DeviceCommand& c) {
                                                        int32_t v;
                                                        KXIntPropertyRange r;
                                                        c.getPropertyValue(1, &v, &r);
                                                    }},
                                         FacadeCall{"SetStructuredData",
                                                    [](DeviceCommand& c) { c.setStructuredData(1000, nullptr, 0); }},
                                         FacadeCall{"GetStructuredData",
                                                    [](DeviceCommand& c) {
                                                        uint32_t size = 0;
                                                        c.getStructuredData(1000, nullptr, &size);
                                                    }},
                                         FacadeCall{"UpgradeFirmware",
                                                    [](DeviceCommand& c) {
                                                        c.upgradeFirmware(
                                                            nullptr, 0, [](KXDataTranState, uint8_t) {}, false);
                                                    }},
                                         FacadeCall{"SetRawData",
                                                    [](DeviceCommand& c) {
                                                        c.setRawData(
                                                            4000, nullptr, 0, [](KXDataTranState, uint8_t) {}, false);
                                                    }},
                                         FacadeCall{"GetRawData",
                                                    [](DeviceCommand& c) {
                                                        c.getRawData(
                                                            4000, [](KXDataTranState, KXDataChunk*) {}, true);
                                                    }},
                                         FacadeCall{"WriteFlash",
                                                    [](DeviceCommand& c) {
                                                        c.writeFlash(
                                                            0, nullptr, 0, [](KXDataTranState, uint8_t) {}, true);
                                                    }},
                                         FacadeCall{"ReadFlash",
                                                    [](DeviceCommand& c) {
                                                        c.readFlash(
                                                            0, 16, [](KXDataTranState, KXDataChunk*) {}, false);
                                                    }},
                                         FacadeCall{"WriteAhb", [](DeviceCommand& c) { c.writeAHB(1, 2, 3); }},
                                         FacadeCall{"ReadAhb",
                                                    [](DeviceCommand& c) {
                                                        uint32_t v;
                                                        c.readAHB(1, 2, &v);
                                                    }},
                                         FacadeCall{"WriteI2c", [](DeviceCommand& c) { c.writeI2C(1, 2, 3, 4); }},
                                         FacadeCall{"ReadI2c",
                                                    [](DeviceCommand& c) {
                                                        uint32_t v;
                                                        c.readI2C(1, 2, 3, &v);
                                                    }},
                                         FacadeCall{"SyncDeviceTime", [](DeviceCommand& c) { c.syncDeviceTime(); }},
                                         FacadeCall{"GetDeviceTime", [](DeviceCommand& c) { c.getDeviceTime(); }}),
                         [](const testing::TestParamInfo<FacadeCall>& info) { return std::string(info.param.name); });

// Sets one expectation per operation and then makes one matching call for each. A changed argument
// matches no expectation and fails the test, and a call that is never forwarded is reported when
// the mock is destroyed. The mocked results mix true and false, so a facade that returned a
// constant would be noticed.
TEST(DeviceCommand, ForwardsArgumentsAndResultsUnchanged) {
    auto protocol = std::make_shared<MockHostProtocol>();
    DeviceCommand command;
    command.setProtocol(protocol);
    int32_t value = 0;
    KXIntPropertyRange range{};
    uint32_t size = 64;
    uint32_t reg = 0;
    uint8_t buffer[64];
    // All 32 bits are set, so a narrowing or a sign conversion on the way that changed the value
    // would break the match.
    EXPECT_CALL(*protocol, setPropertyValue(7, 0xFFFFFFFF)).WillOnce(Return(false));
    // Output pointers are matched by address: the facade must hand on the caller's own pointers,
    // since passing the address of a local copy would not match.
    EXPECT_CALL(*protocol, getPropertyValue(7, &value, &range)).WillOnce(Return(true));
    EXPECT_CALL(*protocol, setStructuredData(1000, buffer, 17)).WillOnce(Return(true));
    EXPECT_CALL(*protocol, getStructuredData(1000, buffer, &size)).WillOnce(Return(false));
    // The callback is matched with a wildcard because std::function objects cannot be compared for
    // equality; this test therefore checks that a callback argument is accepted, not which one
    // arrives. The last flag is matched exactly, and its value varies between the transfer
    // operations.
    EXPECT_CALL(*protocol, upgradeFirmware(buffer, 64, _, true)).WillOnce(Return(false));
    EXPECT_CALL(*protocol, setRawData(KX_RAW_DATA_REFERENCE_IMAGE, buffer, 33, _, true)).WillOnce(Return(true));
    EXPECT_CALL(*protocol, getRawData(KX_RAW_DATA_DEPTH_CONFIG_PARA, _, false)).WillOnce(Return(false));
    EXPECT_CALL(*protocol, writeFlash(0x70000, buffer, 64, _, false)).WillOnce(Return(false));
    EXPECT_CALL(*protocol, readFlash(0x10000, 0x10000, _, true)).WillOnce(Return(true));
    EXPECT_CALL(*protocol, writeAHB(0x10, 0xFF, 0x2A)).WillOnce(Return(true));
    EXPECT_CALL(*protocol, readAHB(0x10, 0xFF, &reg)).WillOnce(Return(false));
    EXPECT_CALL(*protocol, writeI2C(3, 0x40, 0xF0, 0x5A)).WillOnce(Return(true));
    EXPECT_CALL(*protocol, readI2C(3, 0x40, 0xF0, &reg)).WillOnce(Return(true));
    // The two fields hold different numbers, 123 and 4, so swapping tsp and rtt in the returned
    // record would show up below.
    EXPECT_CALL(*protocol, getDeviceTime()).WillOnce(Return(DeviceTimeRecord{123, 4}));

    EXPECT_FALSE(command.setPropertyValue(7, 0xFFFFFFFF));
    EXPECT_TRUE(command.getPropertyValue(7, &value, &range));
    EXPECT_TRUE(command.setStructuredData(1000, buffer, 17));
    EXPECT_FALSE(command.getStructuredData(1000, buffer, &size));
    EXPECT_FALSE(command.upgradeFirmware(
        buffer, 64, [](KXDataTranState, uint8_t) {}, true));
    EXPECT_TRUE(command.setRawData(
        KX_RAW_DATA_REFERENCE_IMAGE, buffer, 33, [](KXDataTranState, uint8_t) {}, true));
    EXPECT_FALSE(command.getRawData(
        KX_RAW_DATA_DEPTH_CONFIG_PARA, [](KXDataTranState, KXDataChunk*) {}, false));
    EXPECT_FALSE(command.writeFlash(
        0x70000, buffer, 64, [](KXDataTranState, uint8_t) {}, false));
    EXPECT_TRUE(command.readFlash(
        0x10000, 0x10000, [](KXDataTranState, KXDataChunk*) {}, true));
    EXPECT_TRUE(command.writeAHB(0x10, 0xFF, 0x2A));
    EXPECT_FALSE(command.readAHB(0x10, 0xFF, &reg));
    EXPECT_TRUE(command.writeI2C(3, 0x40, 0xF0, 0x5A));
    EXPECT_TRUE(command.readI2C(3, 0x40, 0xF0, &reg));
    const DeviceTimeRecord time = command.getDeviceTime();
    EXPECT_EQ(time.tsp, 123u);
    EXPECT_EQ(time.rtt, 4u);
}

// The first call throws from inside the protocol, while the facade is in the middle of a call. The
// second call uses another value, so it matches its own expectation, and it can return true only
// if the first one left neither a held lock nor a mark that a call is in progress.
TEST(DeviceCommand, ExceptionOfTheProtocolPassesAndReleasesTheLock) {
    auto protocol = std::make_shared<MockHostProtocol>();
    DeviceCommand command;
    command.setProtocol(protocol);
    EXPECT_CALL(*protocol, setPropertyValue(1, 1)).WillOnce([](uint32_t, uint32_t) -> bool {
        throw io_exception("Request failed, statusCode: 2, msg: send control transfer failed!");
    });
    EXPECT_CALL(*protocol, setPropertyValue(1, 2)).WillOnce(Return(true));
    EXPECT_THROW(command.setPropertyValue(1, 1), io_exception);
    EXPECT_TRUE(command.setPropertyValue(1, 2));
}

// Re-enters the facade from within a mocked action, which runs on the thread that is already
// inside setPropertyValue. The nested call must raise at once; waiting for a lock its own thread
// holds would never end.
TEST(DeviceCommand, CallFromInsideACallOnTheSameThreadIsRefused) {
    auto protocol = std::make_shared<MockHostProtocol>();
    DeviceCommand command;
    command.setProtocol(protocol);
    bool refused = false;
    EXPECT_CALL(*protocol, setPropertyValue(1, 1)).WillOnce([&](uint32_t, uint32_t) {
        // The exception is caught inside the action so that it does not travel out through the
        // outer call, which is expected to finish normally and return true.
        try {
            command.syncDeviceTime();
        } catch (const wrong_api_call_sequence_exception&) {
            refused = true;
        }
        return true;
    });
    // The refusal has to come from the facade itself: a nested call that got as far as the
    // protocol would violate this expectation even if an exception followed.
    EXPECT_CALL(*protocol, syncDeviceTime()).Times(0);
    EXPECT_TRUE(command.setPropertyValue(1, 1));
    EXPECT_TRUE(refused);
}

// A protocol that notices two callers inside it at once.
class OverlapDetector : public MockHostProtocol {
public:
    // Counts the caller in, notes the highest count seen, lingers and counts it out. With one
    // caller the count goes 0, 1, 0; if a second arrives during the first one's sleep it reads 2,
    // and maxInside records that.
    bool enter() {
        const int inside = ++inside_;
        maxInside = std::max(maxInside.load(), inside);
        // The pause keeps a caller inside long enough for another thread to arrive; without it,
        // overlapping calls could slip past each other unnoticed.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        --inside_;
        return true;
    }
    std::atomic<int> maxInside{0};

private:
    std::atomic<int> inside_{0};
};

// Four threads make 25 calls each, 100 in total. Odd-numbered threads call setPropertyValue and
// even-numbered ones writeAHB, so the exclusion must hold between different operations and not
// just between calls of the same one.
TEST(DeviceCommand, CallsOfManyThreadsRunOneAtATime) {
    auto protocol = std::make_shared<OverlapDetector>();
    EXPECT_CALL(*protocol, setPropertyValue(_, _)).WillRepeatedly([&](uint32_t, uint32_t) {
        return protocol->enter();
    });
    EXPECT_CALL(*protocol, writeAHB(_, _, _)).WillRepeatedly([&](uint32_t, uint32_t, uint32_t) {
        return protocol->enter();
    });
    DeviceCommand command;
    command.setProtocol(protocol);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                t % 2 ? command.setPropertyValue(1, 1) : command.writeAHB(1, 2, 3);
            }
        });
    }
    // All threads are joined before maxInside is read, so the figure is final. The expected value
    // is exactly 1: 0 would mean that no call got in, 2 or more that calls overlapped.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(protocol->maxInside.load(), 1);
}

class FacadeOnTheWire : public testing::TestWithParam<kxtest::Via> {};

// Repeats the serialisation check with a real protocol object, where one facade call consists of a
// request transfer and a reply transfer. Interleaving would appear either as a wrong result in a
// worker or as a broken pairing in the recorded transfers.
TEST_P(FacadeOnTheWire, TwoThreadsNeverInterleaveTheirExchanges) {
    kxtest::EmulatedCamera camera(GetParam());
    // The delay stretches every exchange, which gives the other thread time to try to cut in
    // between a request and its reply.
    camera.engine->setExchangeDelay(std::chrono::microseconds(500));
    DeviceCommand command;
    command.setProtocol(camera.protocol);
    std::atomic<int> failures{0};
    const auto worker = [&] {
        for (int i = 0; i < 20; ++i) {
            int32_t value = 0;
            KXIntPropertyRange range{};
            // The property's current value in the default camera state is 5, so both a refused
            // read and a reply carrying some other value count as failures. The counter is atomic
            // because both workers may increment it.
            if (!command.getPropertyValue(KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT, &value, &range) || value != 5) {
                ++failures;
            }
        }
    };
    std::thread a(worker);
    std::thread b(worker);
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);

    // Every request is followed by its own reply before the next request goes out.
    const auto transfers = camera.engine->transfers();
    // Two threads times 20 reads times two transfers gives 80. The exact count also keeps the
    // index i + 1 in the loop below within range.
    ASSERT_EQ(transfers.size(), 80u);
    for (size_t i = 0; i < transfers.size(); i += 2) {
        const auto& request = transfers[i];
        const auto& reply = transfers[i + 1];
        // Even positions must hold requests and odd positions replies. Either transport's kind is
        // accepted, as the test runs over both.
        ASSERT_TRUE(request.kind == kxemu::TransferKind::ControlOut ||
                    request.kind == kxemu::TransferKind::ExtensionSet);
        ASSERT_TRUE(reply.kind == kxemu::TransferKind::ControlIn || reply.kind == kxemu::TransferKind::ExtensionGet);
        // The length is asserted first because bytes 6 and 7 are read next. They must equal the
        // same bytes of the request just before, which ties each reply to its own request.
        ASSERT_GE(reply.bytes.size(), 8u);
        EXPECT_EQ(reply.bytes[6], request.bytes[6]) << i;
        EXPECT_EQ(reply.bytes[7], request.bytes[7]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(BothTransports, FacadeOnTheWire,
                         testing::Values(kxtest::Via::ExtensionUnit, kxtest::Via::ControlTransfer),
                         [](const testing::TestParamInfo<kxtest::Via>& info) { return kxtest::viaName(info.param); });

}  // namespace
}  // namespace libkxsensor
