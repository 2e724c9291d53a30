#pragma once

// The vendor interface's control transfers over a protocol engine.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "kxemu/ProtocolEngine.hpp"
#include "kxemu/VendorControlEndpoint.hpp"

namespace kxemu {

// The vendor interface's control transfers over a protocol engine: an OUT hands one request to
// the engine (and takes as long as the engine's delay says); each IN then reads at most 512
// bytes of the reply from a cursor. Once the reply is read, an IN gives 0 bytes; before any
// request, an IN stalls.
class VendorControlPort : public VendorControlEndpoint {
public:
    static constexpr size_t kMaxPacket = 512;

    explicit VendorControlPort(std::shared_ptr<ProtocolEngine> engine);

    bool controlOut(const uint8_t* data, size_t length) override;
    bool controlIn(uint8_t* data, size_t capacity, size_t& length) override;

private:
    std::shared_ptr<ProtocolEngine> engine_;
    std::mutex mutex_;
    std::optional<std::vector<uint8_t>> reply_;
    size_t cursor_ = 0;
    unsigned replyTransfers_ = 0;
    std::optional<unsigned> stallReply_;
};

}  // namespace kxemu
