/*
 * Checks the adapters that bind an application's C function and its user data into one callable of
 * the type the library uses internally. Each adapter is built and called at once, and the
 * application function writes what it got into the Calls object behind the user data.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "impl/CallbackAdapters.hpp"

namespace libkxsensor::api {
namespace {

// What the application's functions were called with.
struct Calls {
    // Shared by all five adapters, so its order is the order of the calls in the test.
    std::vector<int> states;
    std::vector<int> percents;
    std::vector<std::string> messages;
    std::vector<const KXDataChunk*> chunks;
    // A copy, because the device state arrives by value and ends with the callback.
    std::vector<uint8_t> stateData;
};

// The callbacks capture nothing, so the user data is their only way to the record; a lost pointer
// would break every one of them.
Calls* callsOf(void* userData) { return static_cast<Calls*>(userData); }

// The upgrade and the file-transfer functions of the application.
template <typename State>
void recordReport(State state, const char* message, uint8_t percent, void* userData) {
    // Both state enumerations convert to int, which lets one vector hold them.
    callsOf(userData)->states.push_back(state);
    callsOf(userData)->messages.emplace_back(message);
    callsOf(userData)->percents.push_back(percent);
}

TEST(CallbackAdapters, PassEveryValueAndTheUserDataThrough) {
    Calls calls;
    setDataAdapter(
        [](KXDataTranState s, uint8_t p, void* u) {
            callsOf(u)->states.push_back(s);
            callsOf(u)->percents.push_back(p);
        },
        &calls)(KX_DATA_TRAN_ERR_VERIFY_FAILED, 40);
    KXDataChunk chunk{};
    getDataAdapter(
        [](KXDataTranState s, KXDataChunk* c, void* u) {
            callsOf(u)->states.push_back(s);
            callsOf(u)->chunks.push_back(c);
        },
        &calls)(KX_DATA_TRAN_STAT_TRANSFERRING, &chunk);
    upgradeAdapter(recordReport<KXUpgradeState>, &calls)(KX_UPGRADE_STAT_VERIFYING, "File verifying...", 90);
    fileSendAdapter(recordReport<KXFileTranState>, &calls)(KX_FILE_TRAN_STAT_DONE, "done", 100);
    DEVICE_STATE state{};
    state.state = 7;
    // Marks the last byte of the array, so a shortened copy would be noticed.
    state.data[255] = 0xAB;
    deviceStateAdapter(
        [](DEVICE_STATE s, void* u) {
            callsOf(u)->states.push_back(static_cast<int>(s.state));
            callsOf(u)->stateData.assign(s.data, s.data + sizeof s.data);
        },
        &calls)(state);

    // One state from each adapter: set data, get data, upgrade, file send and device state.
    EXPECT_EQ(calls.states, (std::vector<int>{-4, 0, 0, 1, 7}));
    EXPECT_EQ(calls.percents, (std::vector<int>{40, 90, 100}));
    EXPECT_EQ(calls.messages, (std::vector<std::string>{"File verifying...", "done"}));
    // Compares addresses: the application must get the caller's own chunk, not a copy.
    EXPECT_EQ(calls.chunks, std::vector<const KXDataChunk*>{&chunk});
    ASSERT_EQ(calls.stateData.size(), 256u);
    EXPECT_EQ(calls.stateData[255], 0xAB);
}

// Has no expectations: the test passes if each adapter can be called with a null function and
// returns normally.
TEST(CallbackAdapters, TransferAdaptersWithoutAFunctionReportNowhere) {
    KXDataChunk chunk{};
    setDataAdapter(nullptr, nullptr)(KX_DATA_TRAN_STAT_DONE, 100);
    getDataAdapter(nullptr, nullptr)(KX_DATA_TRAN_STAT_DONE, &chunk);
    upgradeAdapter(nullptr, nullptr)(KX_UPGRADE_STAT_DONE, "", 100);
    fileSendAdapter(nullptr, nullptr)(KX_FILE_TRAN_STAT_DONE, "", 100);
}

}  // namespace
}  // namespace libkxsensor::api
