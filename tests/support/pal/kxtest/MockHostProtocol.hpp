/*
 * Stands in for the camera in tests: expectations script the answer to each protocol request and
 * check the arguments that reached it. By GoogleMock's defaults a method with no action set
 * returns false or 0 for bool and integer results and writes nothing through its pointers, so a
 * success has to be scripted.
 */
#pragma once

// The command protocol as a GoogleMock mock.

#include <gmock/gmock.h>

#include "core/command/IHostProtocol.hpp"

namespace kxtest {

// The command protocol as a mock, for tests of what reaches the camera through DeviceCommand.
class MockHostProtocol : public libkxsensor::IHostProtocol {
public:
    // With override in the last parentheses, a signature that drifts from the interface fails to
    // compile instead of mocking an unrelated method.
    MOCK_METHOD(bool, upgradeFirmware, (const void*, uint32_t, libkxsensor::TransferProgressCallback, bool),
                (override));
    MOCK_METHOD(bool, setPropertyValue, (uint32_t, uint32_t), (override));
    // A scripted read needs two actions, such as DoAll(SetArgPointee<1>(5), Return(true)), because
    // the value travels through the pointer and only success through the result.
    MOCK_METHOD(bool, getPropertyValue, (uint32_t, int32_t*, KXIntPropertyRange*), (override));
    MOCK_METHOD(bool, setStructuredData, (uint32_t, const void*, uint32_t), (override));
    MOCK_METHOD(bool, getStructuredData, (uint32_t, void*, uint32_t*), (override));
    MOCK_METHOD(bool, setRawData,
                (KXGlobalUnifiedProperty, const void*, uint32_t, libkxsensor::TransferProgressCallback, bool),
                (override));
    MOCK_METHOD(bool, getRawData, (KXGlobalUnifiedProperty, libkxsensor::ChunkReadCallback, bool), (override));
    MOCK_METHOD(bool, writeFlash, (uint32_t, const void*, uint32_t, libkxsensor::TransferProgressCallback, bool),
                (override));
    MOCK_METHOD(bool, readFlash, (uint32_t, uint32_t, libkxsensor::ChunkReadCallback, bool), (override));
    MOCK_METHOD(bool, writeAHB, (uint32_t, uint32_t, uint32_t), (override));
    MOCK_METHOD(bool, readAHB, (uint32_t, uint32_t, uint32_t*), (override));
    MOCK_METHOD(bool, writeI2C, (uint32_t, uint32_t, uint32_t, uint32_t), (override));
    MOCK_METHOD(bool, readI2C, (uint32_t, uint32_t, uint32_t, uint32_t*), (override));
    MOCK_METHOD(uint64_t, syncDeviceTime, (), (override));
    MOCK_METHOD(libkxsensor::DeviceTimeRecord, getDeviceTime, (), (override));
};

}  // namespace kxtest
