// How transfers share the device: busy refusals, stopping at destruction, failures inside the
// background task, callbacks that call the device, requests between chunks, odd sizes.

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "EmulatedCamera.hpp"
#include "TransferRecorder.hpp"
#include "common/Types.hpp"
#include "core/command/DeviceCommand.hpp"
#include "kxtest/Gate.hpp"
#include "kxtest/LogCapture.hpp"

namespace libkxsensor {
namespace {

using kxemu::ProtocolFault;
using kxtest::Gate;
using kxtest::Report;
using kxtest::TransferRecorder;
using kxtest::Via;
using namespace std::chrono_literals;

constexpr uint32_t kFreeFlash = 0x80000;
const auto kReferenceImage = static_cast<KXGlobalUnifiedProperty>(kxemu::kReferenceImageId);

ProtocolFault slow(uint16_t opcode, std::chrono::milliseconds delay) {
    return ProtocolFault{.opcode = opcode, .times = 100000, .delay = delay};
}

std::vector<uint16_t> opcodesOf(const kxemu::ProtocolEngine& engine) {
    std::vector<uint16_t> opcodes;
    for (const kxemu::ExchangeRecord& exchange : engine.exchanges()) {
        opcodes.push_back(exchange.opcode);
    }
    return opcodes;
}

class TransferBehaviour : public testing::TestWithParam<Via> {
protected:
    kxtest::EmulatedCamera camera{GetParam()};
    const std::vector<uint8_t> data = kxemu::patternBytes(2500, 9);
};

TEST_P(TransferBehaviour, SecondTransferWhileOneRunsIsRefusedUnreported) {
    camera.engine->setRawData(kxemu::kReferenceImageId, kxemu::patternBytes(6000, 4));
    camera.engine->script(slow(18, 50ms));
    TransferRecorder running;
    ASSERT_TRUE(camera.protocol->getRawData(kReferenceImage, running.reads(), true));

    kxtest::LogCapture log;
    TransferRecorder refused;
    VendorUsbHostProtocol& p = *camera.protocol;
    EXPECT_FALSE(p.setRawData(kReferenceImage, data.data(), 100, refused.writes(), true));
    EXPECT_FALSE(p.getRawData(kReferenceImage, refused.reads(), false));
    EXPECT_FALSE(p.writeFlash(kFreeFlash, data.data(), 100, refused.writes(), false));
    EXPECT_FALSE(p.readFlash(kFreeFlash, 100, refused.reads(), true));
    EXPECT_TRUE(refused.reports().empty());
    EXPECT_EQ(log.find("Request failed, statusCode: 3, msg: Data transer busy!", google::GLOG_ERROR).size(), 4u);

    ASSERT_TRUE(kxtest::waitUntilIdle(p));
    EXPECT_EQ(running.reports().back().state, KX_DATA_TRAN_STAT_DONE);
    // Once the first has ended, the next one starts.
    EXPECT_TRUE(p.readFlash(kFreeFlash, 100, refused.reads(), false));
}

struct StopCase {
    const char* name;
    uint16_t chunkOpcode;
    std::function<bool(VendorUsbHostProtocol&, TransferRecorder&, const std::vector<uint8_t>&)> start;
    uint16_t lastOpcode;  // the last request the device sees
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StoppedByDestruction : public testing::TestWithParam<std::tuple<StopCase, Via>> {};

TEST_P(StoppedByDestruction, TransferReportsStoppedBeforeItsNextChunkAndTheDestructorWaits) {
    const auto& [c, via] = GetParam();
    kxtest::EmulatedCamera camera(via);
    camera.engine->setRawData(kxemu::kReferenceImageId, kxemu::patternBytes(6000, 4));
    camera.engine->script(slow(c.chunkOpcode, 20ms));
    TransferRecorder recorder;
    Gate chunkPassed;
    recorder.onReport([&](const Report& report) {
        // (0, 0) of a flash write reports the erase, not a chunk.
        if (report.state == KX_DATA_TRAN_STAT_TRANSFERRING && (report.percent > 0 || report.size > 0)) {
            chunkPassed.open();
        }
    });
    const std::vector<uint8_t> data = kxemu::patternBytes(6000, 3);
    ASSERT_TRUE(c.start(*camera.protocol, recorder, data));
    ASSERT_TRUE(chunkPassed.wait());
    camera.protocol.reset();

    const std::vector<Report> reports = recorder.reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().state, KX_DATA_TRAN_STAT_STOPPED);
    for (size_t i = 0; i + 1 < reports.size(); ++i) {
        EXPECT_EQ(reports[i].state, KX_DATA_TRAN_STAT_TRANSFERRING) << i;
    }
    const std::vector<uint16_t> opcodes = opcodesOf(*camera.engine);
    EXPECT_EQ(opcodes.back(), c.lastOpcode);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(opcodesOf(*camera.engine).size(), opcodes.size()) << "nothing is sent after the destructor returned";
}

const StopCase kStopCases[] = {
    {"RawDataReadSendsItsFinish", 18,
     [](VendorUsbHostProtocol& p, TransferRecorder& r, const std::vector<uint8_t>&) {
         return p.getRawData(kReferenceImage, r.reads(), true);
     },
     19},
    {"RawDataWriteSendsItsFinish", 21,
     [](VendorUsbHostProtocol& p, TransferRecorder& r, const std::vector<uint8_t>& d) {
         return p.setRawData(kReferenceImage, d.data(), static_cast<uint32_t>(d.size()), r.writes(), true);
     },
     22},
    {"FlashReadEndsAtOnce", 25,
     [](VendorUsbHostProtocol& p, TransferRecorder& r, const std::vector<uint8_t>& d) {
         return p.readFlash(kFreeFlash, static_cast<uint32_t>(d.size()), r.reads(), true);
     },
     25},
    {"FlashWriteIsNotVerified", 14,
     [](VendorUsbHostProtocol& p, TransferRecorder& r, const std::vector<uint8_t>& d) {
         return p.writeFlash(kFreeFlash, d.data(), static_cast<uint32_t>(d.size()), r.writes(), true);
     },
     14},
};

INSTANTIATE_TEST_SUITE_P(EveryTransfer, StoppedByDestruction,
                         testing::Combine(testing::ValuesIn(kStopCases),
                                          testing::Values(Via::ExtensionUnit, Via::ControlTransfer)),
                         [](const testing::TestParamInfo<StoppedByDestruction::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    kxtest::viaName(std::get<1>(info.param));
                         });

TEST_P(TransferBehaviour, FailedChunkStillSendsTheFinishAndStaysAFailure) {
    camera.engine->script(ProtocolFault{.opcode = 18, .errorCode = 0x8009, .errorText = "refused"});
    TransferRecorder recorder;
    EXPECT_THROW(camera.protocol->getRawData(kReferenceImage, recorder.reads(), false), io_exception);
    EXPECT_EQ(opcodesOf(*camera.engine), (std::vector<uint16_t>{17, 18, 19}));

    camera.engine->clearLog();
    camera.engine->script(ProtocolFault{.opcode = 21, .errorCode = 0x8009, .errorText = "refused"});
    EXPECT_THROW(camera.protocol->setRawData(kReferenceImage, data.data(), 100, recorder.writes(), false),
                 io_exception);
    EXPECT_EQ(opcodesOf(*camera.engine), (std::vector<uint16_t>{20, 21, 22}));
}

TEST_P(TransferBehaviour, ExceptionInsideABackgroundTransferIsReportedAsTransferFailure) {
    // Without a write-protection property the device refuses the first request of a flash
    // write, and that request raises.
    kxemu::CommandState state = kxemu::defaultCommandState("Test", "T0001");
    state.properties.erase(KX_DEVICE_PROPERTY_FLASH_WRITE_PROTECTION_BOOL);
    kxtest::EmulatedCamera camera(GetParam(), state);
    TransferRecorder background;
    kxtest::LogCapture log;
    ASSERT_TRUE(camera.protocol->writeFlash(kFreeFlash, data.data(), 100, background.writes(), true));
    ASSERT_TRUE(kxtest::waitUntilIdle(*camera.protocol));
    EXPECT_EQ(background.reports(), std::vector<Report>{kxtest::wrote(KX_DATA_TRAN_ERR_TRAN_FAILED, 0)});
    EXPECT_TRUE(log.contains("Background transfer failed: Request failed, device response with error"));

    TransferRecorder sync;
    EXPECT_THROW(camera.protocol->writeFlash(kFreeFlash, data.data(), 100, sync.writes(), false), io_exception);
    EXPECT_TRUE(sync.reports().empty());
}

TEST_P(TransferBehaviour, CallbackThatThrowsEndsTheBackgroundTransferAsFailed) {
    TransferRecorder recorder;
    bool thrown = false;
    recorder.onReport([&](const Report&) {
        if (!thrown) {
            thrown = true;
            throw std::runtime_error("application callback failed");
        }
    });
    kxtest::LogCapture log;
    ASSERT_TRUE(camera.protocol->getRawData(kReferenceImage, recorder.reads(), true));
    ASSERT_TRUE(kxtest::waitUntilIdle(*camera.protocol));
    const std::vector<Report> reports = recorder.reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].state, KX_DATA_TRAN_STAT_TRANSFERRING);
    EXPECT_EQ(reports[1], kxtest::read(KX_DATA_TRAN_ERR_TRAN_FAILED, 0, 0, 0));
    EXPECT_TRUE(log.contains("Background transfer failed: application callback failed"));
}

