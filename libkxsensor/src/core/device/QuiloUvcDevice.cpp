#include "core/device/QuiloUvcDevice.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include <glog/logging.h>
#include <kavrix/XmlConfig.hpp>

#include "common/Constants.hpp"
#include "common/LittleEndian.hpp"
#include "common/Types.hpp"
#include "core/command/DeviceCommand.hpp"
#include "core/command/VendorUsbHostProtocolForQP2000.hpp"
#include "core/device/ColorRoll.hpp"
#include "core/device/CommandChannel.hpp"
#include "core/device/KXIniConfig.hpp"
#include "core/device/firmware/FirmwareUpgrade.hpp"
#include "core/sensor/UvcDepthSensor.hpp"
#include "core/sensor/UvcIrSensor.hpp"
#include "core/sensor/UvcRgbSensor.hpp"
#include "platform/pal/KxPal.hpp"

namespace libkxsensor {

namespace {

constexpr uint32_t kSensorClockFrequency = 50000000;
constexpr uint32_t kColorClockFrequency = 15000000;
constexpr uint32_t kExtensionParamsSize = 16;
// Raw data 4015: three words (1, 0, 0), then the 16 bytes of structured data 1039.
constexpr uint32_t kTemperatureRecordSize = 28;
constexpr uint32_t kTemperatureParamsOffset = 12;
constexpr uint32_t kTemperatureParamsSize = 16;

bool contains(const std::vector<uint16_t>& pids, uint32_t pid) {
    return std::find(pids.begin(), pids.end(), pid) != pids.end();
}

// The depth/IR part of the camera, as opposed to its colour part.
bool isMainPart(uint32_t pid) { return contains(quiloUvcPids, pid) && !contains(quiloUvc05xxPids, pid); }

// Products whose sensors reach the command channel and count time at the camera's own rate.
bool hasCommandSensors(uint32_t pid) {
    static const std::vector<uint16_t> products = {0x0532, 0x0533, 0x0536, 0x0537, 0x0632, 0x0633, 0x0636, 0x0637};
    return contains(products, pid);
}

DepthValueLimitRange depthLimitsOf(uint32_t pid) {
    if (contains({0x0533, 0x0537, 0x0633, 0x0637}, pid)) {
        return {40, 2000};
    }
    if (contains({0x0532, 0x0536, 0x0632, 0x0636}, pid)) {
        return {60, 8000};
    }
    const KXIniConfig& defaults = KXIniConfig::getInstance();
    return {static_cast<uint32_t>(defaults.defaultMinDepth), static_cast<uint32_t>(defaults.defaultMaxDepth)};
}

// A control request of the colour part; what the platform raises counts as a failure.
template <class Access>
bool controlSucceeded(Access&& access) {
    try {
        return access();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

QuiloUvcDevice::QuiloUvcDevice(std::shared_ptr<DeviceManager> manager, std::shared_ptr<pal::KxPal> platform,
                               const std::shared_ptr<DeviceInfo>& info)
    : AbstractDevice(std::move(manager), std::move(platform), info) {
    initProperties();
    initCommand();
    resetDepthProcessParam();
    initSensors();
    loadDefaultStreamProfiles();
}

QuiloUvcDevice::~QuiloUvcDevice() = default;

void QuiloUvcDevice::initProperties() {
    addProperties({{0, "rw"},    {1, "rw"},    {2, "rw"},    {3, "rw"},    {5, "rw"},    {6, "rw"},    {7, "rw"},
                   {8, "rw"},    {14, "rw"},   {16, "rw"},   {17, "rw"},   {18, "rw"},   {25, "rw"},   {26, "rw"},
                   {28, "rw"},   {29, "rw"},   {32, "rw"},   {38, "rw"},   {39, "rw"},   {42, "rw"},   {61, "rw"},
                   {62, "rw"},   {63, "rw"},   {70, "rw"},   {71, "rw"},   {72, "rw"},   {81, "rw"},   {1000, "r"},
                   {1001, "rw"}, {1002, "rw"}, {1003, "rw"}, {1005, "rw"}, {1026, "rw"}, {1035, "rw"}, {1036, "rw"},
                   {1039, "rw"}, {3000, "rw"}, {3001, "rw"}, {3002, "rw"}, {3003, "rw"}, {3004, "rw"}, {3005, "rw"},
                   {3500, "rw"}, {4000, "rw"}, {4001, "rw"}, {4005, "rw"}, {4006, "rw"}, {4007, "rw"}, {4009, "rw"},
                   {4010, "rw"}, {4015, "rw"}, {4016, "rw"}, {4017, "rw"}});
}

void QuiloUvcDevice::initCommand() {
    command_.reset();
    command_ = openCommandChannel<VendorUsbHostProtocolForQP2000>(
        *platform_, firstUvcInterface([](const pal::UvcDeviceInfo& r) { return r.mi == 0 && isMainPart(r.pid); }),
        deviceInfo_->usbInfos, commandUvcDevice_,
        "Create command by UVC-XU failed! Will retry to create command by vendor device!");
}

void QuiloUvcDevice::resetDepthProcessParam() {
    DepthProcessParam& param = depthProcessParam_;
    param = DepthProcessParam{};
    depthValueLimitRange_ = depthLimitsOf(static_cast<uint32_t>(deviceInfo_->pid));

    versionRecord_ = {};
    uint32_t size = kVersionRecordSize;
    try {
        getStructuredData(KX_DATA_TYPE_VERSIONS, versionRecord_.data(), &size);
    } catch (const std::exception&) {
        LOG(ERROR) << "get device versions failed!";
    }
    // The firmware converts disparity itself when the flag is 1.
    if (versionRecordFlag(versionRecord_) != 1) {
        std::array<uint8_t, kExtensionParamsSize> extension{};
        size = kExtensionParamsSize;
        try {
            getStructuredData(KX_DATA_TYPE_EXTENSION_PARAMS, extension.data(), &size);
        } catch (const std::exception&) {
            LOG(ERROR) << "get depth process parameter failed!";
            extension = {};
        }
        param.baselineFactor = readF32(extension.data());
        param.referenceDistance = readF32(extension.data() + 8);
        param.pixelSize = readF32(extension.data() + 12);
        param.subpixelScale = 8.0;
        param.disparityOffset = 200;
        param.maxDepth = static_cast<int32_t>(depthValueLimitRange_.max);
        param.minDepth = static_cast<int32_t>(depthValueLimitRange_.min);
    }
    const KXIniConfig& defaults = KXIniConfig::getInstance();
    param.maxSpeckleSize = defaults.defaultMaxSpeckleSize;
    param.maxDiff = defaults.defaultMaxDiff;
    param.softFilterType = 0;
    param.softFilterEnabled = 1;
    param.disparityToDepth = 1;
}

void QuiloUvcDevice::initSensors() {
    createDepthSensor();
    createIrSensor();
    createColorSensor();
}

void QuiloUvcDevice::createDepthSensor() {
    addSensor("createDepthSensor failed!", [this]() -> std::shared_ptr<ISensor> {
        const pal::UvcDeviceInfo* record =
            firstUvcInterface([](const pal::UvcDeviceInfo& r) { return r.mi == 0 && isMainPart(r.pid); });
        if (record == nullptr) {
            return nullptr;
        }
        if (!commandUvcDevice_) {
            commandUvcDevice_ = platform_->createUvcDevice(*record);
        }
        if (!hasCommandSensors(record->pid)) {
            return std::make_shared<UvcDepthSensor>(commandUvcDevice_, depthProcessParam_);
        }
        auto sensor = std::make_shared<UvcDepthSensor>(commandUvcDevice_, command_, depthProcessParam_);
        sensor->setSupportedProperties({});
        sensor->setTimestampConversion(kSensorClockFrequency, 0);
        return sensor;
    });
}

void QuiloUvcDevice::createIrSensor() {
    addSensor("createIrSensor failed!", [this]() -> std::shared_ptr<ISensor> {
        const pal::UvcDeviceInfo* record =
            firstUvcInterface([](const pal::UvcDeviceInfo& r) { return r.mi == 2 && contains(quiloUvcPids, r.pid); });
        if (record == nullptr) {
            return nullptr;
        }
        std::shared_ptr<pal::UvcDevice> device = platform_->createUvcDevice(*record);
        if (!hasCommandSensors(static_cast<uint32_t>(deviceInfo_->pid))) {
            return std::make_shared<UvcIrSensor>(device);
        }
        auto sensor = std::make_shared<UvcIrSensor>(device, command_);
        sensor->setSupportedProperties({KX_SENSOR_PROPERTY_EXPOSURE_INT, KX_SENSOR_PROPERTY_GAIN_INT});
        sensor->setTimestampConversion(kSensorClockFrequency, 0);
        return sensor;
    });
}

void QuiloUvcDevice::createColorSensor() {
    addSensor("createRgbSensor failed!", [this]() -> std::shared_ptr<ISensor> {
        const pal::UvcDeviceInfo* record = firstUvcInterface(
            [](const pal::UvcDeviceInfo& r) { return r.mi == 0 && contains(quiloUvc05xxPids, r.pid); });
        if (record == nullptr) {
            return nullptr;
        }
        std::shared_ptr<pal::UvcDevice> device = platform_->createUvcDevice(*record);
        auto sensor = std::make_shared<UvcRgbSensor>(device);
        sensor->setTimestampConversion(kColorClockFrequency, 0);
        sensor->setSupportedProperties({KX_SENSOR_PROPERTY_BACKLIGHT_COMPENSATION_INT, KX_SENSOR_PROPERTY_HUE_INT,
                                        KX_SENSOR_PROPERTY_POWER_LINE_FREQUENCY_INT});
        colorUvcDevice_ = std::move(device);
        return sensor;
    });
}

void QuiloUvcDevice::loadDefaultStreamProfiles() {
    const std::shared_ptr<XmlConfig> config = XmlConfig::getInstance();
    if (!config->isLoadDefaultConfigFileSuccessful()) {
        LOG(INFO) << "Default config file is not loaded !";
        return;
    }
    const std::pair<kx_sensor_type, const char*> streams[] = {
        {KX_SENSOR_DEPTH, "Depth"}, {KX_SENSOR_COLOR, "Color"}, {KX_SENSOR_IR, "IR"}};
    for (const auto& [type, name] : streams) {
        const std::shared_ptr<ISensor> sensor = getSensor(type);
        if (!sensor) {
            continue;
        }
        const std::string prefix = std::string("Device.QuiloPlus.") + name + ".";
        int width = 0;
        int height = 0;
        int fps = 0;
        std::string format;
        // A profile is made only from a complete set of keys; otherwise the sensor keeps its own.
        if (config->getIntValue(prefix + "Width", width) && config->getIntValue(prefix + "Height", height) &&
            config->getIntValue(prefix + "FPS", fps) && config->getStringValue(prefix + "Format", format)) {
            sensor->setDefaultStreamProfile(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                            static_cast<uint32_t>(fps), format);
        }
    }
}

int32_t QuiloUvcDevice::readColorRoll() {
    if (!colorUvcDevice_) {
        throw unsupported_operation_exception("unsuppoted operation for this device");
    }
    int32_t roll = 0;
    if (!controlSucceeded([&] { return colorUvcDevice_->getPu(KX_SENSOR_PROPERTY_ROLL_INT, roll); })) {
        throw unsupported_operation_exception("get sensor property(ID=" + std::to_string(KX_SENSOR_PROPERTY_ROLL_INT) +
                                              ") failed!");
    }
    return roll;
}

void QuiloUvcDevice::writeColorRoll(int32_t roll) {
    if (!controlSucceeded([&] { return colorUvcDevice_->setPu(KX_SENSOR_PROPERTY_ROLL_INT, roll); })) {
        throw unsupported_operation_exception("Set sensor property(ID=" + std::to_string(KX_SENSOR_PROPERTY_ROLL_INT) +
                                              ") failed!");
    }
}

void QuiloUvcDevice::getDeviceProperty(uint32_t id, uint32_t* value) {
    if (isColorRollProperty(id)) {
        *value = colorRollProperty(readColorRoll(), id);
    } else {
        AbstractDevice::getDeviceProperty(withSoftwareIrMirror(id), value);
    }
}

void QuiloUvcDevice::setDeviceProperty(uint32_t id, uint32_t value) {
    if (!isColorRollProperty(id)) {
        AbstractDevice::setDeviceProperty(withSoftwareIrMirror(id), value);
        return;
    }
    const int32_t roll = readColorRoll();
    const int32_t updated = withColorRollProperty(roll, id, value);
    if (updated != roll) {
        writeColorRoll(updated);
    }
}

void QuiloUvcDevice::getStructuredData(uint32_t id, void* data, uint32_t* size) {
    if (id == KX_SDK_DATA_DEPTH_VALUE_LIMIT_RANGE) {
        checkPropertyPermission(id, kPermissionRead);
        depthValueLimitRange_.copyTo(data, size);
    } else if (id == KX_DATA_TYPE_TEMP_COMPENSATE_PARA) {
        checkPropertyPermission(id, kPermissionRead);
        readTemperatureCompensation(data, size);
    } else {
        AbstractDevice::getStructuredData(id, data, size);
    }
}

void QuiloUvcDevice::setStructuredData(uint32_t id, const void* data, uint32_t size) {
    if (id == KX_SDK_DATA_DEPTH_VALUE_LIMIT_RANGE) {
        checkPropertyPermission(id, kPermissionWrite);
        depthValueLimitRange_.assign(data, size);
    } else if (id == KX_DATA_TYPE_TEMP_COMPENSATE_PARA) {
        checkPropertyPermission(id, kPermissionWrite);
        writeTemperatureCompensation(data, size);
    } else {
        AbstractDevice::setStructuredData(id, data, size);
    }
}

void QuiloUvcDevice::readTemperatureCompensation(void* data, uint32_t* size) {
    if (*size < kTemperatureParamsSize) {
        refuseDataSize(KX_DATA_TYPE_TEMP_COMPENSATE_PARA);
    }
    std::array<uint8_t, kTemperatureRecordSize> record{};
    AbstractDevice::getRawData(
        KX_RAW_DATA_TEMP_COMPENSATE_PARA,
        [&record](KXDataTranState state, KXDataChunk* chunk) {
            if (state == KX_DATA_TRAN_STAT_TRANSFERRING && chunk->offset == 0) {
                std::memcpy(record.data(), chunk->data, std::min<uint32_t>(chunk->size, kTemperatureRecordSize));
            }
        },
        false);
    std::memcpy(data, record.data() + kTemperatureParamsOffset, kTemperatureParamsSize);
    *size = kTemperatureParamsSize;
}

void QuiloUvcDevice::writeTemperatureCompensation(const void* data, uint32_t size) {
    if (size != kTemperatureParamsSize) {
        refuseDataSize(KX_DATA_TYPE_TEMP_COMPENSATE_PARA);
    }
    std::array<uint8_t, kTemperatureRecordSize> record{};
    writeU32(record.data(), 1);
    std::memcpy(record.data() + kTemperatureParamsOffset, data, kTemperatureParamsSize);
    AbstractDevice::setRawData(
        KX_RAW_DATA_TEMP_COMPENSATE_PARA, record.data(), kTemperatureRecordSize, [](KXDataTranState, uint8_t) {},
        false);
}

bool QuiloUvcDevice::deviceUpgrade(std::string path, UpgradeCallback callback, bool async) {
    return upgradeFirmware(*command_, path, callback, async, UpgradeReporting::Quilo);
}

}  // namespace libkxsensor
