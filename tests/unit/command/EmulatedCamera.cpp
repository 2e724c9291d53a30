// The command tests' emulated camera: transfer records, outcomes and payload fields.
#include "EmulatedCamera.hpp"

#include "common/Types.hpp"
#include "kxemu/ExtensionUnitPort.hpp"
#include "kxemu/VendorControlPort.hpp"
#include "kxtest/EmulatedUvcDevice.hpp"
#include "kxtest/EmulatedVendorDevice.hpp"

namespace kxtest {

namespace {

// Supplies the command tests with a camera that runs in memory, plus helpers that turn its traffic
// and call results into values easy to compare. The constructor puts one shared engine behind the
// port of the chosen transport and builds the protocol object on top, so what the protocol sends
// can be read back from that engine. Requests and replies are picked from the engine's transfer
// list by kind, a pair of kinds for each direction, which lets the same test serve both
// transports.
std::vector<kxemu::TransferRecord> transfersOf(const kxemu::ProtocolEngine& engine, kxemu::TransferKind a,
                                               kxemu::TransferKind b) {
    std::vector<kxemu::TransferRecord> picked;
    for (const kxemu::TransferRecord& record : engine.transfers()) {
        if (record.kind == a || record.kind == b) {
            picked.push_back(record);
        }
    }
    return picked;
}

}  // namespace

std::string viaName(Via via) { return via == Via::ExtensionUnit ? "ExtensionUnit" : "ControlTransfer"; }

// Creates just one of the two devices and leaves the other pointer null. The engine is declared
// before bulkReceiver and so exists when the receiver is built from it.
EmulatedCamera::EmulatedCamera(Via via, kxemu::CommandState state)
    : via(via),
      engine(std::make_shared<kxemu::ProtocolEngine>(std::move(state))),
      bulkReceiver(std::make_shared<kxemu::BulkFileReceiver>(engine)) {
    if (via == Via::ExtensionUnit) {
        uvcDevice = std::make_shared<EmulatedUvcDevice>(std::make_shared<kxemu::ExtensionUnitPort>(engine));
    } else {
        vendorDevice =
            std::make_shared<EmulatedVendorDevice>(std::make_shared<kxemu::VendorControlPort>(engine), bulkReceiver);
    }
    // Has to come after the branch above: make() chooses the device by testing uvcDevice, which is
    // set there.
    protocol = make<libkxsensor::VendorUsbHostProtocol>();
}

std::vector<kxemu::TransferRecord> EmulatedCamera::requestTransfers() const {
    return transfersOf(*engine, kxemu::TransferKind::ControlOut, kxemu::TransferKind::ExtensionSet);
}

std::vector<kxemu::TransferRecord> EmulatedCamera::replyTransfers() const {
    return transfersOf(*engine, kxemu::TransferKind::ControlIn, kxemu::TransferKind::ExtensionGet);
}

// Separates a refusal from a raised failure: both give result false, but only the latter normally
// has a text. Exceptions of other types are not caught and reach the test.
CallOutcome outcomeOf(const std::function<bool()>& call) {
    try {
        return CallOutcome{call(), ""};
    } catch (const libkxsensor::io_exception& e) {
        return CallOutcome{false, e.what()};
    }
}

CallOutcome getFloodLevel(libkxsensor::IHostProtocol& protocol) {
    return outcomeOf([&] {
        int32_t value = 0;
        KXIntPropertyRange range{};
        return protocol.getPropertyValue(KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT, &value, &range);
    });
}

std::vector<uint32_t> fieldsOf(const std::vector<uint8_t>& payload) {
    std::vector<uint32_t> fields;
    // Steps through whole groups of four and ignores a remainder, so 10 bytes yield two fields.
    // The bytes 01 00 02 00 become 0x00020001, or 131073.
    for (size_t i = 0; i + 4 <= payload.size(); i += 4) {
        fields.push_back(static_cast<uint32_t>(payload[i]) | (static_cast<uint32_t>(payload[i + 1]) << 8) |
                         (static_cast<uint32_t>(payload[i + 2]) << 16) | (static_cast<uint32_t>(payload[i + 3]) << 24));
    }
    return fields;
}

}  // namespace kxtest
