#pragma once

// The device side of one emulated camera's command protocol, whatever carries the requests.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "kxemu/CommandState.hpp"
#include "kxemu/DeviceModel.hpp"
#include "kxemu/ExchangeLog.hpp"
#include "kxemu/ProtocolFault.hpp"

namespace kxemu {

// What the engine made of one request, for the port that carried it.
struct EngineOutcome {
    bool accepted = false;               // false: the transfer carrying the request stalls
    std::vector<uint8_t> reply;          // the bytes the device offers, junk included
    std::optional<unsigned> stallReply;  // the reply transfer (from 0) that stalls
    std::chrono::microseconds delay{0};  // how long the device takes before it answers
};

// The device side of one camera's command protocol, whatever carries the requests: it parses a
// request, lets the device model carry it out and frames the reply, with any scripted fault
// applied. A request shorter than its header or without the request magic is not taken (its
// transfer stalls); one whose length word counts more bytes than arrived is refused with
// engine_error::kBadRequest. Thread-safe.
class ProtocolEngine {
public:
    explicit ProtocolEngine(CommandState initial = {});

    ProtocolEngine(const ProtocolEngine&) = delete;
    ProtocolEngine& operator=(const ProtocolEngine&) = delete;

    // One request as it reached the device (a control's padding included).
    EngineOutcome handle(const uint8_t* request, size_t length, Transport via);

    void setProperty(uint32_t id, PropertyValue value);
    std::optional<PropertyValue> property(uint32_t id) const;
    void setStructuredData(uint32_t id, std::vector<uint8_t> data);
    std::optional<std::vector<uint8_t>> structuredData(uint32_t id) const;
    void setRawData(uint32_t id, std::vector<uint8_t> data);
    std::optional<std::vector<uint8_t>> rawData(uint32_t id) const;
    // Bytes of the flash; a range outside it is cut to the flash.
    std::vector<uint8_t> flash(uint32_t offset, uint32_t size) const;
    void setAhbRegister(uint32_t reg, uint32_t value);
    uint32_t ahbRegister(uint32_t reg) const;
    void setI2cRegister(uint32_t moduleId, uint32_t reg, uint32_t value);
    uint32_t i2cRegister(uint32_t moduleId, uint32_t reg) const;
    DeviceClock::Reading deviceTime() const;

    // Faults are kept in order; an exchange takes the first one whose opcode matches.
    void script(ProtocolFault fault);
    void clearScript();
    // Added to every exchange.
    void setExchangeDelay(std::chrono::microseconds delay);
    // While set, every request over the transport stalls unseen, as on a camera whose command
    // unit does not work: its transfer is recorded as stalled, no exchange is.
    void failTransport(Transport via, bool fail);

    // The ports record every transfer they carry, with the bytes the host sent or received.
    void recordTransfer(TransferKind kind, uint8_t selector, std::span<const uint8_t> bytes, bool stalled);
    std::vector<ExchangeRecord> exchanges() const;
    std::vector<TransferRecord> transfers() const;
    void clearLog();
    // On by default; benchmarks switch it off.
    void setRecording(bool on);

private:
    std::optional<ProtocolFault> takeFault(uint16_t opcode, std::span<const uint8_t> payload);

    mutable std::mutex mutex_;
    DeviceModel model_;
    std::deque<ProtocolFault> faults_;
    std::chrono::microseconds exchangeDelay_{0};
    std::set<Transport> failedTransports_;
    bool recording_ = true;
    std::vector<ExchangeRecord> exchanges_;
    std::vector<TransferRecord> transfers_;
};

}  // namespace kxemu
