// kx::Sensor: one sensor's profiles and properties, and streaming its frames to a callback.
#include <bit>

#include <kavrix/Sensor.hpp>

#include "common/Types.hpp"
#include "core/stream/IStream.hpp"
#include "impl/ClassAdapters.hpp"
#include "impl/ClassCall.hpp"
#include "impl/ClassHolders.hpp"
#include "impl/PropertyRanges.hpp"
#include "impl/SupportedProperty.hpp"

using libkxsensor::api::ClassCall;

namespace kx {

namespace {

// Puts a typed, exception-reporting surface over one library sensor. Properties travel as a single
// 32-bit integer, and the typed getters and setters convert to and from it through propertyValue,
// propertyRange and setProperty. Starting picks a profile, wraps the callback in an adapter and
// then takes one of two routes: video sensors stream through a stream object they create, others
// through the sensor itself. The profile list and start both call the sensor's init before they
// look at profiles.
int32_t propertyValue(libkxsensor::ISensor& sensor, KXGlobalUnifiedProperty id) {
    // Starting from zero gives a defined result even if getProperty returns without writing the
    // value.
    int32_t value = 0;
    sensor.getProperty(id, &value);
    return value;
}

KXIntPropertyRange propertyRange(libkxsensor::ISensor& sensor, KXGlobalUnifiedProperty id) {
    KXIntPropertyRange range{};
    sensor.getPropertyRange(id, &range);
    return range;
}

// The given profile; without one the sensor's default, else its first.
std::shared_ptr<libkxsensor::StreamProfile> profileToStart(libkxsensor::ISensor& sensor,
                                                           const std::shared_ptr<libkxsensor::StreamProfile>& given) {
    // The order matters: the list is fetched only when there is neither a given profile nor a
    // default. A given profile is not checked against the sensor's own list.
    if (given) {
        return given;
    }
    std::shared_ptr<libkxsensor::StreamProfile> profile = sensor.getDefaultStreamProfile();
    if (profile) {
        return profile;
    }
    const std::vector<std::shared_ptr<libkxsensor::StreamProfile>> profiles = sensor.getStreamProfileList();
    if (profiles.empty()) {
        // Without this check, front() on an empty list would be undefined behaviour.
        throw libkxsensor::invalid_value_exception("No stream profile available!");
    }
    return profiles.front();
}

// An inclusive range test on the enumeration's values, so it relies on the numbering: a type added
// between KX_SENSOR_IR and KX_SENSOR_DEPTH would count as video and take the stream route in
// start.
bool isVideoSensor(uint32_t type) { return type >= KX_SENSOR_IR && type <= KX_SENSOR_DEPTH; }

}  // namespace

Sensor::Sensor(std::unique_ptr<SensorImpl> impl) : impl_(std::move(impl)) {}

Sensor::~Sensor() = default;

kx_sensor_type Sensor::type() { return static_cast<kx_sensor_type>(impl_->sensor->getSensorType()); }

std::shared_ptr<StreamProfileList> Sensor::getStreamProfileList() const {
    return ClassCall("kx::Sensor::getStreamProfileList", "").run([&] {
        // Prepares the sensor before its profiles are asked for, so a caller can list them without
        // starting it first.
        impl_->sensor->init();
        std::unique_ptr<StreamProfileListImpl> list(new StreamProfileListImpl{impl_->sensor->getStreamProfileList()});
        return std::make_shared<StreamProfileList>(std::move(list));
    });
}

void Sensor::start(std::shared_ptr<StreamProfile> profile, FrameCallback callback) {
    ClassCall("kx::Sensor::start", "").run([&] {
        // The frames arrive on a thread of the library, where an empty function cannot be reported.
        if (!callback) {
            throw libkxsensor::invalid_value_exception("callback is NULL!");
        }
        libkxsensor::ISensor& sensor = *impl_->sensor;
        // The profile list is read once per sensor.
        sensor.init();
        // A profile object without an implementation counts as no profile, and profileToStart then
        // chooses one.
        const std::shared_ptr<libkxsensor::StreamProfile> chosen =
            profileToStart(sensor, profile && profile->impl_ ? profile->impl_->profile : nullptr);
        // The callback is moved away here, so it must not be used after this line.
        libkxsensor::FrameCallback adapter = libkxsensor::api::classFrameAdapter(std::move(callback));
        if (!isVideoSensor(sensor.getSensorType())) {
            // The callback is set before the sensor starts, so that the first frames already have
            // a receiver.
            sensor.setFrameCallback(std::move(adapter), nullptr);
            sensor.start(chosen);
            return;
        }
        std::shared_ptr<libkxsensor::IStream> stream;
        // The stream comes back through the second argument, and a null one means that the chosen
        // profile cannot be streamed as video.
        sensor.createStream(chosen, stream);
        if (!stream) {
            throw libkxsensor::unsupported_operation_exception("It's not a video stream profile!");
        }
        // The stream has its own init, separate from the sensor's, and it runs before start.
        stream->init();
        stream->start(std::move(adapter), nullptr, chosen);
    });
}

void Sensor::stop() {
    ClassCall("kx::Sensor::stop", "").run([&] { impl_->sensor->stop(); });
}

bool Sensor::isPropertySupported(KXGlobalUnifiedProperty propertyId) {
    return ClassCall("kx::Sensor::isPropertySupported", "propertyId", propertyId).run([&] {
        return impl_->sensor->isPropertySupported(propertyId);
    });
}

uint32_t Sensor::getSupportedPropertyCount() {
    return ClassCall("kx::Sensor::getSupportedPropertyCount", "").run([&] {
        return impl_->sensor->getSupportedPropertyCount();
    });
}

KXGlobalUnifiedPropertyItem Sensor::getSupportedProperty(uint32_t index) {
    return ClassCall("kx::Sensor::getSupportedProperty", "index", index).run([&] {
        // The argument is a position in the sensor's list of supported properties, not a property
        // id.
        return libkxsensor::api::supportedPropertyAt(*impl_->sensor, index);
    });
}

bool Sensor::getBoolProperty(KXGlobalUnifiedProperty propertyId) {
    return ClassCall("kx::Sensor::getBoolProperty", "propertyId", propertyId).run([&] {
        // Any nonzero value counts as true, so 2 reads as true just like 1.
        return propertyValue(*impl_->sensor, propertyId) != 0;
    });
}

int32_t Sensor::getIntProperty(KXGlobalUnifiedProperty propertyId) {
    return ClassCall("kx::Sensor::getIntProperty", "propertyId", propertyId).run([&] {
        return propertyValue(*impl_->sensor, propertyId);
    });
}

float Sensor::getFloatProperty(KXGlobalUnifiedProperty propertyId) {
    return ClassCall("kx::Sensor::getFloatProperty", "propertyId", propertyId).run([&] {
        // Reinterprets the 32 bits instead of converting the number: 0x3F800000 gives 1.0, while a
        // numeric conversion would give 1065353216.0.
        return std::bit_cast<float>(propertyValue(*impl_->sensor, propertyId));
    });
}

void Sensor::setBoolProperty(KXGlobalUnifiedProperty propertyId, bool property) {
    ClassCall("kx::Sensor::setBoolProperty", "propertyId, property", propertyId, property).run([&] {
        // Booleans are sent as exactly 1 or 0.
        impl_->sensor->setProperty(propertyId, property ? 1 : 0);
    });
}

void Sensor::setIntProperty(KXGlobalUnifiedProperty propertyId, int32_t property) {
    ClassCall("kx::Sensor::setIntProperty", "propertyId, property", propertyId, property).run([&] {
        impl_->sensor->setProperty(propertyId, property);
    });
}

void Sensor::setFloatProperty(KXGlobalUnifiedProperty propertyId, float property) {
    ClassCall("kx::Sensor::setFloatProperty", "propertyId, property", propertyId, property).run([&] {
        // The reverse of getFloatProperty: 0.5 is sent as its bit pattern 0x3F000000. A plain cast
        // to an integer would send 0 and lose the fraction.
        impl_->sensor->setProperty(propertyId, std::bit_cast<int32_t>(property));
    });
}

KXIntPropertyRange Sensor::getIntPropertyRange(KXGlobalUnifiedProperty propertyId) {
    return ClassCall("kx::Sensor::getIntPropertyRange", "propertyId", propertyId).run([&] {
        // The integer range is passed on as reported; the float and bool forms below are derived
        // from this same structure.
        return propertyRange(*impl_->sensor, propertyId);
    });
}

KXFloatPropertyRange Sensor::getFloatPropertyRange(KXGlobalUnifiedProperty propertyId) {
    return ClassCall("kx::Sensor::getFloatPropertyRange", "propertyId", propertyId).run([&] {
        // Each of the five words is reinterpreted as a float, so this suits only properties whose
        // values are float bit patterns; an integer range read this way gives meaningless numbers.
        return libkxsensor::api::floatRange(propertyRange(*impl_->sensor, propertyId));
    });
}

KXBoolPropertyRange Sensor::getBoolPropertyRange(KXGlobalUnifiedProperty propertyId) {
    return ClassCall("kx::Sensor::getBoolPropertyRange", "propertyId", propertyId).run([&] {
        // The limits and the step are constants here. A reported current value of 1 and default of
        // 0 give true and false, whatever minimum and maximum the sensor reports.
        return libkxsensor::api::boolRange(propertyRange(*impl_->sensor, propertyId));
    });
}

void Sensor::getStructuredData(KXGlobalUnifiedProperty, void*, uint32_t*) {}

void Sensor::setStructuredData(KXGlobalUnifiedProperty, const void*, uint32_t) {}

bool Sensor::getRawData(KXGlobalUnifiedProperty, GetDataCallback, bool) { return false; }

bool Sensor::setRawData(KXGlobalUnifiedProperty, void*, uint32_t, SetDataCallback, bool) { return false; }

}  // namespace kx
