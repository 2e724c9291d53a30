// Requests of one exchange each: properties, structured data, registers and device time.

#include <cstring>
#include <utility>

#include <glog/logging.h>

#include "core/command/DeviceTimeBase.hpp"
#include "core/command/VendorUsbHostProtocol.hpp"

namespace libkxsensor {

namespace {

constexpr size_t kPropertyAnswerSize = 20;  // current, maximum, minimum, default, step
constexpr size_t kDeviceTimeRecordSize = 16;
constexpr int kTimeExchanges = 5;

void encodeTime(const DeviceTimeRecord& record, uint8_t (&bytes)[kDeviceTimeRecordSize]) {
    writeU64(bytes, record.tsp);
    writeU64(bytes + 8, record.rtt);
}

}  // namespace

template <class Fill, class Take>
bool VendorUsbHostProtocol::transact(wire::Opcode opcode, Fill&& fill, Take&& take) {
    return checkStatus(request(opcode, std::forward<Fill>(fill), std::forward<Take>(take)), true);
}

template <class Fill>
bool VendorUsbHostProtocol::transact(wire::Opcode opcode, Fill&& fill) {
    return checkStatus(request(opcode, std::forward<Fill>(fill)), true);
}

bool VendorUsbHostProtocol::setPropertyValue(uint32_t id, uint32_t value) {
    return transact(wire::Opcode::SetProperty, [&](RequestWriter& r) { r.putU32(id).putU32(value); });
}

bool VendorUsbHostProtocol::getPropertyValue(uint32_t id, int32_t* value, KXIntPropertyRange* range) {
    return transact(
        wire::Opcode::GetProperty, [&](RequestWriter& r) { r.putU32(id); },
        [&](const uint8_t* data, uint16_t size) {
            if (size != kPropertyAnswerSize) {
                return dataSizeError();
            }
            const auto field = [data](int i) { return static_cast<int32_t>(readU32(data + 4 * i)); };
            *value = field(0);
            *range = KXIntPropertyRange{field(0), field(1), field(2), field(4), field(3)};
            return HpStatus{};
        });
}

bool VendorUsbHostProtocol::setStructuredData(uint32_t id, const void* data, uint32_t size) {
    if (size > kMaxStructuredDataSize) {
        return checkStatus(hostFailure(HP_STATUS_DATA_SIZE_INVALID,
                                       "Data size is too long,  must less then MAX_STRUCTURED_DATA_SIZE(498)"),
                           true);
    }
    return transact(wire::Opcode::SetStructuredData, [&](RequestWriter& r) { r.putU32(id).putBytes(data, size); });
}

bool VendorUsbHostProtocol::getStructuredData(uint32_t id, void* data, uint32_t* size) {
    return transact(
        wire::Opcode::GetStructuredData, [&](RequestWriter& r) { r.putU32(id); },
        [&](const uint8_t* answer, uint16_t answerSize) {
            if (answerSize > *size) {
                return dataSizeError();
            }
            if (answerSize > 0) {
                std::memcpy(data, answer, answerSize);
            }
            *size = answerSize;
            return HpStatus{};
        });
}

bool VendorUsbHostProtocol::writeAHB(uint32_t reg, uint32_t mask, uint32_t value) {
    return transact(wire::Opcode::WriteAhb, [&](RequestWriter& r) { r.putU32(reg).putU32(value).putU32(mask); });
}

bool VendorUsbHostProtocol::readAHB(uint32_t reg, uint32_t mask, uint32_t* value) {
    return readRegister(wire::Opcode::ReadAhb, {reg, mask}, value);
}

bool VendorUsbHostProtocol::writeI2C(uint32_t moduleId, uint32_t reg, uint32_t mask, uint32_t value) {
    return transact(wire::Opcode::WriteI2c,
                    [&](RequestWriter& r) { r.putU32(moduleId).putU32(reg).putU32(value).putU32(mask); });
}

bool VendorUsbHostProtocol::readI2C(uint32_t moduleId, uint32_t reg, uint32_t mask, uint32_t* value) {
    return readRegister(wire::Opcode::ReadI2c, {moduleId, reg, mask}, value);
}

bool VendorUsbHostProtocol::readRegister(wire::Opcode opcode, std::initializer_list<uint32_t> operands,
                                         uint32_t* value) {
    return transact(
        opcode,
        [&](RequestWriter& r) {
            for (uint32_t operand : operands) {
                r.putU32(operand);
            }
        },
        [&](const uint8_t* data, uint16_t size) {
            if (size < 4) {
                return dataSizeError();
            }
            *value = readU32(data);
            return HpStatus{};
        });
}

uint64_t VendorUsbHostProtocol::syncDeviceTime() {
    std::lock_guard lock(mutex_);
    uint8_t bytes[kDeviceTimeRecordSize];
    const uint64_t t0 = protocolTimeMs();
    encodeTime({t0, 0}, bytes);
    for (int i = 0; i < kTimeExchanges; ++i) {
        if (!setStructuredData(KX_DATA_TYPE_DEVICE_TIME, bytes, sizeof bytes)) {
            LOG(ERROR) << "calc Round Tirp Time failed! Your device doesn't support it yet!";
            return 0;
        }
    }
    const uint64_t t1 = protocolTimeMs();
    const uint64_t rtt = (t1 - t0) / kTimeExchanges;
    encodeTime({t1, rtt}, bytes);
    setStructuredData(KX_DATA_TYPE_DEVICE_TIME, bytes, sizeof bytes);

    uint32_t size = sizeof bytes;
    if (!getStructuredData(KX_DATA_TYPE_DEVICE_TIME, bytes, &size)) {
        LOG(ERROR) << "update TimeStamp failed! Your device doesn't support it yet!";
        return 0;
    }
    // A round trip under 1 ms still synchronised the device.
    return std::max<uint64_t>(rtt, 1);
}

DeviceTimeRecord VendorUsbHostProtocol::getDeviceTime() {
    std::lock_guard lock(mutex_);
    uint8_t bytes[kDeviceTimeRecordSize] = {};
    const auto read = [&] {
        uint32_t size = sizeof bytes;
        return getStructuredData(KX_DATA_TYPE_DEVICE_TIME, bytes, &size);
    };
    for (int i = 0; i < kTimeExchanges; ++i) {
        if (!read()) {
            LOG(ERROR) << "calc Round Tirp Time failed! Your device doesn't support it yet!";
            return DeviceTimeRecord{};
        }
    }
    read();
    const DeviceTimeRecord record{readU64(bytes), readU64(bytes + 8)};
    LOG(INFO) << "get TimeStamp: tsp=" << record.tsp << ", rtt=" << record.rtt;
    return record;
}

}  // namespace libkxsensor
