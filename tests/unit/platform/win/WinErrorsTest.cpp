// Result-code checks and Windows call errors with their texts.
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "common/Types.hpp"
#include "kxtest/LogCapture.hpp"
#include "platform/win/CheckHresult.hpp"
#include "platform/win/WinapiError.hpp"
#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/base/LastError.hpp"
#include "platform/winapi/mf/MfErrors.hpp"

namespace libkxsensor::pal {
namespace {

// A result code counts as success when its top bit is clear, so S_FALSE (1) and 0x7FFFFFFF, the
// largest positive HRESULT, pass just like S_OK. Both forms of the call are checked because the
// third argument may change only what happens on failure.
TEST(CheckHresult, SuccessCodesPassWithoutALogLine) {
    kxtest::LogCapture log;
    for (HRESULT hr : {S_OK, S_FALSE, HRESULT{0x7FFFFFFF}}) {
        EXPECT_TRUE(checkHresult("call", hr)) << hr;
        EXPECT_TRUE(checkHresult("call", hr, false)) << hr;
    }
    EXPECT_TRUE(log.lines().empty());
}

// The code is held unsigned because a failure code has its top bit set and would be negative as an
// HRESULT; the tests cast it at the call.
struct FailureCase {
    uint32_t code;
    const char* decoded;  // what follows " returned: "
};

class CheckHresultFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(CheckHresultFailure, RaisesThePlatformErrorWithTheDecodedCode) {
    const FailureCase& c = GetParam();
    // One string serves for both the exception and the log line, so the two texts have to stay
    // identical. The call text goes in unchanged, including its inner spaces.
    const std::string expected = std::string("MFCreateAttributes( &pAttributes, 1 ) returned: ") + c.decoded;
    kxtest::LogCapture log;
    try {
        checkHresult("MFCreateAttributes( &pAttributes, 1 )", static_cast<HRESULT>(c.code));
        // FAIL returns from the test body, so the log checks below run only after the expected
        // exception was caught.
        FAIL() << "nothing raised";
    } catch (const windows_pal_exception& e) {
        EXPECT_EQ(e.what(), expected);
        EXPECT_EQ(e.get_exception_type(), uint32_t{KX_EXCEPTION_TYPE_PLATFORM});
    }
    // This has to be an ASSERT, since the next lines index the first entry.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].severity, google::GLOG_ERROR);
    EXPECT_EQ(log.lines()[0].message, expected);
}

// With false as third argument the caller takes over the reporting: the return value is the only
// sign of failure, with no exception and no log line.
TEST_P(CheckHresultFailure, ReturnsFalseSilentlyWhenNotAskedToRaise) {
    kxtest::LogCapture log;
    EXPECT_FALSE(checkHresult("call", static_cast<HRESULT>(GetParam().code), false));
    EXPECT_TRUE(log.lines().empty());
}

// The IDispatch number is the distance from 0x80040200: 0x80040201 gives 1, 0x80041200 gives
// 0x1000 = 4096 and 0x8004FFFF gives 0xFDFF = 65023. Distance 0 is outside that range and gets the
// unknown text. The leading code is printed in lower-case hex, but the one inside the unknown text
// in upper case.
INSTANTIATE_TEST_SUITE_P(
    Codes, CheckHresultFailure,
    testing::Values(FailureCase{0x80004005, "HResult 0x80004005: \"Unspecified error\""},
                    // a Win32 code as result code finds the Win32 text; the final line break goes
                    FailureCase{0x80070057, "HResult 0x80070057: \"The parameter is incorrect.\""},
                    FailureCase{0xC00D36B9, "HResult 0xc00d36b9: \"There are no more media types available.\""},
                    FailureCase{0xC00D36B0,
                                "HResult 0xc00d36b0: \"Platform not initialized. Please call MFStartup().\""},
                    FailureCase{0x80001234, "HResult 0x80001234: \"Unknown error 0x80001234\""},
                    FailureCase{0xC00DABCD, "HResult 0xc00dabcd: \"Unknown error 0xC00DABCD\""},
                    FailureCase{0x80040201, "HResult 0x80040201: \"IDispatch error #1\""},
                    FailureCase{0x8004FFFF, "HResult 0x8004ffff: \"IDispatch error #65023\""},
                    FailureCase{0x80040200, "HResult 0x80040200: \"Unknown error 0x80040200\""},
                    FailureCase{0x80041200, "HResult 0x80041200: \"IDispatch error #4096\""}));

struct LastErrorCase {
    DWORD code;
    // Here the system's closing line break is part of the expected text, unlike in the decoded
    // result codes above.
    const char* systemText;
};

class WinapiError : public testing::TestWithParam<LastErrorCase> {};

TEST_P(WinapiError, CarriesTheCallAndTheSystemMessageOfTheLastError) {
    // The error is built directly after this, because a Windows call in between could replace the
    // thread's last error.
    SetLastError(GetParam().code);
    const winapi_error error("CreateWindow failed");
    // The constructor's text, " Last Error: ", the system message and one more line feed make up
    // the whole, so a message ending in CR LF yields CR LF LF.
    EXPECT_EQ(std::string(error.what()),
              std::string("CreateWindow failed Last Error: ") + GetParam().systemText + "\n");
    // Handlers that catch std::runtime_error must see the same full text, not just the words given
    // to the constructor.
    const std::runtime_error& asRuntimeError = error;
    EXPECT_STREQ(asRuntimeError.what(), error.what());
}

// ERROR_SUCCESS still has a system message, while 0x00ABCDEF has none and leaves just the prefix
// and the line feed.
INSTANTIATE_TEST_SUITE_P(
    Codes, WinapiError,
    testing::Values(LastErrorCase{ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
                    LastErrorCase{ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists.\r\n"},
                    LastErrorCase{ERROR_SUCCESS, "The operation completed successfully.\r\n"},
                    LastErrorCase{0x00ABCDEF, ""}));

// Windows keeps the last error per thread. The new thread starts at 0 and so reports success,
// while the value set here survives on this thread.
TEST(WinapiError, ReadsTheLastErrorOfItsOwnThread) {
    SetLastError(ERROR_ALREADY_EXISTS);
    std::string otherThread;
    // The text is copied into the string before the temporary error dies, and the join makes it
    // visible here before it is compared.
    std::thread([&] { otherThread = winapi_error("other").what(); }).join();
    EXPECT_EQ(otherThread, "other Last Error: The operation completed successfully.\r\n\n");
    EXPECT_EQ(std::string(winapi_error("mine").what()),
              "mine Last Error: Cannot create a file when that file already exists.\r\n\n");
}

}  // namespace
}  // namespace libkxsensor::pal
