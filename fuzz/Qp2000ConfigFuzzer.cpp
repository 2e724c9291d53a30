// The QP2000 chip's configuration block and software-align sets in flash, over both transports:
// the flash holds the fuzzer's bytes, and the camera's answers carry its faults (device error
// codes, short or longer answers, stalled transfers, junk before an answer, wrong ids) at the
// requests it picks. Field reads and writes, the cache's load, write-back and rollback, the
// align rewrite and the field paths of raw data run on it, synchronously and in the background.

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "FuzzInput.hpp"
#include "TouchBytes.hpp"

#include "common/Types.hpp"
#include "core/command/VendorUsbHostProtocolForQP2000.hpp"
#include "kxemu/CommandState.hpp"
#include "kxemu/ExtensionUnitPort.hpp"
#include "kxemu/ProtocolEngine.hpp"
#include "kxemu/VendorControlPort.hpp"
#include "kxtest/EmulatedUvcDevice.hpp"
#include "kxtest/EmulatedVendorDevice.hpp"

namespace {

using namespace libkxsensor;
using Qp2000 = VendorUsbHostProtocolForQP2000;

constexpr uint16_t kOpcodes[] = {1, 2, 3, 4, 13, 14, 25, 17, 18, 19, 20, 21, 22};
constexpr uint32_t kFieldIds[] = {KX_DEVICE_PROPERTY_TEC_MAX_CURRENT_CONFIG_INT,
                                  KX_DEVICE_PROPERTY_FAN_WORK_MODE_CONFIG_INT, KX_DATA_TYPE_BASELINE_CALIBRATION_PARA,
                                  KX_DATA_TYPE_DEVICE_SERIAL_NUMBER, KX_DATA_TYPE_DEVICE_PRODUCT_NUMBER};
constexpr KXGlobalUnifiedProperty kRawIds[] = {
    KX_RAW_DATA_HARDWARE_ALIGN_PARA, KX_RAW_DATA_HARDWARE_DISTORTION_PARA, KX_RAW_DATA_HARDWARE_ALIGN_PARA_3,
    KX_RAW_DATA_SOFTWARE_ALIGN_PARA, KX_RAW_DATA_SOFTWARE_ALIGN_PARA_4,    KX_RAW_DATA_DEPTH_CONFIG_PARA,
    KX_RAW_DATA_REFERENCE_IMAGE,     KX_RAW_DATA_TEMP_COMPENSATE_PARA,
};

const kxemu::CommandState& defaultState() {
    static const kxemu::CommandState state = kxemu::defaultCommandState("Fuzz", "F0001");
    return state;
}

// Patches of the configuration block (bit 0 clear) or the align block, at offsets of the input.
void patchFlash(FuzzInput& input, std::vector<uint8_t>& flash) {
    for (unsigned patches = input.byte() % 8; patches > 0; --patches) {
        const uint8_t where = input.byte();
        const uint32_t block = (where & 1) ? kxemu::kAlignBlockAddress : kxemu::kConfigBlockAddress;
        const uint32_t offset = block + input.u16();
        const std::vector<uint8_t> bytes = input.bytes(input.byte());
        for (size_t i = 0; i < bytes.size() && offset + i < flash.size(); ++i) {
            flash[offset + i] = bytes[i];
        }
    }
}

kxemu::ProtocolFault faultOf(FuzzInput& input) {
    kxemu::ProtocolFault fault;
    fault.opcode = kOpcodes[input.byte() % std::size(kOpcodes)];
    fault.skip = input.byte() % 160;
    fault.times = input.byte() % 3 + 1;
    switch (input.byte() % 8) {
    case 0: fault.errorCode = input.u16(); break;                 // warning, error, 3 (repeated), unknown
    case 1: fault.data = input.bytes(input.byte() % 32); break;   // a short answer
    case 2: fault.data = input.bytes(input.u16() % 1100); break;  // extra bytes
    case 3: fault.lengthWords = input.u16(); break;
    case 4: fault.stallRequest = true; break;
    case 5: fault.stallReply = input.byte() % 3; break;
    case 6: fault.junkBefore = input.bytes(input.byte() % 12); break;
    default: fault.idOffset = static_cast<uint16_t>(input.byte() % 2 + 1); break;
    }
    return fault;
}

void ignoreProgress(KXDataTranState, uint8_t) {}

void waitForBackground(const Qp2000& protocol) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!protocol.checkTransferBusy().ok()) {
        if (std::chrono::steady_clock::now() > until) {
            __builtin_trap();  // a background transfer that never ends
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

std::optional<int32_t> fieldValue(Qp2000& protocol, uint32_t id) {
    int32_t value = 0;
    KXIntPropertyRange range{};
    try {
        if (protocol.getPropertyValue(id, &value, &range)) {
            return value;
        }
    } catch (const io_exception&) {
    }
    return std::nullopt;
}

// A field write that failed leaves the cache as it was: a value read from the cache before
// reads the same afterwards.
void writeProperty(Qp2000& protocol, uint32_t id, uint32_t value) {
    const std::optional<int32_t> before = fieldValue(protocol, id);
    bool written = false;
    try {
        written = protocol.setPropertyValue(id, value);
    } catch (const io_exception&) {
    }
    const std::optional<int32_t> after = fieldValue(protocol, id);
    if (before && after && (written ? *after != static_cast<int32_t>(value) : *after != *before)) {
        __builtin_trap();
    }
}

void operations(Qp2000& protocol, FuzzInput& input) {
    for (unsigned count = 0; count < 8 && !input.empty(); ++count) {
        const uint8_t choice = input.byte();
        const bool async = choice & 0x80;
        try {
            switch (choice % 6) {
            case 0: fieldValue(protocol, kFieldIds[input.byte() % 2]); break;
            case 1: writeProperty(protocol, kFieldIds[input.byte() % 2], input.u16()); break;
            case 2: {
                uint8_t data[64] = {};
                uint32_t size = input.byte() % (sizeof data + 1);
                protocol.getStructuredData(kFieldIds[2 + input.byte() % 3], data, &size);
                break;
            }
            case 3: {
                const std::vector<uint8_t> data = input.bytes(input.byte() % 16);
                protocol.setStructuredData(kFieldIds[2 + input.byte() % 3], data.data(),
                                           static_cast<uint32_t>(data.size()));
                break;
            }
            case 4: protocol.getRawData(kRawIds[input.byte() % std::size(kRawIds)], touchChunk, async); break;
            default: {
                const KXGlobalUnifiedProperty id = kRawIds[input.byte() % std::size(kRawIds)];
                const std::vector<uint8_t> data = input.bytes(input.u16() % 7000);
                protocol.setRawData(id, data.data(), static_cast<uint32_t>(data.size()), ignoreProgress, async);
                break;
            }
            }
        } catch (const io_exception&) {
        }
        waitForBackground(protocol);
    }
}

}  // namespace

// Input: the transport (one byte), flash patches, up to three faults, then the operations.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const bool viaUnit = input.byte() & 1;
    kxemu::CommandState state = defaultState();
    patchFlash(input, state.flash);
    const auto engine = std::make_shared<kxemu::ProtocolEngine>(std::move(state));
    engine->setRecording(false);
    for (unsigned faults = input.byte() % 4; faults > 0; --faults) {
        engine->script(faultOf(input));
    }
    std::shared_ptr<Qp2000> protocol;
    if (viaUnit) {
        protocol = std::make_shared<Qp2000>(std::shared_ptr<pal::UvcDevice>(
            std::make_shared<kxtest::EmulatedUvcDevice>(std::make_shared<kxemu::ExtensionUnitPort>(engine))));
    } else {
        protocol = std::make_shared<Qp2000>(std::shared_ptr<pal::VendorDevice>(
            std::make_shared<kxtest::EmulatedVendorDevice>(std::make_shared<kxemu::VendorControlPort>(engine))));
        protocol->setControlRetryPause(std::chrono::milliseconds(0));
    }
    operations(*protocol, input);
    return 0;
}
