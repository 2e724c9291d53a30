// The device functions of the flat interface over an emulated camera of each family.
#include <bit>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FlatApiBed.hpp"
#include "kxtest/Eventually.hpp"
#include "kxtest/TestDirectory.hpp"

namespace kxtest {
namespace {

// One camera family that has a device class, with what the tests need of its tables.
struct Family : EmulatedFamily {
    KXGlobalUnifiedProperty intProperty;  // an int property of its table
    KXGlobalUnifiedProperty rawData;      // a readable and writable raw-data block of its table
    // True if the camera keeps a clock the host can set; the time tests choose their expectations
    // by it.
    bool syncsTime;
    size_t upgradeImageSize;  // a size of firmware image its chip takes
};

// Each row starts with the braces of the EmulatedFamily base, then gives the four fields of Family
// in declaration order. The product id in the base must match the emulated camera, since the
// fixture opens the device by it.
std::vector<Family> familiesWithADeviceClass() {
    return {
        {{"Quilo", kxemu::quiloCamera({1, {1}}, "QL0001"), 0x0636},
         KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT,
         KX_RAW_DATA_REFERENCE_IMAGE,
         false,
         0x20000},
        {{"Quilo2", kxemu::quilo2Camera({1, {2}}, "QII0001"), 0x0660},
         KX_DEVICE_PROPERTY_LASER_PULSE_WIDTH_INT,
         KX_RAW_DATA_DEPTH_CALIB_FLASH_FILE,
         true,
         5000},
    };
}

// Gives each test one attached camera, opened through the whole chain of context, list and device.
// Tests set up the camera's side through engine() and call the flat functions on device(), so both
// ends of a request can be compared.
class DeviceApi : public FlatApiBed, public testing::WithParamInterface<Family> {
protected:
    void SetUp() override {
        FlatApiBed::SetUp();
        // A skip inside the base SetUp only returns from that function, so it has to be checked
        // here before anything is attached or opened.
        if (IsSkipped()) {
            return;
        }
        // The camera is attached before the context is made and the list queried, so that the list
        // can contain it.
        camera_ = &attach(GetParam().camera);
        context_ = createContext();
        list_ = queryDevices(context_.get());
        device_ = openDevice(list_.get(), GetParam().pid);
        ASSERT_NE(device_, nullptr);
    }
    // Handles go in the reverse order of their making, and all before the base tears down, so no
    // device is still open when the base class cleans up. Resetting empty handles is harmless,
    // which covers a skipped or failed SetUp.
    void TearDown() override {
        device_.reset();
        list_.reset();
        context_.reset();
        FlatApiBed::TearDown();
    }

    // Valid only after SetUp has attached the camera, because camera_ is null until then.
    kxemu::ProtocolEngine& engine() { return *camera_->engine(); }
    kx_device* device() { return device_.get(); }
    // The start of the argument text in most device error records; tests append the remaining
    // arguments to it.
    std::string deviceArgs() const { return "device:" + addressText(device_.get()); }

