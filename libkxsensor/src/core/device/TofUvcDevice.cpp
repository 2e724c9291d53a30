// The time-of-flight device: its properties, command channel, sensors and colour roll.
#include "core/device/TofUvcDevice.hpp"

#include <algorithm>
#include <stdexcept>

#include <glog/logging.h>

#include "core/command/DeviceCommand.hpp"
#include "core/command/VendorUsbBulkFileTransfer.hpp"
#include "core/command/VendorUsbHostProtocol.hpp"
#include "core/device/ColorRoll.hpp"
#include "core/device/CommandChannel.hpp"
#include "core/sensor/TofUvcDepthSensor.hpp"
#include "core/sensor/UvcIrSensor.hpp"
#include "core/sensor/UvcRgbSensor.hpp"
#include "core/sensor/motion/AccelSensor.hpp"
#include "core/sensor/motion/GyroSensor.hpp"
#include "platform/pal/KxPal.hpp"

namespace libkxsensor {

namespace {

constexpr uint16_t kIndicatorLightPid = 0x0638;
constexpr uint16_t kCalibrationPid = 0x0668;

std::function<bool(const pal::UvcDeviceInfo&)> interfaceNumber(uint16_t mi) {
    return [mi](const pal::UvcDeviceInfo& r) { return r.mi == mi; };
}

}  // namespace

TofUvcDevice::TofUvcDevice(std::shared_ptr<DeviceManager> manager, std::shared_ptr<pal::KxPal> platform,
                           const std::shared_ptr<DeviceInfo>& info)
    : BulkTransferDevice(std::move(manager), std::move(platform), info) {
    build();
}

TofUvcDevice::~TofUvcDevice() { stopThreads(); }

void TofUvcDevice::initProperties() {
    addProperties({{3, "rw"},    {5, "rw"},    {13, "rw"},   {14, "rw"},   {18, "rw"},   {81, "rw"},   {82, "rw"},
                   {24, "rw"},   {40, "rw"},   {41, "rw"},   {57, "rw"},   {58, "rw"},   {43, "rw"},   {47, "rw"},
                   {65, "rw"},   {76, "rw"},   {38, "rw"},   {39, "rw"},   {77, "rw"},   {78, "rw"},   {1000, "rw"},
                   {1001, "r"},  {1003, "r"},  {1004, "rw"}, {1006, "r"},  {1011, "r"},  {1012, "rw"}, {1013, "rw"},
                   {1016, "rw"}, {1017, "rw"}, {1019, "rw"}, {1020, "rw"}, {1021, "rw"}, {1022, "rw"}, {1023, "rw"},
                   {1024, "rw"}, {1025, "rw"}, {1007, "rw"}, {1008, "rw"}, {1035, "rw"}, {1038, "rw"}, {1037, "r"},
                   {4001, "rw"}, {4005, "rw"}, {4006, "rw"}, {4007, "rw"}, {5000, "rw"}, {5001, "rw"}, {5500, "rw"},
                   {5501, "rw"}, {5502, "rw"}, {5503, "rw"}});
    if (deviceInfo_->pid == kIndicatorLightPid) {
        addProperties({{83, "rw"}});
    }
    if (deviceInfo_->pid == kCalibrationPid) {
        addProperties({{84, "rw"}, {15, "rw"}, {19, "rw"}});
    }
}

void TofUvcDevice::initCommand() {
    command_.reset();
    if (!deviceInfo_->usbInfos.empty()) {
        std::shared_ptr<pal::VendorDevice> vendor;
        try {
            vendor = platform_->createUsbDevice(deviceInfo_->usbInfos.front());
        } catch (const std::exception& e) {
            LOG(WARNING) << "open vendor interface failed, using the extension unit: " << e.what();
        }
        // An empty result is a camera without a vendor interface.
        if (vendor) {
            command_ = std::make_shared<DeviceCommand>();
            command_->setProtocol(std::make_shared<VendorUsbHostProtocol>(vendor));
            command_->setBulkFileTransfer(std::make_shared<VendorUsbBulkFileTransfer>(vendor));
            return;
        }
    }
    const pal::UvcDeviceInfo* depth = firstUvcInterface(interfaceNumber(3));
    if (depth == nullptr) {
        throw std::runtime_error("create vendor command failed.");
    }
    command_ = probedCommand(std::make_shared<VendorUsbHostProtocol>(depthUvcDevice(*depth)));
    if (!command_) {
        throw std::runtime_error("create vendor command failed.");
    }
}

std::shared_ptr<pal::UvcDevice> TofUvcDevice::depthUvcDevice(const pal::UvcDeviceInfo& record) {
    if (!depthUvcDevice_) {
        depthUvcDevice_ = platform_->createUvcDevice(record);
    }
    return depthUvcDevice_;
}

void TofUvcDevice::initSensors() {
    addSensor("createDepthSensor failed!", [this]() -> std::shared_ptr<ISensor> {
        const pal::UvcDeviceInfo* record = firstUvcInterface(interfaceNumber(3));
        if (record == nullptr) {
            return nullptr;
        }
        auto sensor = std::make_shared<TofUvcDepthSensor>(depthUvcDevice(*record), command_);
        sensor->setSupportedProperties({2000});
        return sensor;
    });
    addSensor("createIrSensor failed!", [this]() -> std::shared_ptr<ISensor> {
        const pal::UvcDeviceInfo* record = firstUvcInterface(interfaceNumber(5));
        if (record == nullptr) {
            return nullptr;
        }
        auto sensor = std::make_shared<UvcIrSensor>(platform_->createUvcDevice(*record), command_);
        sensor->setSupportedProperties({});
        return sensor;
    });
    addSensor("createRgbSensor failed!", [this]() -> std::shared_ptr<ISensor> {
        const pal::UvcDeviceInfo* record =
            firstUvcInterface([](const pal::UvcDeviceInfo& r) { return r.mi == 1 && r.pid != 0; });
        if (record == nullptr) {
            return nullptr;
        }
        auto sensor = std::make_shared<UvcRgbSensor>(platform_->createUvcDevice(*record), command_);
        sensor->setSupportedProperties({2000, 2001, 2002, 2003, 2004, 2005, 2006, 2008, 2009, 2011, 2014});
        return sensor;
    });
    if (deviceInfo_->hidInfos.empty()) {
        return;
    }
    hidDevice_ = platform_->createHidDevice(deviceInfo_->hidInfos.front());
    // An empty result is an inertial unit the platform cannot reach.
    if (!hidDevice_) {
        LOG(ERROR) << "create hid device failed!";
        return;
    }
    sensors_.push_back(std::make_shared<AccelSensor>(hidDevice_, command_));
    sensors_.push_back(std::make_shared<GyroSensor>(hidDevice_, command_));
}

void TofUvcDevice::getDeviceProperty(uint32_t id, uint32_t* value) {
    if (!isColorRollProperty(id)) {
        AbstractDevice::getDeviceProperty(id, value);
        return;
    }
    int32_t roll = 0;
    colorSensor().getProperty(KX_SENSOR_PROPERTY_ROLL_INT, &roll);
    *value = colorRollProperty(roll, id);
}

void TofUvcDevice::setDeviceProperty(uint32_t id, uint32_t value) {
    if (!isColorRollProperty(id)) {
        AbstractDevice::setDeviceProperty(id, value);
        return;
    }
    ISensor& color = colorSensor();
    int32_t roll = 0;
    color.getProperty(KX_SENSOR_PROPERTY_ROLL_INT, &roll);
    const int32_t changed = withColorRollProperty(roll, id, value);
    if (changed != roll) {
        color.setProperty(KX_SENSOR_PROPERTY_ROLL_INT, changed);
    }
}

}  // namespace libkxsensor
