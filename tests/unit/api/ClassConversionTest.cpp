// Which class members turn the exceptions of the internal objects into kx::Error, with which
// name and argument text, and which let them through unchanged.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <kavrix/KavrixSDK.h>
#include <kavrix/KavrixSDK.hpp>

#include "ScriptedObjects.hpp"
#include "common/Types.hpp"
#include "impl/ClassCall.hpp"
#include "impl/ClassHolders.hpp"

namespace kxtest {
namespace {

// Public device and sensor objects around scripted internals. The test keeps its own shared
// pointers, so it can change how the internals behave after they are wrapped. The order of the
// fields matters: the two wrappers are initialized from the pointers declared above them.
struct Scripted {
    std::shared_ptr<ScriptedDevice> device = std::make_shared<ScriptedDevice>();
    std::shared_ptr<ScriptedSensor> sensor = std::make_shared<ScriptedSensor>(KX_SENSOR_DEPTH);
    kx::Device deviceObject{std::unique_ptr<kx::DeviceImpl>(new kx::DeviceImpl{device})};
    kx::Sensor sensorObject{std::unique_ptr<kx::SensorImpl>(new kx::SensorImpl{sensor})};

    // Sets both objects, so a row of the table works the same whether its call ends in the device
    // or in the sensor.
    void raise(Raise raise) {
        device->raise = raise;
        sensor->raise = raise;
    }
};

// One converting member: its qualified name, the argument text its call below records and the call.
struct Member {
    // Serves twice: as the expected function name of the error and as the source of the test's own
    // name.
    const char* function;
    const char* args;
    // Gets the scripted objects as an argument instead of capturing them, so each test can pass a
    // fresh set.
    std::function<void(Scripted&)> call;
};

// One id serves the bool, int and float members alike, which is why "propertyId:47" recurs
// throughout the table.
const auto kId = KX_DEVICE_PROPERTY_TOF_EXPOSURE_TIME_INT;  // 47

// The table behind the three parameterized tests below, with one row per member. A member that
// starts to convert needs a row here to be covered; a change to a recorded argument name or to the
// number of recorded arguments has to be made in its row too.
std::vector<Member> convertingMembers() {
    // The register reads capture this pointer by value, since their lambdas run long after this
    // function has returned.
    uint32_t* noValue = nullptr;
    // The argument text follows what the member records, not its full signature. "nullptr" stands
    // where no argument is recorded, even for Sensor::start, which takes two. readFlash(4096, 16,
    // ...) records the offset alone. Strings shrink to their first character, so "fw.bin" shows as
    // "f" and "/data/a.txt" as "/". The second argument of a setter is called "value" on the
    // device but "property" on the sensor.
    return {
        {"kx::Device::isPropertySupported", "propertyId:47",
         [](Scripted& s) { s.deviceObject.isPropertySupported(kId); }},
        {"kx::Device::getSupportedPropertyCount", "nullptr",
         [](Scripted& s) { s.deviceObject.getSupportedPropertyCount(); }},
        {"kx::Device::getSupportedProperty", "index:3", [](Scripted& s) { s.deviceObject.getSupportedProperty(3); }},
        {"kx::Device::getBoolProperty", "propertyId:47", [](Scripted& s) { s.deviceObject.getBoolProperty(kId); }},
        {"kx::Device::getIntProperty", "propertyId:47", [](Scripted& s) { s.deviceObject.getIntProperty(kId); }},
        {"kx::Device::getFloatProperty", "propertyId:47", [](Scripted& s) { s.deviceObject.getFloatProperty(kId); }},
        {"kx::Device::setBoolProperty", "propertyId:47, value:1",
         [](Scripted& s) { s.deviceObject.setBoolProperty(kId, true); }},
        {"kx::Device::setIntProperty", "propertyId:47, value:-3",
         [](Scripted& s) { s.deviceObject.setIntProperty(kId, -3); }},
        {"kx::Device::setFloatProperty", "propertyId:47, value:0.5",
         [](Scripted& s) { s.deviceObject.setFloatProperty(kId, 0.5f); }},
        {"kx::Device::getIntPropertyRange", "propertyId:47",
         [](Scripted& s) { s.deviceObject.getIntPropertyRange(kId); }},
        {"kx::Device::getFloatPropertyRange", "propertyId:47",
         [](Scripted& s) { s.deviceObject.getFloatPropertyRange(kId); }},
        {"kx::Device::getBoolPropertyRange", "propertyId:47",
         [](Scripted& s) { s.deviceObject.getBoolPropertyRange(kId); }},
        {"kx::Device::getStructuredData", "propertyId:1000",
         [](Scripted& s) { s.deviceObject.getStructuredData(KX_DATA_TYPE_VERSIONS, nullptr, nullptr); }},
        {"kx::Device::setStructuredData", "propertyId:1000",
         [](Scripted& s) { s.deviceObject.setStructuredData(KX_DATA_TYPE_VERSIONS, nullptr, 0); }},
        {"kx::Device::getRawData", "propertyId:4001",
         [](Scripted& s) { s.deviceObject.getRawData(KX_RAW_DATA_REFERENCE_IMAGE, nullptr, true); }},
        {"kx::Device::setRawData", "propertyId:4001",
         [](Scripted& s) { s.deviceObject.setRawData(KX_RAW_DATA_REFERENCE_IMAGE, nullptr, 0, nullptr, true); }},
        {"kx::Device::readFlash", "offset:4096", [](Scripted& s) { s.deviceObject.readFlash(4096, 16, nullptr); }},
        {"kx::Device::writeFlash", "offset:4096",
         [](Scripted& s) { s.deviceObject.writeFlash(4096, nullptr, 0, nullptr); }},
        {"kx::Device::readAHB", "reg:16, mask:255",
         [noValue](Scripted& s) { s.deviceObject.readAHB(16, 255, noValue); }},
        {"kx::Device::writeAHB", "reg:16, mask:255, value:7", [](Scripted& s) { s.deviceObject.writeAHB(16, 255, 7); }},
        {"kx::Device::readI2C", "moduleId:2, reg:16, mask:255",
         [noValue](Scripted& s) { s.deviceObject.readI2C(2, 16, 255, noValue); }},
        {"kx::Device::writeI2C", "moduleId:2, reg:16, mask:255, value:7",
         [](Scripted& s) { s.deviceObject.writeI2C(2, 16, 255, 7); }},
        {"kx::Device::syncDeviceTime", "nullptr", [](Scripted& s) { s.deviceObject.syncDeviceTime(); }},
        {"kx::Device::deviceUpgrade", "filePath:f",
         [](Scripted& s) { s.deviceObject.deviceUpgrade("fw.bin", nullptr); }},
        {"kx::Device::sendFile", "filePath:a, dstPath:/",
         [](Scripted& s) { s.deviceObject.sendFile("a.txt", "/data/a.txt", nullptr); }},
        {"kx::Device::getCameraIntrinsic", "sensorType:2",
         [](Scripted& s) { s.deviceObject.getCameraIntrinsic(KX_SENSOR_COLOR); }},
        {"kx::Device::getCameraDistortion", "sensorType:3",
         [](Scripted& s) { s.deviceObject.getCameraDistortion(KX_SENSOR_DEPTH); }},
        {"kx::Device::getD2CTransform", "nullptr", [](Scripted& s) { s.deviceObject.getD2CTransform(); }},
        {"kx::Sensor::getStreamProfileList", "nullptr", [](Scripted& s) { s.sensorObject.getStreamProfileList(); }},
        {"kx::Sensor::start", "nullptr",
         [](Scripted& s) { s.sensorObject.start(nullptr, [](std::shared_ptr<kx::Frame>) {}); }},
        {"kx::Sensor::stop", "nullptr", [](Scripted& s) { s.sensorObject.stop(); }},
        {"kx::Sensor::isPropertySupported", "propertyId:47",
         [](Scripted& s) { s.sensorObject.isPropertySupported(kId); }},
        {"kx::Sensor::getSupportedPropertyCount", "nullptr",
         [](Scripted& s) { s.sensorObject.getSupportedPropertyCount(); }},
        {"kx::Sensor::getSupportedProperty", "index:3", [](Scripted& s) { s.sensorObject.getSupportedProperty(3); }},
        {"kx::Sensor::getBoolProperty", "propertyId:47", [](Scripted& s) { s.sensorObject.getBoolProperty(kId); }},
        {"kx::Sensor::getIntProperty", "propertyId:47", [](Scripted& s) { s.sensorObject.getIntProperty(kId); }},
        {"kx::Sensor::getFloatProperty", "propertyId:47", [](Scripted& s) { s.sensorObject.getFloatProperty(kId); }},
        {"kx::Sensor::setBoolProperty", "propertyId:47, property:0",
         [](Scripted& s) { s.sensorObject.setBoolProperty(kId, false); }},
        {"kx::Sensor::setIntProperty", "propertyId:47, property:9",
         [](Scripted& s) { s.sensorObject.setIntProperty(kId, 9); }},
        {"kx::Sensor::setFloatProperty", "propertyId:47, property:1.25",
         [](Scripted& s) { s.sensorObject.setFloatProperty(kId, 1.25f); }},
        {"kx::Sensor::getIntPropertyRange", "propertyId:47",
         [](Scripted& s) { s.sensorObject.getIntPropertyRange(kId); }},
        {"kx::Sensor::getFloatPropertyRange", "propertyId:47",
         [](Scripted& s) { s.sensorObject.getFloatPropertyRange(kId); }},
        {"kx::Sensor::getBoolPropertyRange", "propertyId:47",
         [](Scripted& s) { s.sensorObject.getBoolPropertyRange(kId); }},
    };
}

// Adds nothing to the base class; it exists so that the tests can be run once for each row.
class ConvertingMember : public testing::TestWithParam<Member> {};

TEST_P(ConvertingMember, TurnsALibraryExceptionIntoAnErrorWithItsNameArgumentsMessageAndType) {
    Scripted scripted;
    // Has to be set before the call; the scripted objects then fail with the library's I/O
    // exception, whose message is "read failed".
    scripted.raise(Raise::Library);
    try {
        GetParam().call(scripted);
        // FAIL() records the failure and returns from the test, so it is not itself caught by the
        // handler below.
        FAIL() << "no exception";
    } catch (const kx::Error& error) {
        EXPECT_STREQ(error.getFunction(), GetParam().function);
        EXPECT_EQ(error.getArgs(), GetParam().args);
        EXPECT_EQ(error.getMessage(), "read failed");
        EXPECT_EQ(error.getExceptionType(), static_cast<uint32_t>(KX_EXCEPTION_TYPE_IO));
        // what() must not be the bare message; code that wants the message alone has to use
        // getMessage().
        EXPECT_STRNE(error.what(), "read failed");
    }
}

TEST_P(ConvertingMember, LetsAStandardExceptionThroughAsTheVeryObject) {
    Scripted scripted;
    scripted.raise(Raise::Standard);
    // Checks the type alone: a conversion to kx::Error would fail here. That it is the same object
    // and not a copy is checked separately, by address.
    EXPECT_THROW(GetParam().call(scripted), MarkedError);
}

TEST_P(ConvertingMember, TurnsAnythingElseIntoAnUnknownExceptionOfTypeZero) {
    Scripted scripted;
    // Makes the scripted objects throw something that is not a standard exception, so there is no
    // message or type to take over.
    scripted.raise(Raise::Other);
    try {
        GetParam().call(scripted);
        FAIL() << "no exception";
    } catch (const kx::Error& error) {
        EXPECT_STREQ(error.getFunction(), GetParam().function);
        EXPECT_EQ(error.getArgs(), GetParam().args);
        // The class interface has its own fallback: this text with type 0, where the C functions
        // report "unknown error" with type 9. Name and arguments are still recorded.
        EXPECT_EQ(error.getMessage(), "unknown exception");
        EXPECT_EQ(error.getExceptionType(), 0u);
    }
}

// The table is built while the tests are being registered, before any of them runs.
INSTANTIATE_TEST_SUITE_P(DeviceAndSensor, ConvertingMember, testing::ValuesIn(convertingMembers()),
                         [](const testing::TestParamInfo<Member>& info) {
                             // Skips the four characters of "kx::". The remaining "::" must go as
                             // well, because GoogleTest allows only letters, digits and
                             // underscores in a parameter's name: "kx::Device::readAHB" becomes
                             // "Device_readAHB". These names must be unique, so a second row for
                             // the same member would clash.
                             std::string name = info.param.function + 4;
                             return name.replace(name.find("::"), 2, "_");
                         });

TEST(ConvertingMember, AStandardExceptionArrivesAsTheObjectThatWasThrown) {
    // Keeps the exception object alive for the whole test, so that the address noted below stays
    // valid for the comparison.
    const std::exception_ptr original = std::make_exception_ptr(MarkedError());
    const std::exception* thrown = nullptr;
    try {
        // The first rethrow serves only to learn the address of the object.
        std::rethrow_exception(original);
    } catch (const std::exception& error) {
        thrown = &error;
    }
    try {
        // Uses ClassCall directly, as the scripted objects offer no way to throw this particular
        // exception object.
        libkxsensor::api::ClassCall("kx::Device::getIntProperty", "propertyId", kId).run([&] {
            std::rethrow_exception(original);
        });
        FAIL() << "no exception";
    } catch (const MarkedError& caught) {
        // Equal addresses show that run() passed the exception on without wrapping or copying it.
        EXPECT_EQ(&caught, thrown);
    }
}

// Members without conversion let the library's exceptions through as they are.
TEST(NonConvertingMember, LetsALibraryExceptionThrough) {
    Scripted scripted;
    scripted.raise(Raise::Library);
    // These five members never produce a kx::Error from a library failure, so a handler for
    // kx::Error alone does not see it. Moving one of them to the converting side changes what
    // applications must catch, and then it also belongs in the table above.
    EXPECT_THROW(scripted.deviceObject.getDeviceState(), libkxsensor::io_exception);
    EXPECT_THROW(scripted.deviceObject.getDeviceInfo(), libkxsensor::io_exception);
    EXPECT_THROW(scripted.deviceObject.getSensorList(), libkxsensor::io_exception);
    EXPECT_THROW(scripted.deviceObject.getSensor(KX_SENSOR_DEPTH), libkxsensor::io_exception);
    EXPECT_THROW(scripted.deviceObject.setDeviceStateChangedCallback([](DEVICE_STATE) {}), libkxsensor::io_exception);
    scripted.raise(Raise::Other);
    // A thrown int passes through as well, where a converting member would report "unknown
    // exception".
    EXPECT_THROW(scripted.deviceObject.getDeviceState(), int);
}

TEST(ConvertingMember, SupportedPropertyPastTheCountIsAStandardRangeError) {
    Scripted scripted;
    // Two device entries make 0 and 1 the valid indexes; the sensor has one entry, so only 0 is
    // valid there.
    scripted.device->supported = {KX_DEVICE_PROPERTY_EMITTER_BOOL, KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT};
    scripted.sensor->supported = {KX_SENSOR_PROPERTY_EXPOSURE_INT};
    // The index picks an id from the object's own list; name and type are then looked up by that
    // id.
    const KXGlobalUnifiedPropertyItem last = scripted.deviceObject.getSupportedProperty(1);
    EXPECT_EQ(last.id, KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT);
    EXPECT_STREQ(last.name, "KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT");
    EXPECT_EQ(last.type, KX_INT_PROPERTY);
    EXPECT_EQ(scripted.sensorObject.getSupportedProperty(0).id, KX_SENSOR_PROPERTY_EXPOSURE_INT);
    try {
        // The first index past the end. The error leaves unconverted, like other standard
        // exceptions, although the same member does convert library exceptions.
        scripted.deviceObject.getSupportedProperty(2);
        FAIL() << "no exception";
    } catch (const kx::Error&) {
        // This handler comes before the one for std::runtime_error, so a converted error is
        // recognized whatever its base classes are.
        FAIL() << "converted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "index out of range!");
    }
    EXPECT_THROW(scripted.sensorObject.getSupportedProperty(1), std::runtime_error);

    // An id the unified table lacks gives a row of its own rather than an error.
    scripted.device->supported.push_back(9999);
    // The same index that failed above is valid now, because the list has grown to three entries.
    const KXGlobalUnifiedPropertyItem unknown = scripted.deviceObject.getSupportedProperty(2);
    // Compared as a number, since the id comes from the device's list and need not match a named
    // enumerator.
    EXPECT_EQ(static_cast<int>(unknown.id), 9999);
    EXPECT_STREQ(unknown.name, "");
    EXPECT_EQ(static_cast<int>(unknown.type), 0);
}

TEST(ConvertingMember, ABoolRangeTakesCurrentAndDefaultFromTheDevice) {
    Scripted scripted;  // current 5, default 0
    const KXBoolPropertyRange range = scripted.deviceObject.getBoolPropertyRange(KX_DEVICE_PROPERTY_EMITTER_BOOL);
    // The device's current value of 5 must read as true: any nonzero number counts, not just 1.
    EXPECT_TRUE(range.cur);
    EXPECT_TRUE(range.max);
    EXPECT_FALSE(range.min);
    EXPECT_TRUE(range.step);
    // The default of 0 reads as false, which shows that it is not simply copied from the current
    // value.
    EXPECT_FALSE(range.def);
}

TEST(ClassCall, RecordsEachNamedValueAndNullptrForNone) {
    const char* path = "/tmp/fw.bin";
    // A typed null string, which must be recorded as "nullptr" rather than read for its first
    // character.
    const char* none = nullptr;
    try {
        libkxsensor::api::ClassCall("kx::Device::sendFile", "filePath, dstPath", path, none).run([] {
            throw libkxsensor::invalid_value_exception("bad");
        });
    } catch (const kx::Error& error) {
        // The path is cut to its first character here too, so both kinds of string stand side by
        // side in one text.
        EXPECT_EQ(error.getArgs(), "filePath:/, dstPath:nullptr");
        EXPECT_EQ(error.getExceptionType(), static_cast<uint32_t>(KX_EXCEPTION_TYPE_INVALID_VALUE));
    }
}

}  // namespace
}  // namespace kxtest