    // Points at the object attach returned by reference; the fixture does not delete it.
    kxemu::AttachedCamera* camera_ = nullptr;
    ContextHandle context_;
    DeviceListHandle list_;
    DeviceHandle device_;
};

// Keeps the bit pattern instead of converting the number: 1.5f gives 0x3FC00000, not 1.
uint32_t bitsOf(float value) { return std::bit_cast<uint32_t>(value); }

constexpr uint16_t kSetStructuredDataOpcode = 4;

// A code the device refuses a request with (lower codes are warnings that the host retries).
constexpr uint16_t kDeviceError = 0x8002;
// A warning that outlasts the host's retries: the request answers false.
const kxemu::ProtocolFault kLastingWarning{.times = 1000, .errorCode = 3};

TEST_P(DeviceApi, PropertiesOfEachTypeTravelAsOneThirtyTwoBitValue) {
    ErrorSlot error;
    // A current value of 2 checks that any nonzero number reads as true, not just 1. Writing false
    // must then store exactly 0.
    engine().setProperty(KX_DEVICE_PROPERTY_EMITTER_BOOL, {.current = 2, .max = 2});
    EXPECT_TRUE(kx_device_get_bool_property(device(), KX_DEVICE_PROPERTY_EMITTER_BOOL, error.out()));
    kx_device_set_bool_property(device(), KX_DEVICE_PROPERTY_EMITTER_BOOL, false, error.out());
    EXPECT_EQ(engine().property(KX_DEVICE_PROPERTY_EMITTER_BOOL)->current, 0);

    engine().setProperty(GetParam().intProperty, {.current = 5, .min = -10, .max = 10, .def = 3});
    EXPECT_EQ(kx_device_get_int_property(device(), GetParam().intProperty, error.out()), 5);
    // A negative number is sent and read back so that a lost sign would show in the engine or in
    // the result.
    kx_device_set_int_property(device(), GetParam().intProperty, -7, error.out());
    EXPECT_EQ(engine().property(GetParam().intProperty)->current, -7);
    EXPECT_EQ(kx_device_get_int_property(device(), GetParam().intProperty, error.out()), -7);

    // The engine stores plain 32-bit integers, so a float is put in as its bits. Reading must
    // reinterpret them: 1.5f is stored as 0x3FC00000 and must come back as 1.5f, not as a huge
    // number.
    engine().setProperty(KX_DEVICE_PROPERTY_LASER_CURRENT_FLOAT,
                         {.current = static_cast<int32_t>(bitsOf(1.5f)), .max = static_cast<int32_t>(bitsOf(4.0f))});
    EXPECT_EQ(kx_device_get_float_property(device(), KX_DEVICE_PROPERTY_LASER_CURRENT_FLOAT, error.out()), 1.5f);
    kx_device_set_float_property(device(), KX_DEVICE_PROPERTY_LASER_CURRENT_FLOAT, 2.25f, error.out());
    EXPECT_EQ(static_cast<uint32_t>(engine().property(KX_DEVICE_PROPERTY_LASER_CURRENT_FLOAT)->current), bitsOf(2.25f));
    EXPECT_FALSE(error.failed()) << error.message();
}

// All five fields of the integer and float ranges get different values, so two fields mixed up on
// the way would be noticed.
TEST_P(DeviceApi, RangesComeAsTheDeviceGivesThemAndBoolRangesAreFixed) {
    ErrorSlot error;
    engine().setProperty(GetParam().intProperty, {.current = 5, .min = -10, .max = 10, .step = 2, .def = 3});
    const KXIntPropertyRange ints = kx_device_get_int_property_range(device(), GetParam().intProperty, error.out());
    EXPECT_EQ(ints.cur, 5);
    EXPECT_EQ(ints.max, 10);
    EXPECT_EQ(ints.min, -10);
    EXPECT_EQ(ints.step, 2);
    EXPECT_EQ(ints.def, 3);

    const auto bits = [](float value) { return static_cast<int32_t>(bitsOf(value)); };
    engine().setProperty(
        KX_DEVICE_PROPERTY_LASER_CURRENT_FLOAT,
        {.current = bits(1.5f), .min = bits(0.5f), .max = bits(4.0f), .step = bits(0.25f), .def = bits(1.0f)});
    const KXFloatPropertyRange floats =
        kx_device_get_float_property_range(device(), KX_DEVICE_PROPERTY_LASER_CURRENT_FLOAT, error.out());
    EXPECT_EQ(floats.cur, 1.5f);
    EXPECT_EQ(floats.max, 4.0f);
    EXPECT_EQ(floats.min, 0.5f);
    EXPECT_EQ(floats.step, 0.25f);
    EXPECT_EQ(floats.def, 1.0f);

    // The device's own limits are deliberately odd here. Only the current value counts, with 5
    // read as true; the 3, 9, 0 and 0 are replaced by the fixed range of false to true, step true,
    // default false.
    engine().setProperty(KX_DEVICE_PROPERTY_EMITTER_BOOL, {.current = 5, .min = 3, .max = 9, .step = 0, .def = 0});
    const KXBoolPropertyRange bools =
        kx_device_get_bool_property_range(device(), KX_DEVICE_PROPERTY_EMITTER_BOOL, error.out());
    EXPECT_TRUE(bools.cur);
    EXPECT_TRUE(bools.max);
    EXPECT_FALSE(bools.min);
    EXPECT_TRUE(bools.step);
    EXPECT_FALSE(bools.def);
    EXPECT_FALSE(error.failed()) << error.message();
}

// Property 47 (time-of-flight exposure) is in no table of these families.
TEST_P(DeviceApi, ARefusedPropertyGivesEachFunctionsFailureValueAndRecord) {
    const KXGlobalUnifiedProperty id = KX_DEVICE_PROPERTY_TOF_EXPOSURE_TIME_INT;
    const std::string getterArgs = deviceArgs() + ", property_id:47";
    // Checks type, function name and argument text together, since each flat function fills in its
    // own. The function name is added to the messages to tell which call failed.
    const auto expectRecord = [](const ErrorSlot& error, const char* function, const std::string& args) {
        EXPECT_EQ(error.type(), KX_EXCEPTION_TYPE_UNSUPPORTED_OPERATION) << function;
        EXPECT_EQ(error.function(), function);
        EXPECT_EQ(error.args(), args) << function;
    };
    ErrorSlot error;
    EXPECT_FALSE(kx_device_get_bool_property(device(), id, error.out()));
    expectRecord(error, "kx_device_get_bool_property", getterArgs);
    EXPECT_EQ(kx_device_get_int_property(device(), id, error.out()), -1);
    expectRecord(error, "kx_device_get_int_property", getterArgs);
    // Passing no error slot must be allowed: the failure value comes back just the same.
    EXPECT_EQ(kx_device_get_int_property(device(), id, nullptr), -1);
    EXPECT_EQ(kx_device_get_float_property(device(), id, error.out()), -1.0f);
    expectRecord(error, "kx_device_get_float_property", getterArgs);
    // Setters return nothing, so the record is the only sign of failure. It adds the refused value
    // as text, with true written as 1.
    kx_device_set_int_property(device(), id, 12, error.out());
    expectRecord(error, "kx_device_set_int_property", getterArgs + ", property:12");
    kx_device_set_bool_property(device(), id, true, error.out());
    expectRecord(error, "kx_device_set_bool_property", getterArgs + ", property:1");
    kx_device_set_float_property(device(), id, 0.5f, error.out());
    expectRecord(error, "kx_device_set_float_property", getterArgs + ", property:0.5");

    const KXIntPropertyRange ints = kx_device_get_int_property_range(device(), id, error.out());
    expectRecord(error, "kx_device_get_int_property_range", "property_id:47");
    // The bitwise OR is zero only if all five fields are zero, so one check covers the whole
    // range.
    EXPECT_EQ(ints.cur | ints.max | ints.min | ints.step | ints.def, 0);
    const KXBoolPropertyRange bools = kx_device_get_bool_property_range(device(), id, error.out());
    EXPECT_FALSE(bools.cur || bools.max || bools.min || bools.step || bools.def);
    const KXFloatPropertyRange floats = kx_device_get_float_property_range(device(), id, error.out());
    EXPECT_EQ(floats.max, 0.0f);
    expectRecord(error, "kx_device_get_float_property_range", "property_id:47");

    EXPECT_FALSE(kx_device_is_property_supported(device(), id, error.out()));
}

// A failure can return a real value (-1 here), so the record is what tells.
TEST_P(DeviceApi, AFailedRequestOfASupportedPropertyIsAnIoRecord) {
    ErrorSlot error;
    // The scripted answer uses a code from the refusing range, so the request fails for a property
    // the device does support. That makes the record an IO one, not an unsupported operation.
    engine().script({.errorCode = kDeviceError, .errorText = "busy"});
    EXPECT_EQ(kx_device_get_int_property(device(), GetParam().intProperty, error.out()), -1);
    ASSERT_TRUE(error.failed());
    EXPECT_EQ(error.type(), KX_EXCEPTION_TYPE_IO);
    // The property now really holds -1, so the next read returns the same number as the failure
    // did, but with no error. Callers cannot tell the two apart by the value.
    engine().setProperty(GetParam().intProperty, {.current = -1, .min = -1});
    EXPECT_EQ(kx_device_get_int_property(device(), GetParam().intProperty, error.out()), -1);
    EXPECT_FALSE(error.failed());
}

TEST_P(DeviceApi, SupportedPropertiesByIndexAreTableRowsInIdOrder) {
    ErrorSlot error;
    const uint32_t count = kx_device_get_supported_property_count(device(), error.out());
    ASSERT_GT(count, 0u);
    // This is -1 read as unsigned; taken as a count it would make the loop below run over four
    // billion times.
    ASSERT_NE(count, 0xFFFFFFFFu);
    // Starting at -1 lets an id of 0 pass. The comparison in the loop is strict, so a repeated id
    // fails as well as one out of order.
    int32_t previous = -1;
    for (uint32_t i = 0; i < count; ++i) {
        const KXGlobalUnifiedPropertyItem item = kx_device_get_supported_property(device(), i, error.out());
        ASSERT_FALSE(error.failed()) << error.message();
        EXPECT_GT(static_cast<int32_t>(item.id), previous);
        previous = item.id;
        ASSERT_NE(item.name, nullptr);
        EXPECT_EQ(std::string(item.name).substr(0, 3), "KX_") << item.id;
        EXPECT_TRUE(kx_device_is_property_supported(device(), item.id, error.out())) << item.id;
        if (item.id == KX_DEVICE_PROPERTY_EMITTER_BOOL) {
            EXPECT_STREQ(item.name, "KX_DEVICE_PROPERTY_EMITTER_BOOL");
            EXPECT_EQ(item.type, KX_BOOL_PROPERTY);
        }
        if (item.id == KX_DATA_TYPE_VERSIONS) {
            EXPECT_EQ(item.type, KX_STRUCT_PROPERTY);
        }
    }

    // Valid indexes run from 0 to count - 1, so count itself is the first one refused. The item
    // returned is zeroed, and its name is null, so it must not be read as a string after a
    // failure.
    const KXGlobalUnifiedPropertyItem past = kx_device_get_supported_property(device(), count, error.out());
    EXPECT_EQ(error.message(), "index out of range!");
    EXPECT_EQ(error.type(), KX_EXCEPTION_TYPE_STD_EXCEPTION);
    EXPECT_EQ(error.function(), "kx_device_get_supported_property");
    EXPECT_EQ(error.args(), deviceArgs() + ", index:" + std::to_string(count));
    EXPECT_EQ(past.id, 0);
    EXPECT_EQ(past.name, nullptr);
}

TEST_P(DeviceApi, StructuredDataFitsTheCallersBufferOrFails) {
    const std::vector<uint8_t> stored = {1, 2, 3, 4, 5, 6, 7, 8};
    engine().setStructuredData(KX_DATA_TYPE_DEVICE_TEMPERATURE, stored);
    ErrorSlot error;
    std::vector<uint8_t> buffer(64, 0xEE);
    // The size works both ways: it goes in as the capacity, 64, and comes back as the length of
    // the data, 8. It has to be set again before every read.
    uint32_t size = static_cast<uint32_t>(buffer.size());
    kx_device_get_structured_data(device(), KX_DATA_TYPE_DEVICE_TEMPERATURE, buffer.data(), &size, error.out());
    ASSERT_FALSE(error.failed()) << error.message();
    ASSERT_EQ(size, stored.size());
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + size), stored);

