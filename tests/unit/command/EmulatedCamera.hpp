#pragma once

// A protocol object over an emulated camera's engine on either transport, for command tests.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/command/VendorUsbHostProtocol.hpp"
#include "kxemu/BulkFileReceiver.hpp"
#include "kxemu/ProtocolEngine.hpp"

namespace kxtest {

enum class Via { ExtensionUnit, ControlTransfer };

std::string viaName(Via via);

// A protocol object that reaches an emulated camera's engine over one transport; the vendor
// device's bulk pipe reaches the camera's bulk receiver.
struct EmulatedCamera {
    explicit EmulatedCamera(Via via, kxemu::CommandState state = kxemu::defaultCommandState("Test", "T0001"));

    // Another protocol object (a chip variant) over the same transport.
    template <class Protocol>
    std::shared_ptr<Protocol> make() const {
        return uvcDevice ? std::make_shared<Protocol>(uvcDevice) : std::make_shared<Protocol>(vendorDevice);
    }

    // Transfers that carried requests (OUT or SET) and replies (IN or GET).
    std::vector<kxemu::TransferRecord> requestTransfers() const;
    std::vector<kxemu::TransferRecord> replyTransfers() const;

    Via via;
    std::shared_ptr<kxemu::ProtocolEngine> engine;
    std::shared_ptr<kxemu::BulkFileReceiver> bulkReceiver;
    std::shared_ptr<libkxsensor::pal::UvcDevice> uvcDevice;        // set over the extension unit
    std::shared_ptr<libkxsensor::pal::VendorDevice> vendorDevice;  // set over control transfers
    std::shared_ptr<libkxsensor::VendorUsbHostProtocol> protocol;
};

// What a protocol call did: its result, and the text of the io_exception it raised (empty when none).
struct CallOutcome {
    bool result = false;
    std::string error;
};

CallOutcome outcomeOf(const std::function<bool()>& call);

// getPropertyValue of a property of the default state (7: current 5, range 0..10, default 3, step 1).
CallOutcome getFloodLevel(libkxsensor::IHostProtocol& protocol);

// The little-endian u32 fields of a payload.
std::vector<uint32_t> fieldsOf(const std::vector<uint8_t>& payload);

}  // namespace kxtest
