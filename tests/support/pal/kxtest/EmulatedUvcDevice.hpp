#pragma once

// A UVC double whose command unit is an emulated camera's extension unit.

#include <memory>
#include <mutex>

#include "kxemu/ExtensionUnitEndpoint.hpp"
#include "platform/pal/UvcDevice.hpp"

namespace kxtest {

// A UVC device whose command unit is an emulated camera's extension unit. It keeps the
// platform's promises for the unit (its own mutex around each exchange, power-up on use, the
// SET before the GET, the unit looked up by id and GUID); it streams nothing and has no
// processing-unit controls.
class EmulatedUvcDevice : public libkxsensor::pal::UvcDevice {
public:
    explicit EmulatedUvcDevice(std::shared_ptr<kxemu::ExtensionUnitEndpoint> unit);

    void probeAndCommit(libkxsensor::pal::StreamProfile, libkxsensor::pal::FrameCallback, int32_t) override;
    void streamOn(libkxsensor::pal::NotificationCallback) override;
    void startCallbacks() override;
    void stopCallbacks() override;
    void closeStream(const libkxsensor::pal::StreamProfile&) override;
    void setPowerState(libkxsensor::pal::PowerState state) override;
    libkxsensor::pal::PowerState getPowerState() const override;
    bool getPu(uint32_t, int32_t&) override;
    bool setPu(uint32_t, int32_t) override;
    libkxsensor::pal::ControlRange getPuRange(uint32_t) override;
    void initXu(const libkxsensor::pal::ExtensionUnit& xu) override;
    bool getXu(const libkxsensor::pal::ExtensionUnit& xu, uint8_t selector, uint8_t* buffer, uint32_t* length) override;
    bool setXu(const libkxsensor::pal::ExtensionUnit& xu, uint8_t selector, const uint8_t* data,
               uint32_t length) override;
    bool sendAndReceiveXu(const libkxsensor::pal::ExtensionUnit& xu, uint8_t setControl, const uint8_t* setData,
                          uint32_t setLength, uint8_t getControl, uint8_t* getData, uint32_t* getLength) override;
    std::vector<libkxsensor::pal::StreamProfile> getProfiles() override;

private:
    std::shared_ptr<kxemu::ExtensionUnitEndpoint> unit_;
    mutable std::recursive_mutex mutex_;
    libkxsensor::pal::PowerState power_ = libkxsensor::pal::PowerState::Off;
};

}  // namespace kxtest