    const std::vector<uint8_t> written = {9, 8, 7, 6, 5, 4, 3, 2};
    kx_device_set_structured_data(device(), KX_DATA_TYPE_DEVICE_TEMPERATURE, written.data(),
                                  static_cast<uint32_t>(written.size()), error.out());
    EXPECT_FALSE(error.failed()) << error.message();
    EXPECT_EQ(engine().structuredData(KX_DATA_TYPE_DEVICE_TEMPERATURE), written);

    // An answer longer than the buffer fails; nothing past the capacity is written.
    engine().setStructuredData(KX_DATA_TYPE_DEVICE_TEMPERATURE, std::vector<uint8_t>(40, 0x11));
    // The buffer really has 24 bytes but only 16 are declared, so the last 8 act as a guard. With
    // a 40-byte answer, any write past the declared capacity would change their 0xEE fill.
    std::vector<uint8_t> small(24, 0xEE);
    size = 16;
    kx_device_get_structured_data(device(), KX_DATA_TYPE_DEVICE_TEMPERATURE, small.data(), &size, error.out());
    EXPECT_TRUE(error.failed());
    EXPECT_EQ(error.function(), "kx_device_get_structured_data");
    EXPECT_EQ(error.args(), deviceArgs() + ", property_id:1003, data:" + addressText(small.data()) + ", data_size:16");
    EXPECT_EQ(std::vector<uint8_t>(small.begin() + 16, small.end()), std::vector<uint8_t>(8, 0xEE));
}

