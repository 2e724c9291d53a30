// The transfer workers over a recording command channel and a scripted status record: the send
// phase, the polling rules, busy refusals, stops and failures.
#include <array>
#include <atomic>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/Md5.hpp"
#include "core/command/DeviceCommand.hpp"
#include "core/device/TransferWorkers.hpp"
#include "kxtest/Eventually.hpp"
#include "kxtest/Gate.hpp"
#include "kxtest/TestDirectory.hpp"

namespace libkxsensor {
namespace {

using ::testing::ElementsAre;

// One recorded call. Fields that a kind does not use keep their defaults; an End packet has
// nothing but its kind.
struct Packet {
    enum Kind { Info, Data, End } kind;
    uint32_t size = 0;  // file size of an information packet, payload length of a data packet
    uint16_t fileKind = 0;
    std::array<uint8_t, 16> md5{};
    std::string path;
};

// Records the bulk packets it is given.
class RecordingCommand : public DeviceCommand {
public:
    bool sendFileInfo(uint16_t kind, uint32_t fileSize, const uint8_t md5[16], std::string dstPath) override {
        // The call gives the kind before the size, while the struct holds the size first, so the
        // two change places here.
        Packet packet{Packet::Info, fileSize, kind, {}, std::move(dstPath)};
        // The digest is copied because the pointer is only borrowed for the call.
        std::memcpy(packet.md5.data(), md5, 16);
        return record(packet);
    }
    // Keeps the length and drops the bytes, so the tests check content through the digest of the
    // information packet.
    bool sendFileData(const uint8_t*, int32_t length) override {
        return record({Packet::Data, static_cast<uint32_t>(length)});
    }
    bool sendFileEnd() override { return record({Packet::End}); }

    std::vector<Packet> packets() const {
        // Returns a copy made under the lock, so a test can look at it while a worker's thread
        // goes on adding packets.
        std::lock_guard lock(mutex_);
        return packets_;
    }
    std::vector<Packet::Kind> kinds() const {
        std::vector<Packet::Kind> kinds;
        // packets() takes the lock itself. The mutex is not recursive, so this function must not
        // hold it around the call.
        for (const Packet& p : packets()) {
            kinds.push_back(p.kind);
        }
        return kinds;
    }

private:
    // Reports success each time, so a send phase over this channel is not cut short by a refused
    // packet.
    bool record(Packet packet) {
        std::lock_guard lock(mutex_);
        packets_.push_back(std::move(packet));
        return true;
    }
    mutable std::mutex mutex_;
    std::vector<Packet> packets_;
};

// The state is a plain integer so that file and upgrade reports fit in one list and can be
// compared with literals.
struct Report {
    int32_t state;
    std::string message;
    uint8_t percent;
    bool operator==(const Report&) const = default;
};

// GoogleTest finds this by its name and argument type and uses it in failure messages. The unary
// plus prints the percentage as a number; a uint8_t would come out as a character.
void PrintTo(const Report& r, std::ostream* out) {
    *out << "(" << r.state << ", \"" << r.message << "\", " << +r.percent << ")";
}

// One scripted read of the status record: its code, or a failed read.
struct Read {
    std::optional<int16_t> code;
};
constexpr Read kFails{};

// Lays out a record: the code in bytes 0 and 1, low byte first, the percentage in byte 2, a zero
// in byte 3 and the message from byte 4. Code -2 is 0xFFFE and becomes FE FF.
std::vector<uint8_t> statusRecord(int16_t code, uint8_t percent, const std::string& message) {
    std::vector<uint8_t> record(TransferWorkers::kStatusRecordSize, 0);
    record[0] = static_cast<uint8_t>(code & 0xFF);
    record[1] = static_cast<uint8_t>((code >> 8) & 0xFF);
    record[2] = percent;
    // Cuts a message that is too long. A shorter one is ended by the zeros already there; one that
    // fills the space has no terminator.
    std::memcpy(record.data() + 4, message.data(), std::min<size_t>(message.size(), record.size() - 4));
    return record;
}

// Fixture shared by the test's thread and the worker's thread: the reader and the recorders run on
// the worker while the test looks on. mutex_ therefore guards the script, the polled ids and the
// reports. The workers are locals of each test, so they are destroyed before the members their
// callbacks use. Tests touch the members without the lock only when no transfer is running.
class Workers : public ::testing::Test {
protected:
    // Reads follow the script; its last entry repeats.
    TransferWorkers::StatusReader scriptedReader() {
        return [this](uint32_t id, void* data, uint32_t* size) {
            std::lock_guard lock(mutex_);
            // Noted before the outcome is decided, so polls() counts failed reads too.
            statusIds_.push_back(id);
            // The last entry is never removed. A script of 0, 0, 3 is read as 0, 0, 3, 3 and so
            // on. The script must not be empty, since back() needs an element.
            const Read read = script_.size() > 1 ? script_.front() : script_.back();
            if (script_.size() > 1) {
                script_.pop_front();
            }
            if (!read.code) {
                throw std::runtime_error("read refused");
            }
            const std::vector<uint8_t> record = statusRecord(*read.code, 50, "code " + std::to_string(*read.code));
            // The incoming size is the room in the caller's buffer and limits the copy; afterwards
            // it is set to the full length of the record.
            std::memcpy(data, record.data(), std::min<size_t>(*size, record.size()));
            *size = static_cast<uint32_t>(record.size());
        };
    }