TEST_P(TransferBehaviour, EmptyCallbackIsRefusedBeforeAnythingIsSent) {
    VendorUsbHostProtocol& p = *camera.protocol;
    EXPECT_THROW(p.setRawData(kReferenceImage, data.data(), 10, nullptr, false), std::invalid_argument);
    EXPECT_THROW(p.getRawData(kReferenceImage, nullptr, true), std::invalid_argument);
    EXPECT_THROW(p.writeFlash(kFreeFlash, data.data(), 10, nullptr, true), std::invalid_argument);
    EXPECT_THROW(p.readFlash(kFreeFlash, 10, nullptr, false), std::invalid_argument);
    EXPECT_TRUE(camera.engine->exchanges().empty());
}

TEST_P(TransferBehaviour, OddSizesTravelAsWholeWords) {
    TransferRecorder recorder;
    ASSERT_TRUE(camera.protocol->writeFlash(kFreeFlash, data.data(), 9, recorder.writes(), false));
    ASSERT_TRUE(camera.protocol->readFlash(kFreeFlash, 9, recorder.reads(), false));
    std::vector<kxemu::ExchangeRecord> chunks;
    for (const kxemu::ExchangeRecord& exchange : camera.engine->exchanges()) {
        if (exchange.opcode == 14 || exchange.opcode == 25) {
            chunks.push_back(exchange);
        }
    }
    ASSERT_EQ(chunks.size(), 3u);  // the write, its read-back, the read
    // The write counts a pad byte of 0xFF; the reads ask for 5 words.
    ASSERT_EQ(chunks[0].payload.size(), 4u + 10u);
    EXPECT_EQ(chunks[0].payload.back(), 0xFF);
    for (size_t i : {1u, 2u}) {
        ASSERT_EQ(chunks[i].payload.size(), 6u);
        EXPECT_EQ(chunks[i].payload[4], 5);
    }
    EXPECT_EQ(recorder.bytes(), std::vector<uint8_t>(data.begin(), data.begin() + 9));
}