// What the chunk and progress callbacks of one transfer delivered.
struct TransferLog {
    std::mutex mutex;
    std::vector<uint8_t> data;
    std::vector<int> states;
    void* userData = nullptr;

    // Appends each chunk in order of arrival, so data ends up as the whole block. A call may
    // report a state with no chunk or no bytes; the state is still recorded, because the final one
    // decides when the transfer is over.
    static void chunk(KXDataTranState state, KXDataChunk* chunk, void* userData) {
        auto* self = static_cast<TransferLog*>(userData);
        std::lock_guard lock(self->mutex);
        self->userData = userData;
        self->states.push_back(state);
        if (chunk != nullptr && chunk->data != nullptr) {
            self->data.insert(self->data.end(), chunk->data, chunk->data + chunk->size);
        }
    }
    static void progress(KXDataTranState state, uint8_t, void* userData) {
        auto* self = static_cast<TransferLog*>(userData);
        std::lock_guard lock(self->mutex);
        self->userData = userData;
        self->states.push_back(state);
    }
    // A transfer is over when its latest state is DONE or negative, the latter meaning failure.
    // Waiting on both lets a failed transfer stop the wait early, and the test then checks which
    // of the two it was.
    bool ended() {
        std::lock_guard lock(mutex);
        return !states.empty() && (states.back() == KX_DATA_TRAN_STAT_DONE || states.back() < 0);
    }
    int lastState() {
        std::lock_guard lock(mutex);
        // The value 99 stands for no report yet, so it cannot be taken for DONE or for a failure,
        // which is negative.
        return states.empty() ? 99 : states.back();
    }
};

// Adds nothing to the fixture; a suite name of its own keeps the transfer tests together, and it
// has to be instantiated separately.
class DeviceTransfers : public DeviceApi {};

TEST_P(DeviceTransfers, RawDataIsReadAndWrittenInChunksSynchronouslyAndInTheBackground) {
    const std::vector<uint8_t> block = kxemu::patternBytes(2016, 7);
    engine().setRawData(GetParam().rawData, block);
    ErrorSlot error;
    for (const bool async : {false, true}) {
        // A new log for each pass keeps the chunks of the two transfers apart. The wait below must
        // come before it leaves scope, since in the background pass the call can return while
        // chunks are still arriving.
        TransferLog read;
        EXPECT_TRUE(kx_device_get_raw_data(device(), GetParam().rawData, TransferLog::chunk, async, &read, error.out()))
            << error.message();
        ASSERT_TRUE(eventually([&] { return read.ended(); })) << "async " << async;
        EXPECT_EQ(read.lastState(), KX_DATA_TRAN_STAT_DONE);
        // The pointer given by the caller must reach the callback unchanged, as it is the only way
        // a plain function can find its log.
        EXPECT_EQ(read.userData, &read);
        EXPECT_EQ(read.data, block);
    }

    // The replacement is shorter than the 2016 bytes stored before, so the comparison also checks
    // that the write sets the length of the block and leaves no old tail.
    const std::vector<uint8_t> replacement = kxemu::patternBytes(1500, 8);
    for (const bool async : {false, true}) {
        TransferLog write;
        EXPECT_TRUE(kx_device_set_raw_data(device(), GetParam().rawData, replacement.data(),
                                           static_cast<uint32_t>(replacement.size()), TransferLog::progress, async,
                                           &write, error.out()))
            << error.message();
        ASSERT_TRUE(eventually([&] { return write.ended(); })) << "async " << async;
        EXPECT_EQ(write.lastState(), KX_DATA_TRAN_STAT_DONE);
        EXPECT_EQ(engine().rawData(GetParam().rawData), replacement);
    }
    // Without a callback the transfer runs and reports nowhere.
    EXPECT_TRUE(kx_device_get_raw_data(device(), GetParam().rawData, nullptr, false, nullptr, error.out()));
}

