// The status check: which failures raise, which are logged, and the composed texts.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "common/Types.hpp"
#include "core/command/HpStatus.hpp"
#include "kxtest/LogCapture.hpp"

namespace libkxsensor {
namespace {

// Runs checkStatus over a table of statuses and compares the returned value, the raised text and
// the captured log line with exact expected strings. Each row of the table is one test: a present
// raised text sends the body down the catching branch, an absent one down the returning branch,
// and both then meet at the log check. A row without a logged text demands an empty log, so an
// extra line fails a test just as a missing one does.
struct CheckCase {
    const char* name;
    HpStatus status;
    bool throwOnError;
    std::optional<std::string> raised;  // the io_exception's text
    std::optional<std::string> logged;  // the one line logged (by the exception when raised)
    google::LogSeverity severity = google::GLOG_ERROR;
};

class CheckStatus : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckStatus, RaisesOrLogsTheComposedText) {
    const CheckCase& c = GetParam();
    kxtest::LogCapture log;
    bool result = true;
    if (c.raised) {
        try {
            checkStatus(c.status, c.throwOnError);
            // FAIL() returns from the test body, so the log checks further down are skipped when
            // the expected exception does not come.
            FAIL() << "nothing raised";
        } catch (const io_exception& e) {
            EXPECT_EQ(e.what(), *c.raised);
        }
    } else {
        result = checkStatus(c.status, c.throwOnError);
        // Not raising is not the same as success: a warning row passes through here without an
        // exception, and its result must still be false because its status code is not
        // HP_STATUS_OK.
        EXPECT_EQ(result, c.status.statusCode == HP_STATUS_OK);
    }
    const auto lines = log.lines();
    if (!c.logged) {
        EXPECT_TRUE(lines.empty());
        return;
    }
    // An ASSERT rather than an EXPECT, because lines[0] is read next and must not be touched when
    // nothing was logged.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message, *c.logged);
    EXPECT_EQ(lines[0].severity, c.severity);
}

const std::string kWarning = "Request failed, device response with warning, errorCode: 5, msg: hot";
const std::string kError = "Request failed, device response with error, errorCode: 32768, msg: bad";
const std::string kIdText = "Request failed, statusCode: 6, msg: device response with inconsistent response id";

// Texts are compared in full, so the unknown-error rows hold separate strings for the raised and
// the logged path. Numbers appear in decimal: error code 0x8000 reads 32768, while status code
// 0x80000000 is taken as a signed 32-bit value and reads -2147483648.
INSTANTIATE_TEST_SUITE_P(
    Statuses, CheckStatus,
    testing::Values(
        CheckCase{"SuccessRaising", HpStatus{}, true, std::nullopt, std::nullopt},
        CheckCase{"SuccessLogging", HpStatus{}, false, std::nullopt, std::nullopt},
        CheckCase{"WarningNeverRaises", HpStatus{9, 5, "hot"}, true, std::nullopt, kWarning, google::GLOG_WARNING},
        CheckCase{"WarningLogged", HpStatus{9, 5, "hot"}, false, std::nullopt, kWarning, google::GLOG_WARNING},
        CheckCase{"ErrorRaised", HpStatus{10, 0x8000, "bad"}, true, kError, kError},
        CheckCase{"ErrorLogged", HpStatus{10, 0x8000, "bad"}, false, std::nullopt, kError},
        CheckCase{"UnknownErrorRaised", HpStatus{11, 0xFFFF, "device response with unknown error"}, true,
                  "Request failed, device response with unknown error!",
                  "Request failed, device response with unknown error!"},
        CheckCase{"UnknownErrorLoggedWithItsOwnSpelling", HpStatus{11, 0xFFFF, "device response with unknown error"},
                  false, std::nullopt, "Request failed, device respone with unknown error!"},
        CheckCase{"HostFailureRaised", HpStatus{6, 0xFFFF, "device response with inconsistent response id"}, true,
                  kIdText, kIdText},
        CheckCase{"HostFailureLogged", HpStatus{3, 0xFFFF, "Data transer busy!"}, false, std::nullopt,
                  "Request failed, statusCode: 3, msg: Data transer busy!"},
        CheckCase{"EmptyMessage", HpStatus{4, 0xFFFF, ""}, true,
                  "Request failed, statusCode: 4, msg: ", "Request failed, statusCode: 4, msg: "},
        CheckCase{"NumbersAreSigned32Bit", HpStatus{0x80000000u, 0xFFFF, "x"}, false, std::nullopt,
                  "Request failed, statusCode: -2147483648, msg: x"}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace libkxsensor
