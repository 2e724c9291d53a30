/*
 * Pins down what a C caller sees when a call fails. ApiCall takes the function name, the error
 * address and the named arguments, and run() executes the body; an exception ends there as the
 * given failure value plus, if there is an address, a new record. The tests cover the argument
 * text first, then ApiCall, then the record and its accessors. The caller owns each record, so the
 * tests hand theirs to ErrorPtr.
 */
#include <cstdint>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <kavrix/KavrixSDK.h>

#include "common/Types.hpp"
#include "impl/ApiCall.hpp"
#include "impl/ArgumentText.hpp"
#include "impl/ErrorRecord.hpp"

namespace libkxsensor::api {
namespace {

// Frees the record through the public function, also when a failed assertion leaves the test
// early.
struct ErrorDeleter {
    void operator()(kx_error* error) const { kx_delete_error(error); }
};
using ErrorPtr = std::unique_ptr<kx_error, ErrorDeleter>;

// How a stream prints a pointer depends on the platform, so the expected text is built the same
// way rather than written out.
std::string addressOf(const void* pointer) {
    std::ostringstream out;
    out << pointer;
    return out.str();
}

void someCallback(KXDataTranState, uint8_t, void*) {}

TEST(ArgumentText, WritesEachValueByItsKind) {
    uint32_t size = 4096;
    int32_t negative = -7;
    float ratio = 0.5f;
    const char* path = "/tmp/firmware.bin";
    const char* empty = "";
    const uint32_t* noSize = nullptr;
    int buffer = 0;
    const void* data = &buffer;
    kx_set_data_callback callback = someCallback;
    // Pointers to numbers are recorded by the value they point to (data_size:4096), a void pointer
    // or callback by its address, and a null pointer as nullptr. A C string gives its first
    // character only, so the path appears as "/". Booleans and enumerators appear as numbers.
    const std::string text =
        argumentText("device, data_size, n, ratio, path, empty, none, data, cb, async, type", data, &size, &negative,
                     ratio, path, empty, noSize, data, callback, true, KX_SENSOR_COLOR);
    EXPECT_EQ(text, "device:" + addressOf(data) + ", data_size:4096, n:-7, ratio:0.5, path:/, empty:, none:nullptr, " +
                        "data:" + addressOf(data) + ", cb:" + addressOf(reinterpret_cast<const void*>(callback)) +
                        ", async:1, type:2");
}

TEST(ArgumentText, SkipsBlanksAfterEachCommaAndLeavesTheRestOfTheNamesOut) {
    EXPECT_EQ(argumentText("reg,   value,mask", 1u, 2u, 3u), "reg:1, value:2, mask:3");
    // The values decide how many names are used: one value for two names records the first name
    // alone.
    EXPECT_EQ(argumentText("list, index", 0u), "list:0");
    EXPECT_EQ(argumentText(""), "");
    EXPECT_EQ(argumentText("context", nullptr), "context:nullptr");
}

TEST(ApiCall, ReturnsTheBodysResultAndLeavesTheErrorAddressAlone) {
    // A non-null marker that is never dereferenced; with it, even a write of null to the error
    // address would show.
    kx_error* sentinel = reinterpret_cast<kx_error*>(0x1);
    kx_error* error = sentinel;
    const int result = ApiCall("kx_something", &error, "n", 5).run(-1, [] { return 42; });
    EXPECT_EQ(result, 42);
    EXPECT_EQ(error, sentinel);
}

struct FailureCase {
    const char* name;
    // A plain function pointer, which the lambdas of the table convert to because they capture
    // nothing.
    void (*raise)();
    const char* message;
    uint32_t type;
};

class ApiCallFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(ApiCallFailures, StoreTheClassifiedRecordAndReturnTheFailureValue) {
    const FailureCase& c = GetParam();
    kx_error* error = nullptr;
    uint32_t index = 9;
    // The index is passed by address, yet the record must show its value 9.
    const uint32_t count = ApiCall("kx_device_list_device_count", &error, "list, index", nullptr, &index)
                               .run(0xFFFFFFFF, [&]() -> uint32_t {
                                   c.raise();
                                   // Differs from the failure value, so a body that ran to its end
                                   // could not pass for a failed one.
                                   return 0;
                               });
    EXPECT_EQ(count, 0xFFFFFFFFu);
    ASSERT_NE(error, nullptr);
    // Takes ownership only after the null check; the raw pointer stays usable while this lives.
    const ErrorPtr record(error);
    EXPECT_EQ(kx_error_status(error), KX_STATUS_ERROR);
    EXPECT_STREQ(kx_error_message(error), c.message);
    EXPECT_STREQ(kx_error_function(error), "kx_device_list_device_count");
    EXPECT_STREQ(kx_error_args(error), "list:nullptr, index:9");
    EXPECT_EQ(kx_error_exception_type(error), static_cast<kx_exception_type>(c.type));
}

// The library's own exceptions keep their own types, 6 and 3, while any other standard exception
// gets 9. A thrown int has no message to copy, so it gets a fixed text and also 9.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ApiCallFailures,
    testing::Values(FailureCase{"io", [] { throw io_exception("read failed"); }, "read failed", 6},
                    FailureCase{"invalid_value", [] { throw invalid_value_exception("bad value"); }, "bad value", 3},
                    FailureCase{"runtime_error", [] { throw std::runtime_error("index out of range!"); },
                                "index out of range!", 9},
                    FailureCase{"not_standard", [] { throw 17; }, "unknown error", 9}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(ApiCall, WithoutAnErrorAddressStillReturnsTheFailureValue) {
    const bool result =
        ApiCall("kx_device_get_bool_property", nullptr, "").run(false, []() -> bool { throw io_exception("gone"); });
    EXPECT_FALSE(result);
    bool ran = false;
    // A body without a result needs no failure value; its exception simply ends inside run().
    ApiCall("kx_delete_device", nullptr, "device", nullptr).run([&] {
        ran = true;
        throw std::runtime_error("nothing");
    });
    EXPECT_TRUE(ran);
}

TEST(ErrorRecord, CutsEachTextAfterItsTwoHundredAndFiftyFifthCharacter) {
    const std::string longText(300, 'x');
    // All three texts are 300 characters long, so each field's own cut is checked.
    const ErrorPtr record(newErrorRecord(1, longText.c_str(), longText.c_str(), longText.c_str(), 6));
    ASSERT_NE(record, nullptr);
    const std::string cut(255, 'x');
    EXPECT_EQ(kx_error_message(record.get()), cut);
    EXPECT_EQ(kx_error_function(record.get()), cut);
    EXPECT_EQ(kx_error_args(record.get()), cut);
    // The boundary from the other side: 255 characters fit and must not lose the last one.
    const std::string exact(255, 'y');
    const ErrorPtr fits(newErrorRecord(1, exact.c_str(), "f", "", 6));
    EXPECT_EQ(kx_error_message(fits.get()), exact);
    EXPECT_STREQ(kx_error_args(fits.get()), "");
}

TEST(ErrorRecord, AccessorsOfNoRecordGiveZeroAndNull) {
    EXPECT_EQ(kx_error_status(nullptr), KX_STATUS_OK);
    EXPECT_EQ(kx_error_message(nullptr), nullptr);
    EXPECT_EQ(kx_error_function(nullptr), nullptr);
    EXPECT_EQ(kx_error_args(nullptr), nullptr);
    EXPECT_EQ(static_cast<int>(kx_error_exception_type(nullptr)), 0);
    // Deleting no record must be harmless, as callers may clean up without checking whether an
    // error was stored.
    kx_delete_error(nullptr);
}

}  // namespace
}  // namespace libkxsensor::api