TEST_P(DeviceTransfers, FlashIsReadAndWrittenSynchronouslyAndInTheBackground) {
    // Protection is switched off in the engine first, so that the writes below are not turned down
    // because of it.
    engine().setProperty(KX_DEVICE_PROPERTY_FLASH_WRITE_PROTECTION_BOOL, {.current = 0});
    const uint32_t offset = 0x20000;
    ErrorSlot error;
    for (const bool async : {false, true}) {
        // Each pass uses its own pattern. With one pattern for both, the background pass would
        // succeed on the bytes left by the synchronous one.
        const std::vector<uint8_t> image = kxemu::patternBytes(3000, async ? 2 : 1);
        TransferLog write;
        EXPECT_TRUE(kx_device_write_flash(device(), offset, image.data(), static_cast<uint32_t>(image.size()),
                                          TransferLog::progress, async, &write, error.out()))
            << error.message();
        ASSERT_TRUE(eventually([&] { return write.ended(); })) << "async " << async;
        EXPECT_EQ(write.lastState(), KX_DATA_TRAN_STAT_DONE);
        // The flash is compared inside the engine before it is read through the interface, which
        // separates a bad write from a bad read.
        EXPECT_EQ(engine().flash(offset, 3000), image);

        TransferLog read;
        EXPECT_TRUE(kx_device_read_flash(device(), offset, 3000, TransferLog::chunk, async, &read, error.out()));
        ASSERT_TRUE(eventually([&] { return read.ended(); })) << "async " << async;
        EXPECT_EQ(read.data, image);
    }
}

// Addresses and values differ in every call, so arguments passed in the wrong order would end up
// in a register the test does not look at.
TEST_P(DeviceTransfers, RegistersGoThroughInTheDevicesOrderAndFailuresAreRecords) {
    ErrorSlot error;
    engine().setAhbRegister(0x40, 0x12345678);
    uint32_t value = 0;
    kx_device_read_ahb(device(), 0x40, 0xFFFFFFFF, &value, error.out());
    EXPECT_EQ(value, 0x12345678u);
    kx_device_write_ahb(device(), 0x44, 0xFFFFFFFF, 0xCAFE, error.out());
    EXPECT_EQ(engine().ahbRegister(0x44), 0xCAFEu);
    engine().setI2cRegister(3, 0x10, 0x55);
    kx_device_read_i2c(device(), 3, 0x10, 0xFF, &value, error.out());
    EXPECT_EQ(value, 0x55u);
    kx_device_write_i2c(device(), 3, 0x11, 0xFF, 0x66, error.out());
    EXPECT_EQ(engine().i2cRegister(3, 0x11), 0x66u);
    EXPECT_FALSE(error.failed()) << error.message();

    // Stays in force for both failing calls below, the read and the write, because it lasts for
    // 1000 answers.
    engine().script(kLastingWarning);
    value = 77;
    kx_device_read_ahb(device(), 0x40, 0xFF, &value, error.out());
    EXPECT_EQ(error.message(), "read AHB failed!");
    EXPECT_EQ(error.type(), KX_EXCEPTION_TYPE_UNSUPPORTED_OPERATION);
    // The record prints what the output word holds, so the expected text is built from value after
    // the call and not from the 77 set before. Register 0x40 and mask 0xFF appear in decimal, as
    // 64 and 255.
    EXPECT_EQ(error.args(), "reg:64, value:" + std::to_string(value) + ", mask:255");
    kx_device_write_i2c(device(), 3, 0x11, 0xF0, 0x1, error.out());
    EXPECT_EQ(error.message(), "write I2C failed!");
    // The record names the value before the mask, while the call takes the mask first: 0xF0 is the
    // mask 240 and 0x1 the value.
    EXPECT_EQ(error.args(), "module_id:3, reg:17, value:1, mask:240");
    // Without this, later requests to the camera would go on meeting the scripted warning.
    engine().clearScript();
}

// What an upgrade or file transfer reported.
struct ProgressLog {
    std::mutex mutex;
    std::vector<int> states;
    std::vector<std::string> messages;

