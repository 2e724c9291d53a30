#pragma once

// Pieces shared by the sources of the device model.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "LittleEndian.hpp"
#include "kxemu/DeviceModel.hpp"

namespace kxemu {

// The fields of a payload, read one after the other; ok() turns false once one is missing.
class PayloadReader {
public:
    explicit PayloadReader(std::span<const uint8_t> payload) : payload_(payload) {}

    uint32_t u32() {
        if (offset_ + 4 > payload_.size()) {
            ok_ = false;
            return 0;
        }
        const uint32_t value = getU32(payload_.data() + offset_);
        offset_ += 4;
        return value;
    }
    uint16_t u16() {
        if (offset_ + 2 > payload_.size()) {
            ok_ = false;
            return 0;
        }
        const uint16_t value = getU16(payload_.data() + offset_);
        offset_ += 2;
        return value;
    }
    std::span<const uint8_t> rest() const { return payload_.subspan(std::min(offset_, payload_.size())); }
    bool ok() const { return ok_; }

private:
    std::span<const uint8_t> payload_;
    size_t offset_ = 0;
    bool ok_ = true;
};

inline DeviceReply badRequest() { return DeviceReply::refusal(engine_error::kBadRequest, "bad request length"); }

inline DeviceReply valueReply(std::initializer_list<uint32_t> values) {
    DeviceReply reply;
    for (uint32_t value : values) {
        appendU32(reply.data, value);
    }
    return reply;
}

}  // namespace kxemu
