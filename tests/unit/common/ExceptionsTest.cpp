// The exception classes: type codes, the single log line and catching through the bases.
#include <exception>
#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "common/Types.hpp"
#include "kxtest/LogCapture.hpp"

namespace libkxsensor {
namespace {

// One exception class with the values its log line must show. The raise function hides the
// concrete type, so a single test body can serve classes that have no common factory.
struct LeafCase {
    const char* name;
    std::function<void(const std::string&)> raise;
    uint32_t type;
    google::LogSeverity severity;
    const char* file;
    int line;
};

class ExceptionLeaves : public testing::TestWithParam<LeafCase> {};

// Runs once per row of the table below. Catching through the base class shows that type code and
// message survive without knowledge of the concrete class.
TEST_P(ExceptionLeaves, CarriesTypeAndLogsOnceAtTheTreeLocation) {
    const LeafCase& c = GetParam();
    kxtest::LogCapture log;
    try {
        c.raise("something failed: 42");
        // Reached only if raise returns normally; FAIL() then leaves the test before the log is
        // examined.
        FAIL() << "nothing raised";
    } catch (const libkxsensor_exception& e) {
        EXPECT_STREQ(e.what(), "something failed: 42");
        EXPECT_EQ(e.get_exception_type(), c.type);
        // This copy keeps just the base part of the object, yet its text must stay the same. Had
        // copying logged, the line count below would be 2.
        libkxsensor_exception copy = e;  // copies log nothing
        EXPECT_STREQ(copy.what(), e.what());
    }
    const auto lines = log.lines();
    // An ASSERT rather than an EXPECT, because lines[0] below must exist.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].severity, c.severity);
    EXPECT_EQ(lines[0].message, "something failed: 42");
    EXPECT_EQ(lines[0].file, c.file);
    EXPECT_EQ(lines[0].line, c.line);
}

// The expected locations are real positions in the sources. Moving the logging statement in either
// file means changing the line numbers in the table.
const char* const kCpp = "libkxsensor/src/common/Types.cpp";
const char* const kHpp = "libkxsensor/src/common/Types.hpp";

// The four classes that log a warning share one location in Types.cpp, and the three that log an
// error share one in Types.hpp. The lambda at the end turns the name field into the test name, so
// names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    AllLeaves, ExceptionLeaves,
    testing::Values(
        LeafCase{"invalid_value", [](const std::string& m) { throw invalid_value_exception(m); }, 3,
                 google::GLOG_WARNING, kCpp, 9},
        LeafCase{"wrong_api_call_sequence", [](const std::string& m) { throw wrong_api_call_sequence_exception(m); }, 4,
                 google::GLOG_WARNING, kCpp, 9},
        LeafCase{"not_implemented", [](const std::string& m) { throw not_implemented_exception(m); }, 5,
                 google::GLOG_WARNING, kCpp, 9},
        LeafCase{"unsupported_operation", [](const std::string& m) { throw unsupported_operation_exception(m); }, 8,
                 google::GLOG_WARNING, kCpp, 9},
        LeafCase{"io", [](const std::string& m) { throw io_exception(m); }, 6, google::GLOG_ERROR, kHpp, 240},
        LeafCase{"memory", [](const std::string& m) { throw memory_exception(m); }, 7, google::GLOG_ERROR, kHpp, 240},
        LeafCase{"windows_pal", [](const std::string& m) { throw windows_pal_exception(m); }, 2, google::GLOG_ERROR,
                 kHpp, 240}),
    [](const testing::TestParamInfo<LeafCase>& info) { return std::string(info.param.name); });

// The one line comes from constructing the exception. Storing it in an exception_ptr, throwing it
// again and copying it explicitly must not add a second.
TEST(Exceptions, CopiesThroughExceptionPointersAndRethrowLogNothingMore) {
    kxtest::LogCapture log;
    std::exception_ptr carried;
    try {
        throw io_exception("device gone");
    } catch (...) {
        carried = std::current_exception();
    }
    try {
        std::rethrow_exception(carried);
    } catch (const io_exception& e) {
        const io_exception copy(e);
        EXPECT_EQ(copy.get_exception_type(), 6u);
    }
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(Exceptions, EmptyMessageStaysEmptyAndIsStillLogged) {
    kxtest::LogCapture log;
    // Nothing is thrown here, which shows that the constructor does the logging and not the throw.
    const invalid_value_exception e("");
    EXPECT_STREQ(e.what(), "");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].message, "");
}

// Each EXPECT_THROW calls raise again, so a new exception is matched against each base in turn.
TEST(Exceptions, PlatformLeafIsCaughtByEveryBase) {
    auto raise = [] { throw windows_pal_exception("hr"); };
    EXPECT_THROW(raise(), pal_exception);
    EXPECT_THROW(raise(), unrecoverable_exception);
    EXPECT_THROW(raise(), libkxsensor_exception);
    EXPECT_THROW(raise(), std::exception);
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument in two.
    EXPECT_FALSE((std::is_base_of_v<recoverable_exception, windows_pal_exception>));
}

}  // namespace
}  // namespace libkxsensor