    static void report(int state, const char* message, void* userData) {
        auto* self = static_cast<ProgressLog*>(userData);
        std::lock_guard lock(self->mutex);
        self->states.push_back(state);
        // Stores a copy of the text, so the log does not depend on how long the message lives. The
        // message must not be null.
        self->messages.emplace_back(message);
    }
    // Upgrades and file transfers have different state types, so each needs a callback of its own
    // signature; both only forward to report().
    static void upgrade(KXUpgradeState state, const char* message, uint8_t, void* userData) {
        report(state, message, userData);
    }
    static void file(KXFileTranState state, const char* message, uint8_t, void* userData) {
        report(state, message, userData);
    }
    int last() {
        std::lock_guard lock(mutex);
        return states.empty() ? 99 : states.back();
    }
};

// A missing path is an invalid value, found before any work starts. In the record a null path is
// written as nullptr and the async flag as 0 or 1.
TEST_P(DeviceApi, UpgradeAndFileTransferNeedTheirPaths) {
    ErrorSlot error;
    ProgressLog progress;
    EXPECT_FALSE(kx_device_upgrade(device(), nullptr, ProgressLog::upgrade, false, &progress, error.out()));
    EXPECT_EQ(error.message(), "path is NULL!");
    EXPECT_EQ(error.type(), KX_EXCEPTION_TYPE_INVALID_VALUE);
    EXPECT_EQ(error.args(), "path:nullptr, async:0");
    EXPECT_FALSE(kx_device_send_file_to_destination(device(), "/tmp/a", nullptr, ProgressLog::file, true, &progress,
                                                    error.out()));
    EXPECT_EQ(error.message(), "dst_path is NULL!");
    EXPECT_EQ(error.args(), "file_path:/, dst_path:nullptr, async:1");
    // Neither call started a transfer, so the callback never ran and the list can be read without
    // the lock.
    EXPECT_TRUE(progress.states.empty());
}

// The image has a size the family's chip accepts, 131072 bytes for Quilo and 5000 for Quilo2; its
// content is just filler.
TEST_P(DeviceApi, AnUpgradeReportsThroughTheCallbackSynchronouslyAndInTheBackground) {
    engine().setProperty(KX_DEVICE_PROPERTY_FLASH_WRITE_PROTECTION_BOOL, {.current = 0});
    const std::string image = writeFile("firmware/image.bin", std::string(GetParam().upgradeImageSize, 'x')).string();
    ErrorSlot error;
    for (const bool async : {false, true}) {
        ProgressLog progress;
        EXPECT_TRUE(kx_device_upgrade(device(), image.c_str(), ProgressLog::upgrade, async, &progress, error.out()))
            << error.message();
        // Stops at success or at any negative state, so a failed upgrade is reported by the next
        // check instead of running into the time limit.
        ASSERT_TRUE(eventually([&] { return progress.last() == KX_UPGRADE_STAT_DONE || progress.last() < 0; }));
        EXPECT_EQ(progress.last(), KX_UPGRADE_STAT_DONE) << "async " << async;
    }
    EXPECT_FALSE(error.failed());
}

// The first-generation chip takes images of two sizes only.
TEST_F(FlatApiBed, AQuiloRefusesAnUpgradeImageOfAnotherSize) {
    attach(kxemu::quiloCamera({1, {1}}, "QL0001"));
    ContextHandle context = createContext();
    DeviceListHandle list = queryDevices(context.get());
    DeviceHandle device = openDevice(list.get(), 0x0636);
    ASSERT_NE(device, nullptr);
    const std::string image = writeFile("firmware/short.bin", std::string(1000, 'x')).string();
    ErrorSlot error;
    ProgressLog progress;
    EXPECT_FALSE(kx_device_upgrade(device.get(), image.c_str(), ProgressLog::upgrade, false, &progress, error.out()));
    EXPECT_EQ(progress.last(), KX_UPGRADE_ERR_VERIFY);
    EXPECT_EQ(progress.messages, std::vector<std::string>{"firmware is not valid!"});
    EXPECT_FALSE(error.failed());
}

// Neither Quilo family has file transfer.
TEST_P(DeviceApi, AFamilyWithoutFileTransferAnswersFalse) {
    // The file really exists, so the answer of false cannot be put down to a missing source.
    const std::string file = writeFile("files/one.bin", "content").string();
    ErrorSlot error;
    EXPECT_FALSE(kx_device_send_file_to_destination(device(), file.c_str(), "/data/one.bin", nullptr, false, nullptr,
                                                    error.out()));
    EXPECT_FALSE(error.failed());
}

// A valid callback for registration; the test is about accepting a function, not about what it
// receives.
void ignoreState(DEVICE_STATE, void*) {}

