#pragma once

// The device side of a vendor interface's control transfers.

#include <cstddef>
#include <cstdint>

namespace kxemu {

// Device side of the vendor control transfers of a camera's vendor interface (request type
// 0x40/0xC0, request 0): an OUT carries one request, each IN reads the pending reply on from a
// cursor. The umockdev bridge hands every such transfer to the camera's endpoint.
class VendorControlEndpoint {
public:
    virtual ~VendorControlEndpoint() = default;

    // False stalls the transfer.
    virtual bool controlOut(const uint8_t* data, size_t length) = 0;
    // Fills at most `capacity` bytes and sets `length` to the bytes filled; false stalls.
    virtual bool controlIn(uint8_t* data, size_t capacity, size_t& length) = 0;
};

}  // namespace kxemu
