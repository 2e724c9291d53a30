#pragma once

#include <cstdint>
#include <vector>

namespace libkxsensor::pal {

// The camera's vendor-specific USB interface: control transfers for the command protocol and
// bulk OUT for file transfers. Each operation is one synchronous transfer on the caller's thread.
class VendorDevice {
public:
    virtual ~VendorDevice() = default;

    virtual bool open() = 0;
    virtual bool close() = 0;
    // Kept in the interface's order of operations; unused, and false for every device.
    virtual bool reserved1() { return false; }
    // Control OUT (0x40, request 0) carrying the bytes.
    virtual bool sendControlData(const std::vector<uint8_t>& data) = 0;
    // Control IN (0xC0, request 0) into 512 bytes; on success `data` holds exactly the bytes received.
    virtual bool receiveControlData(std::vector<uint8_t>& data) = 0;
    virtual bool reserved2() { return false; }
    // Bulk OUT of the whole vector on the interface's bulk endpoint.
    virtual bool sendBulkData(const std::vector<uint8_t>& data) = 0;
};

}  // namespace libkxsensor::pal
