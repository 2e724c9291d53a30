#pragma once

// The device side of a vendor interface's bulk OUT endpoint.

#include <cstddef>
#include <cstdint>

namespace kxemu {

// Device side of the bulk OUT endpoint of a camera's vendor interface: one call per bulk OUT
// transfer, with all its bytes. The umockdev bridge hands every such transfer to the camera's
// endpoint.
class BulkOutEndpoint {
public:
    virtual ~BulkOutEndpoint() = default;

    // False stalls the transfer.
    virtual bool receive(const uint8_t* data, size_t length) = 0;
};

}  // namespace kxemu