    std::unique_ptr<TransferWorkers> make(TransferWorkers::StatusReader reader, TransferPacing pacing = shortPacing()) {
        return std::make_unique<TransferWorkers>(std::move(reader), pacing);
    }

    // Three polls one millisecond apart: a test reaches the time-out quickly, and a script that
    // never ends a transfer gives exactly three status reports before it.
    static TransferPacing shortPacing() {
        return {.upgradePolls = 3,
                .upgradePollInterval = std::chrono::milliseconds(1),
                .filePolls = 3,
                .filePollInterval = std::chrono::milliseconds(1),
                .monitorPeriod = std::chrono::milliseconds(1)};
    }

    FileTransferCallback fileRecorder() {
        return [this](KXFileTranState s, const char* m, uint8_t p) { record(s, m, p); };
    }
    UpgradeCallback upgradeRecorder() {
        return [this](KXUpgradeState s, const char* m, uint8_t p) { record(s, m, p); };
    }
    // The message is stored as a string of its own, so a report outlives the buffer the pointer
    // refers to.
    void record(int32_t state, const char* message, uint8_t percent) {
        std::lock_guard lock(mutex_);
        reports_.push_back({state, message, percent});
    }
    std::vector<Report> reports() {
        std::lock_guard lock(mutex_);
        return reports_;
    }
    std::vector<int32_t> states() {
        std::vector<int32_t> states;
        for (const Report& r : reports()) {
            states.push_back(r.state);
        }
        return states;
    }
    size_t polls() {
        std::lock_guard lock(mutex_);
        return statusIds_.size();
    }

    std::string file(size_t size, const std::string& name = "source.bin") {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) {
            // The bytes follow a formula, so a test can rebuild the content without reading the
            // file.
            bytes[i] = static_cast<char>(i * 7 + 3);
        }
        return kxtest::writeFile(name, bytes).string();
    }

