#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/command/VendorUsbHostProtocol.hpp"
#include "kxemu/ProtocolEngine.hpp"

namespace kxtest {

enum class Via { ExtensionUnit, ControlTransfer };

std::string viaName(Via via);

// A protocol object that reaches an emulated camera's engine over one transport.
struct EmulatedCamera {
    explicit EmulatedCamera(Via via, kxemu::CommandState state = kxemu::defaultCommandState("Test", "T0001"));

    // Transfers that carried requests (OUT or SET) and replies (IN or GET).
    std::vector<kxemu::TransferRecord> requestTransfers() const;
    std::vector<kxemu::TransferRecord> replyTransfers() const;

    Via via;
    std::shared_ptr<kxemu::ProtocolEngine> engine;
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