TEST_P(TransferBehaviour, BackgroundCallbackMayCallTheDeviceButASynchronousOneIsRefused) {
    DeviceCommand command;
    command.setProtocol(camera.protocol);
    std::atomic<int> answered{0};
    std::atomic<int> refused{0};
    const auto callDevice = [&](const Report&) {
        try {
            int32_t value = 0;
            KXIntPropertyRange range{};
            if (command.getPropertyValue(KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT, &value, &range) && value == 5) {
                ++answered;
            }
        } catch (const wrong_api_call_sequence_exception&) {
            ++refused;
        }
    };

    TransferRecorder background;
    background.onReport(callDevice);
    ASSERT_TRUE(command.getRawData(kReferenceImage, background.reads(), true));
    ASSERT_TRUE(kxtest::waitUntilIdle(*camera.protocol));
    EXPECT_EQ(background.reports().back().state, KX_DATA_TRAN_STAT_DONE);
    EXPECT_EQ(answered.load(), static_cast<int>(background.reports().size()));
    EXPECT_EQ(refused.load(), 0);

    answered = 0;
    TransferRecorder sync;
    sync.onReport(callDevice);
    EXPECT_TRUE(command.getRawData(kReferenceImage, sync.reads(), false));
    EXPECT_EQ(refused.load(), static_cast<int>(sync.reports().size()));
    EXPECT_EQ(answered.load(), 0);
}