TEST_P(DeviceApi, StateCallbacksNeedAFunctionAndTheStateIsReadFromTheDevice) {
    ErrorSlot error;
    kx_device_state_changed(device(), nullptr, nullptr, error.out());
    EXPECT_EQ(error.message(), "callback is NULL!");
    EXPECT_EQ(error.args(), deviceArgs());
    // Registering is done twice on purpose: a second registration must be accepted without an
    // error.
    kx_device_state_changed(device(), ignoreState, nullptr, error.out());
    kx_device_state_changed(device(), ignoreState, nullptr, error.out());
    EXPECT_FALSE(error.failed());

    // These families keep no device state (structured data 1025).
    const DEVICE_STATE state = kx_device_get_device_state(device(), error.out());
    EXPECT_EQ(error.type(), KX_EXCEPTION_TYPE_UNSUPPORTED_OPERATION);
    EXPECT_EQ(error.function(), "kx_device_get_device_state");
    // On failure the returned structure is fully zeroed, including its 256 data bytes, so a caller
    // that ignores the error reads no leftover memory.
    EXPECT_EQ(state.state, 0u);
    EXPECT_EQ(std::vector<uint8_t>(state.data, state.data + sizeof state.data), std::vector<uint8_t>(256, 0));
}

// A time of 0 goes with the unsupported record, so a successful sync must give at least 1 to be
// told from it.
TEST_P(DeviceApi, TimeSyncGivesTheRoundTripOrAnUnsupportedRecord) {
    ErrorSlot error;
    const uint64_t roundTrip = kx_device_sync_device_time(device(), error.out());
    if (GetParam().syncsTime) {
        EXPECT_FALSE(error.failed()) << error.message();
        EXPECT_GE(roundTrip, 1u);
    } else {
        EXPECT_EQ(roundTrip, 0u);
        EXPECT_EQ(error.message(), "unsupported syncDeviceTime!");
        EXPECT_EQ(error.type(), KX_EXCEPTION_TYPE_UNSUPPORTED_OPERATION);
    }
}

// Counts the requests that set the device clock. The structured-data opcode is shared by other
// settings, so the id in the first four payload bytes has to match too. A shorter payload leaves
// the id at 0, and nothing is read past its end.
size_t timeWrites(const kxemu::ProtocolEngine& engine) {
    size_t writes = 0;
    for (const kxemu::ExchangeRecord& exchange : engine.exchanges()) {
        uint32_t id = 0;
        if (exchange.payload.size() >= 4) {
            std::memcpy(&id, exchange.payload.data(), 4);
        }
        writes += exchange.opcode == kSetStructuredDataOpcode && id == KX_DATA_TYPE_DEVICE_TIME ? 1 : 0;
    }
    return writes;
}

TEST_P(DeviceApi, MultiDeviceSyncSetsTheClocksOfTheOpenCamerasThatKeepOne) {
    // Clears the exchanges made while the camera was opened, so that only clock writes caused by
    // the sync calls are counted.
    engine().clearLog();
    ErrorSlot error;
    kx_enable_multi_device_sync(context_.get(), 0, error.out());
    EXPECT_FALSE(error.failed()) << error.message();
    if (!GetParam().syncsTime) {
        // Asking for a sync is no error even if the open camera keeps no clock; it simply gets no
        // write.
        EXPECT_EQ(timeWrites(engine()), 0u);
        return;
    }
    // A single sync may take more than one write, so its count becomes the unit. If it is 1, the
    // check below waits for a total of 4, meaning three more after the first, which a single
    // further sync could not supply.
    const size_t once = timeWrites(engine());
    EXPECT_GE(once, 1u);
    kx_enable_multi_device_sync(context_.get(), 5, error.out());
    EXPECT_TRUE(eventually([&] { return timeWrites(engine()) >= 4 * once; }));
    kx_enable_multi_device_sync(context_.get(), 0, error.out());
    EXPECT_FALSE(error.failed()) << error.message();
}

// Nearly every field gets a value of its own, so a field cut from the wrong place in the block
// gives a wrong number. Fields not named here are zero.
CAMERA_PARA cameraParameters() {
    CAMERA_PARA p{};
    p.depthFx = 570.5f;
    p.depthFy = 571.5f;
    p.depthCx = 320.25f;
    p.depthCy = 240.75f;
    p.colorFx = 600.5f;
    p.colorFy = 601.5f;
    p.colorCx = 330.25f;
    p.colorCy = 250.75f;
    for (int i = 0; i < 9; ++i) {
        // The rotation runs from 0.1 to 0.9, so the middle element, index 4, is 0.1 times 5, which
        // rounds to exactly 0.5f.
        p.rot[i] = 0.1f * static_cast<float>(i + 1);
    }
    p.trans[0] = -25.0f;
    p.trans[1] = 0.5f;
    p.trans[2] = 1.5f;
    p.depthK1 = 0.01f;
    p.depthK2 = 0.02f;
    p.depthP1 = 0.03f;
    p.depthP2 = 0.04f;
    p.depthK3 = 0.05f;
    p.colorK1 = 0.11f;
    p.colorK2 = 0.12f;
    p.colorP1 = 0.13f;
    p.colorP2 = 0.14f;
    p.colorK3 = 0.15f;
    p.colorWidth = 1920;
    p.colorHeight = 1080;
    p.depthWidth = 0x10280;  // the record keeps the low 16 bits: 640
    p.depthHeight = 480;
    return p;
}