    std::shared_ptr<RecordingCommand> command_ = std::make_shared<RecordingCommand>();
    std::mutex mutex_;
    // The default code 1 ends a file transfer at its first poll, but lets an upgrade run to its
    // time-out.
    std::deque<Read> script_{Read{1}};
    std::vector<uint32_t> statusIds_;
    std::vector<Report> reports_;
};

TEST_F(Workers, AFileOf2964BytesGoesAsThreeDataPacketsThenItsStatusIsPolled) {
    const std::string path = file(2964);
    auto workers = make(scriptedReader());
    EXPECT_TRUE(workers->sendFile(command_, path, "/data/x.bin", fileRecorder(), false));
    // 2964 is 3 times 988. After each packet the share sent is rounded down: 988 of 2964 is 33,
    // 1976 is 66, and the last gives 100. The fourth report is the one status poll.
    EXPECT_THAT(reports(), ElementsAre(Report{2, "file transfering ...", 33}, Report{2, "file transfering ...", 66},
                                       Report{2, "file transfering ...", 100}, Report{1, "code 1", 50}));
    const std::vector<Packet> packets = command_->packets();
    // Stops the test here on a wrong count, because the lines below index the list.
    ASSERT_EQ(packets.size(), 5u);
    EXPECT_EQ(packets[0].fileKind, 2);
    EXPECT_EQ(packets[0].size, 2964u);
    EXPECT_EQ(packets[0].path, "/data/x.bin");
    Md5 md5;
    std::vector<uint8_t> content(2964);
    // Repeats the formula of file(), so the expected digest does not depend on the file on disk.
    for (size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    md5.update(content.data(), content.size());
    EXPECT_EQ(packets[0].md5, md5.finish());
    for (size_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(packets[i].kind, Packet::Data);
        EXPECT_EQ(packets[i].size, 988u);
    }
    EXPECT_EQ(packets[4].kind, Packet::End);
    EXPECT_THAT(statusIds_, ElementsAre(KX_DATA_TYPE_DEVICE_FILE_TRAN_STATUS));
    EXPECT_FALSE(workers->busy());
}

struct PollingCase {
    const char* name;
    bool upgrade;
    std::deque<Read> script;
    std::vector<int32_t> statusReports;  // after the send phase's reports
    std::string lastMessage;
};

class PollingRules : public Workers, public ::testing::WithParamInterface<PollingCase> {};

// A file of 100 bytes fits in one data packet, so the send phase gives a single progress report:
// state 4 for an upgrade, 2 for a file. The reports of the case follow it.
TEST_P(PollingRules, TheStatusPhaseEndsOnTheCodesOfItsKindOrAtThePollLimit) {
    const PollingCase& c = GetParam();
    script_ = c.script;
    const std::string path = file(100);
    auto workers = make(scriptedReader());
    if (c.upgrade) {
        EXPECT_TRUE(workers->deviceUpgrade(command_, path, upgradeRecorder(), false));
    } else {
        EXPECT_TRUE(workers->sendFile(command_, path, "/x", fileRecorder(), false));
    }
    std::vector<int32_t> expected{c.upgrade ? 4 : 2};
    expected.insert(expected.end(), c.statusReports.begin(), c.statusReports.end());
    EXPECT_EQ(states(), expected);
    EXPECT_EQ(reports().back().message, c.lastMessage);
    EXPECT_FALSE(workers->busy());
}

// A script of one code that doesn't end its kind gives three reports and then the time-out: -8 for
// an upgrade, -6 for a file. An ending code on the third and last poll still counts: 0, 0, 3 ends
// without a time-out. A failed read gives -6 and uses up a poll, so a file whose reads all fail
// shows -6 four times, the last being the time-out. The names become parts of test names, so they
// must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Codes, PollingRules,
    ::testing::Values(
        PollingCase{"UpgradeEndsOnThree", true, {Read{0}, Read{0}, Read{3}}, {0, 0, 3}, "code 3"},
        PollingCase{"FileGoesOnPastThree", false, {Read{3}}, {3, 3, 3, -6}, "check status timeout!"},
        PollingCase{"FileEndsOnOne", false, {Read{0}, Read{1}}, {0, 1}, "code 1"},
        PollingCase{"UpgradeGoesOnPastOne", true, {Read{1}}, {1, 1, 1, -8}, "check status timeout!"},
        PollingCase{"MinusOneEndsAnUpgrade", true, {Read{-1}}, {-1}, "code -1"},
        PollingCase{"MinusOneEndsAFile", false, {Read{-1}}, {-1}, "code -1"},
        PollingCase{"FailedUpgradeReadsGoOn", true, {kFails, Read{3}}, {-6, 3}, "code 3"},
        PollingCase{"FailedFileReadsGoOn", false, {kFails}, {-6, -6, -6, -6}, "check status timeout!"},
        PollingCase{"AFailedReadAfterACodeKeepsTheCode", true, {Read{0}, kFails, Read{-2}}, {0, -6, -2}, "code -2"}),
    [](const ::testing::TestParamInfo<PollingCase>& info) { return std::string(info.param.name); });

TEST_F(Workers, FailedReadsAreReportedWithTheMessageOfTheirKind) {
    script_ = {kFails};
    const std::string path = file(10);
    auto workers = make(scriptedReader());
    workers->deviceUpgrade(command_, path, upgradeRecorder(), false);
    // Index 0 holds the progress report of the send phase, so the first failed read is at 1.
    EXPECT_EQ(reports().at(1), (Report{-6, "Query upgrade status failed!", 0}));
    EXPECT_EQ(reports().back(), (Report{-8, "check status timeout!", 0}));
    reports_.clear();
    workers->sendFile(command_, path, "/x", fileRecorder(), false);
    EXPECT_EQ(reports().at(1), (Report{-6, "Query status failed!", 0}));
    // For files, a failed read and the time-out share the state -6; only the message tells them
    // apart.
    EXPECT_EQ(reports().back(), (Report{-6, "check status timeout!", 0}));
}

TEST_F(Workers, ARecordIsReadIntoItsBufferAndItsMessageEndsInsideIt) {
    uint32_t capacity = 0;
    auto workers = make([&](uint32_t, void* data, uint32_t* size) {
        capacity = *size;
        // Filled to the end without a terminator. Bytes 0 and 1 hold the code 3, which ends the
        // upgrade at the first poll.
        std::vector<uint8_t> record(*size, 'm');
        record[0] = 3;
        record[1] = 0;
        std::memcpy(data, record.data(), record.size());
        *size = 1000;  // claims more than the buffer holds
    });
    workers->deviceUpgrade(command_, file(10), upgradeRecorder(), false);
    EXPECT_EQ(capacity, 272u);
    EXPECT_EQ(reports().back().state, 3);
    // 272 bytes less the 4 before the text leave 268. Trusting the claimed 1000, or looking for a
    // terminator, would read past the buffer.
    EXPECT_EQ(reports().back().message, std::string(268, 'm'));
}

TEST_F(Workers, ASecondTransferWhileOneRunsIsRefusedAsBusyAndTheFirstGoesOn) {
    kxtest::Gate gate;
    auto workers = make(scriptedReader());
    const std::string path = file(2964);
    ASSERT_TRUE(workers->deviceUpgrade(
        command_, path,
        [&](KXUpgradeState s, const char* m, uint8_t p) {
            record(s, m, p);
            // Holds the worker inside its first progress report, so the transfer is surely running
            // when the others are tried.
            gate.wait();
        },
        true));
    ASSERT_TRUE(gate.waitUntilHeld(1));
    std::vector<Report> refusals;
    // The state is a generic parameter, so the one lambda serves as a file callback and as an
    // upgrade callback.
    const auto refused = [&](auto s, const char* m, uint8_t p) { refusals.push_back({s, m, p}); };
    EXPECT_FALSE(workers->sendFile(command_, path, "/x", refused, true));
    EXPECT_FALSE(workers->deviceUpgrade(command_, path, refused, false));
    // The refusals are already in the list when the calls return, whether or not they asked for an
    // asynchronous transfer.
    EXPECT_THAT(refusals, ElementsAre(Report{-6, "file transfer busy!", 0}, Report{-6, "uprgade busy!", 0}));
    gate.open();
    ASSERT_TRUE(kxtest::eventually([&] { return !workers->busy(); }));
    // Upgrades poll 1006 and stop on 3 only: the scripted 1 runs to the time-out.
    EXPECT_EQ(states().back(), -8);
    // Information, three data packets and the end, all from the first transfer: the refused ones
    // sent nothing.
    EXPECT_EQ(command_->packets().size(), 5u);
    // Once it has ended, a new transfer starts.
    script_ = {Read{1}};
    EXPECT_TRUE(workers->sendFile(command_, path, "/x", fileRecorder(), false));
    EXPECT_EQ(states().back(), 1);
}

TEST_F(Workers, ATransferStartedFromTheLastReportOfTheOneBeforeIsAccepted) {
    auto workers = make(scriptedReader());
    const std::string path = file(10);
    // The value -1 means not tried yet; the result of the inner call turns it into 0 or 1.
    std::atomic<int> accepted{-1};
    ASSERT_TRUE(workers->sendFile(
        command_, path, "/x",
        [&](KXFileTranState s, const char* m, uint8_t p) {
            record(s, m, p);
            if (s == KX_FILE_TRAN_STAT_DONE) {
                // Runs on the first transfer's own worker thread. It can be accepted only if the
                // workers already count as free when the final report is delivered. The inner
                // transfer uses the plain recorder, so the chain ends after two.
                accepted = workers->sendFile(command_, path, "/y", fileRecorder(), true);
            }
        },
        true));
    // Waits for both conditions, because the second worker may report before or after the result
    // is stored here.
    ASSERT_TRUE(kxtest::eventually([&] { return accepted.load() != -1 && reports().size() == 4; }));
    EXPECT_EQ(accepted.load(), 1);
    EXPECT_THAT(states(), ElementsAre(2, 1, 2, 1));
    ASSERT_TRUE(kxtest::eventually([&] { return !workers->busy(); }));
    // Each file of 10 bytes takes an information, a data and an end packet, which makes 3 for each
    // transfer.
    EXPECT_EQ(command_->packets().size(), 6u);
}

TEST_F(Workers, AStopDuringTheSendPhaseSendsTheEndPacketAndPollsNothing) {
    auto workers = make(scriptedReader());
    std::atomic<bool> reported{false};
    ASSERT_TRUE(workers->sendFile(
        command_, file(988 * 10), "/x",
        [&](KXFileTranState s, const char* m, uint8_t p) {
            record(s, m, p);
            reported = true;
            // The stop clears the flag before it waits for this thread.
            EXPECT_TRUE(kxtest::eventually([&] { return !workers->busy(); }));
        },
        true));
    ASSERT_TRUE(kxtest::eventually([&] { return reported.load(); }));
    workers->stop();
    // One data packet out of ten, and still an end packet. No report follows the first: a stop is
    // announced neither as done nor as failed.
    EXPECT_THAT(command_->kinds(), ElementsAre(Packet::Info, Packet::Data, Packet::End));
    EXPECT_EQ(polls(), 0u);
    EXPECT_THAT(states(), ElementsAre(2));
}

TEST_F(Workers, AStopEndsTheWaitBetweenPollsAtOnce) {
    script_ = {Read{0}};
    TransferPacing pacing = shortPacing();
    // With an hour between polls, the test can finish only if stop() wakes the waiting worker.
    // Code 0 keeps the transfer going until then.
    pacing.filePollInterval = std::chrono::hours(1);
    auto workers = make(scriptedReader(), pacing);
    ASSERT_TRUE(workers->sendFile(command_, file(10), "/x", fileRecorder(), true));
    ASSERT_TRUE(kxtest::eventually([&] { return polls() == 1; }));
    workers->stop();
    EXPECT_EQ(polls(), 1u);
    EXPECT_THAT(states(), ElementsAre(2, 0));  // no time-out
    EXPECT_FALSE(workers->busy());
}

TEST_F(Workers, AnAsynchronousTransferReturnsBeforeItsWorkerEnds) {
    kxtest::Gate gate;
    auto workers = make(scriptedReader());
    ASSERT_TRUE(workers->sendFile(
        command_, file(10), "/x",
        [&](KXFileTranState s, const char* m, uint8_t p) {
            // The gate comes before the recording, so the list is still empty below even if the
            // worker has already entered the callback.
            gate.wait();
            record(s, m, p);
        },
        true));
    EXPECT_TRUE(workers->busy());
    EXPECT_TRUE(reports().empty());
    gate.open();
    ASSERT_TRUE(kxtest::eventually([&] { return !workers->busy(); }));
    EXPECT_THAT(states(), ElementsAre(2, 1));
}

TEST_F(Workers, ATransferThatCannotBeSentIsReportedAsFailedAndFreesTheWorkers) {
    auto workers = make(scriptedReader());
    const std::string missing = (kxtest::workingDirectory() / "missing.bin").string();
    // A missing source is still an accepted transfer: the result is true and the callback gets the
    // failure. That the upgrade after it is accepted shows that the workers were freed.
    EXPECT_TRUE(workers->sendFile(command_, missing, "/x", fileRecorder(), false));
    EXPECT_TRUE(workers->deviceUpgrade(command_, missing, upgradeRecorder(), false));
    EXPECT_THAT(reports(),
                ElementsAre(Report{-6, "file transfer failed!", 0}, Report{-6, "firmware file transfer failed!", 0}));
    EXPECT_TRUE(command_->packets().empty());

    // A channel without the bulk half raises; so does a callback.
    reports_.clear();
    EXPECT_TRUE(workers->sendFile(std::make_shared<DeviceCommand>(), file(10), "/x", fileRecorder(), false));
    EXPECT_THAT(states(), ElementsAre(-6));
    int calls = 0;
    EXPECT_TRUE(workers->sendFile(
        command_, file(10), "/x",
        [&](KXFileTranState, const char*, uint8_t) {
            // Throws on the first call only, so the failure report that follows can reach the same
            // callback.
            if (++calls == 1) {
                throw std::runtime_error("callback failed");
            }
        },
        false));
    EXPECT_EQ(calls, 2);  // the progress report, then the failure
    EXPECT_FALSE(workers->busy());
    // An empty callback is not called.
    EXPECT_TRUE(workers->sendFile(command_, file(10), "/x", nullptr, false));
    EXPECT_FALSE(workers->busy());
}

TEST_F(Workers, AFileOf4GiBOrMoreIsRefusedBeforeAnythingIsSent) {
    const std::filesystem::path path = kxtest::workingDirectory() / "huge.bin";
    { std::ofstream create(path); }
    // With an error code, a file system that refuses this size leads to a skipped test and not to
    // an exception.
    std::error_code error;
    // 2 to the power of 32 is the first size that the 32-bit field of the information packet
    // cannot hold; cut to 32 bits it would read as 0.
    std::filesystem::resize_file(path, uint64_t{1} << 32, error);
    if (error) {
        GTEST_SKIP() << "no sparse file of 4 GiB here";
    }
    auto workers = make(scriptedReader());
    EXPECT_TRUE(workers->sendFile(command_, path.string(), "/x", fileRecorder(), false));
    std::filesystem::remove(path);
    EXPECT_THAT(states(), ElementsAre(-6));
    EXPECT_TRUE(command_->packets().empty());
}

TEST_F(Workers, AnEmptyFileIsAnInformationPacketWithAZeroDigestAndAnEndPacket) {
    auto workers = make(scriptedReader());
    EXPECT_TRUE(workers->sendFile(command_, file(0), "/x", fileRecorder(), false));
    EXPECT_THAT(command_->kinds(), ElementsAre(Packet::Info, Packet::End));
    // The digest is all zeros, which differs from the MD5 of empty input.
    EXPECT_EQ(command_->packets()[0].md5, (std::array<uint8_t, 16>{}));
    // Without data packets there is no progress report, so the status code 1 is the only state.
    EXPECT_THAT(states(), ElementsAre(1));
}

}  // namespace
}  // namespace libkxsensor
