// The sensors of an opened camera: their type, stream profiles and properties, and streaming of
// single frames to a callback without a pipeline.
#ifndef KAVRIX_SENSOR_HPP
#define KAVRIX_SENSOR_HPP

#include <cstdint>
#include <functional>
#include <memory>

#include <kavrix/KXExport.h>
#include <kavrix/KXTypes.h>
#include <kavrix/Frame.hpp>
#include <kavrix/StreamProfile.hpp>

namespace kx {

struct SensorListImpl;
struct SensorImpl;
class Sensor;

class KX_API SensorList {
public:
    explicit SensorList(std::unique_ptr<SensorListImpl> impl);
    virtual ~SensorList();

    uint32_t count();
    // Index at or past count(): std::runtime_error "index out of range!".
    kx_sensor_type type(uint32_t index);
    std::shared_ptr<Sensor> getSensor(uint32_t index);
    // The first sensor of the type; empty when there is none.
    std::shared_ptr<Sensor> getSensor(kx_sensor_type type);

private:
    SensorList(const SensorList&);
    SensorList& operator=(const SensorList&);

    std::unique_ptr<SensorListImpl> impl_;
};

// Several Sensor objects on one sensor drive the same sensor.
class KX_API Sensor {
public:
    // Receives each frame, with its reference, on a thread of the library.
    typedef std::function<void(std::shared_ptr<Frame> frame)> FrameCallback;
    typedef std::function<void(KXDataTranState state, KXDataChunk* chunk)> GetDataCallback;
    typedef std::function<void(KXDataTranState state, uint8_t percent)> SetDataCallback;

    explicit Sensor(std::unique_ptr<SensorImpl> impl);
    virtual ~Sensor();

    kx_sensor_type type();
    std::shared_ptr<StreamProfileList> getStreamProfileList() const;
    // An empty profile starts the sensor's default profile, or its first; an empty callback and
    // a sensor without profiles are refused.
    void start(std::shared_ptr<StreamProfile> profile, FrameCallback callback);
    void stop();

    bool isPropertySupported(KXGlobalUnifiedProperty propertyId);
    uint32_t getSupportedPropertyCount();
    // Index at or past the count: std::runtime_error "index out of range!".
    KXGlobalUnifiedPropertyItem getSupportedProperty(uint32_t index);
    bool getBoolProperty(KXGlobalUnifiedProperty propertyId);
    int32_t getIntProperty(KXGlobalUnifiedProperty propertyId);
    float getFloatProperty(KXGlobalUnifiedProperty propertyId);
    void setBoolProperty(KXGlobalUnifiedProperty propertyId, bool property);
    void setIntProperty(KXGlobalUnifiedProperty propertyId, int32_t property);
    void setFloatProperty(KXGlobalUnifiedProperty propertyId, float property);
    KXIntPropertyRange getIntPropertyRange(KXGlobalUnifiedProperty propertyId);
    KXFloatPropertyRange getFloatPropertyRange(KXGlobalUnifiedProperty propertyId);
    KXBoolPropertyRange getBoolPropertyRange(KXGlobalUnifiedProperty propertyId);

    // Sensors move no data of their own: these do nothing, and the raw-data members return
    // false without calling back. The device's members are the working path.
    void getStructuredData(KXGlobalUnifiedProperty propertyId, void* data, uint32_t* size);
    void setStructuredData(KXGlobalUnifiedProperty propertyId, const void* data, uint32_t size);
    bool getRawData(KXGlobalUnifiedProperty propertyId, GetDataCallback callback, bool async = false);
    bool setRawData(KXGlobalUnifiedProperty propertyId, void* data, uint32_t size, SetDataCallback callback,
                    bool async = false);

private:
    Sensor(const Sensor&);
    Sensor& operator=(const Sensor&);

    std::unique_ptr<SensorImpl> impl_;
};

}  // namespace kx

#endif