TEST_P(TransferBehaviour, RequestsOfOtherThreadsRunBetweenChunksOfABackgroundTransferOnly) {
    DeviceCommand command;
    command.setProtocol(camera.protocol);
    camera.engine->setRawData(kxemu::kReferenceImageId, kxemu::patternBytes(6000, 4));
    camera.engine->script(slow(18, 10ms));
    camera.engine->script(slow(14, 10ms));
    const auto getProperty = [&] {
        int32_t value = 0;
        KXIntPropertyRange range{};
        return command.getPropertyValue(KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT, &value, &range);
    };
    const auto positions = [&](uint16_t opcode) {
        std::vector<size_t> at;
        const std::vector<uint16_t> opcodes = opcodesOf(*camera.engine);
        for (size_t i = 0; i < opcodes.size(); ++i) {
            if (opcodes[i] == opcode) {
                at.push_back(i);
            }
        }
        return at;
    };

    TransferRecorder background;
    ASSERT_TRUE(command.getRawData(kReferenceImage, background.reads(), true));
    while (!camera.protocol->checkTransferBusy().ok()) {
        EXPECT_TRUE(getProperty());
    }
    const std::vector<size_t> chunks = positions(18);
    const std::vector<size_t> properties = positions(1);
    ASSERT_GE(chunks.size(), 2u);
    EXPECT_TRUE(std::any_of(properties.begin(), properties.end(),
                            [&](size_t at) { return at > chunks.front() && at < chunks.back(); }));

    // A synchronous transfer holds the facade to its end.
    camera.engine->clearLog();
    Gate started;
    TransferRecorder sync;
    sync.onReport([&](const Report&) { started.open(); });
    std::thread writer([&] { command.writeFlash(kFreeFlash, data.data(), 2500, sync.writes(), false); });
    ASSERT_TRUE(started.wait());
    EXPECT_TRUE(getProperty());
    writer.join();
    const std::vector<size_t> property = positions(1);
    ASSERT_EQ(property.size(), 1u);
    EXPECT_GT(property[0], positions(25).back());
}

TEST_P(TransferBehaviour, LastReferenceDroppedInsideItsOwnBackgroundCallbackEndsTheTransfer) {
    camera.engine->script(slow(18, 5ms));
    auto protocol = camera.make<VendorUsbHostProtocol>();
    std::shared_ptr<VendorUsbHostProtocol> lastReference = protocol;
    Gate released;
    Gate destroyed;
    TransferRecorder recorder;
    recorder.onReport([&](const Report&) {
        if (lastReference && released.wait()) {
            lastReference.reset();  // runs the destructor here, on the transfer's own thread
            destroyed.open();
        }
    });
    ASSERT_TRUE(protocol->getRawData(kReferenceImage, recorder.reads(), true));
    protocol.reset();
    released.open();
    ASSERT_TRUE(destroyed.wait());
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(recorder.reports().size(), 1u) << "the transfer ends without touching the object";
}

INSTANTIATE_TEST_SUITE_P(BothTransports, TransferBehaviour, testing::Values(Via::ExtensionUnit, Via::ControlTransfer),
                         [](const testing::TestParamInfo<Via>& info) { return kxtest::viaName(info.param); });

}  // namespace
}  // namespace libkxsensor