TEST_P(DeviceApi, CameraParametersAreCutFromTheDevicesBlock) {
    const CAMERA_PARA p = cameraParameters();
    // The device's block is the plain memory image of the structure, so its size and layout must
    // match CAMERA_PARA byte for byte.
    std::vector<uint8_t> block(sizeof p);
    std::memcpy(block.data(), &p, sizeof p);
    engine().setStructuredData(KX_DATA_TYPE_CAMERA_PARA, block);
    ErrorSlot error;

    const KXCameraIntrinsic depth = kx_device_get_camera_intrinsic(device(), KX_SENSOR_DEPTH, error.out());
    EXPECT_EQ(depth.fx, 570.5f);
    EXPECT_EQ(depth.cy, 240.75f);
    // The block holds 0x10280, which is 66176; with the upper bits dropped 0x0280 remains, which
    // is 640.
    EXPECT_EQ(depth.width, 640);
    EXPECT_EQ(depth.height, 480);
    const KXCameraIntrinsic color = kx_device_get_camera_intrinsic(device(), KX_SENSOR_COLOR, error.out());
    EXPECT_EQ(color.fx, 600.5f);
    EXPECT_EQ(color.width, 1920);
    const KXCameraDistortion distortion = kx_device_get_camera_distortion(device(), KX_SENSOR_DEPTH, error.out());
    EXPECT_EQ(distortion.k1, 0.01f);
    EXPECT_EQ(distortion.k3, 0.05f);
    // No k4 is set in the block, and the result must show 0 there rather than a neighbouring
    // value.
    EXPECT_EQ(distortion.k4, 0.0f);
    EXPECT_EQ(distortion.p2, 0.04f);
    const KXD2CTransform transform = kx_device_get_d2c_transform(device(), error.out());
    EXPECT_EQ(transform.rot[4], 0.5f);
    EXPECT_EQ(transform.trans[0], -25.0f);
    EXPECT_FALSE(error.failed()) << error.message();

    // A motion sensor has no intrinsics in the block, so the call fails with a record and a zeroed
    // result.
    const KXCameraIntrinsic motion = kx_device_get_camera_intrinsic(device(), KX_SENSOR_ACCEL, error.out());
    EXPECT_EQ(error.message(), "unsuppoted get intrinsic parmas for this seneor type");
    EXPECT_EQ(error.args(), deviceArgs() + ", sensor_type:4");
    EXPECT_EQ(motion.fx, 0.0f);
    EXPECT_EQ(motion.width, 0);
}

// Each call gives a separate handle for the same sensor, and each is owned and released on its
// own.
TEST_P(DeviceApi, SensorsComeAsNewHandlesAndAMissingOneIsNoError) {
    ErrorSlot error;
    SensorHandle first(kx_device_get_sensor(device(), KX_SENSOR_DEPTH, error.out()));
    SensorHandle second(kx_device_get_sensor(device(), KX_SENSOR_DEPTH, error.out()));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    SensorListHandle sensors(kx_device_get_sensor_list(device(), error.out()));
    EXPECT_NE(sensors, nullptr);
    // Starts as null and must stay null: a sensor the camera lacks is told by the null result
    // alone, so callers have to check the handle and not just the error.
    kx_error* untouched = nullptr;
    EXPECT_EQ(kx_device_get_sensor(device(), KX_SENSOR_ACCEL, &untouched), nullptr);
    EXPECT_EQ(untouched, nullptr);
    EXPECT_FALSE(error.failed());
}

TEST_P(DeviceApi, TheDevicesInfoCarriesTheCamerasVersionRecord) {
    ErrorSlot error;
    DeviceInfoHandle info(kx_device_get_device_info(device(), error.out()));
    ASSERT_NE(info, nullptr);
    // Expected values come from the emulated camera's own description, so the test follows any
    // change to the family table.
    EXPECT_STREQ(kx_device_info_serial_number(info.get(), error.out()),
                 GetParam().camera.devices.front().serial.c_str());
    EXPECT_STREQ(kx_device_info_firmware_version(info.get(), error.out()), "1.0.0");
    EXPECT_STREQ(kx_device_info_name(info.get(), error.out()), GetParam().camera.name.c_str());
    EXPECT_EQ(kx_device_info_pid(info.get(), error.out()), GetParam().pid);
    EXPECT_FALSE(error.failed());
}

// The suffix of each test name is the printed parameter, so Family must print as letters, digits
// or underscores, and differently for each row.
INSTANTIATE_TEST_SUITE_P(Families, DeviceApi, testing::ValuesIn(familiesWithADeviceClass()),
                         testing::PrintToStringParamName());
// GoogleTest does not pass an instantiation on to a derived suite, so without this one the
// transfer tests would not run. The tests of DeviceApi are not repeated by it.
INSTANTIATE_TEST_SUITE_P(Families, DeviceTransfers, testing::ValuesIn(familiesWithADeviceClass()),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace kxtest
