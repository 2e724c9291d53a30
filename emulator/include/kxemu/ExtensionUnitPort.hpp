#pragma once

// The extension unit's controls over a protocol engine.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "kxemu/ExtensionUnitEndpoint.hpp"
#include "kxemu/ProtocolEngine.hpp"

namespace kxemu {

// The command unit's three controls over a protocol engine. A SET must carry exactly its
// control's size (it takes as long as the engine's delay says); the reply then lands in the
// control chosen by the request's opcode, cut to that control's size, and each control keeps
// its content until a later reply overwrites it.
class ExtensionUnitPort : public ExtensionUnitEndpoint {
public:
    explicit ExtensionUnitPort(std::shared_ptr<ProtocolEngine> engine);

    size_t controlSize(uint8_t selector) const override;
    bool setControl(uint8_t selector, const uint8_t* data, size_t length) override;
    bool getControl(uint8_t selector, uint8_t* data, size_t capacity, size_t& length) override;

private:
    std::shared_ptr<ProtocolEngine> engine_;
    mutable std::mutex mutex_;
    std::map<uint8_t, std::vector<uint8_t>> controls_;
    std::optional<unsigned> stallReply_;
    unsigned replyTransfers_ = 0;
};

}  // namespace kxemu
