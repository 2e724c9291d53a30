// The disparity-to-depth block: its table and the per-pixel look-up.
#include "core/stream/processing/Disparity2Depth.hpp"

#include "common/Types.hpp"
#include "core/stream/Frame.hpp"

namespace libkxsensor {

void Disparity2Depth::init(uint32_t /*format*/) {
    // The table is allocated once and refilled by each init, so a depth setting changed later
    // reaches the output only after the next init.
    if (!table_) {
        table_ = std::make_unique<DisparityTable>();
    }
    buildDisparityTable(param_, *table_);
}

void Disparity2Depth::process(Frame* in, Frame* out) {
    if (!table_) {
        throw wrong_api_call_sequence_exception("disparity table used before init");
    }
    // An odd last byte is dropped, since a code takes two bytes: 7 bytes give 6, hence three
    // codes.
    const uint32_t bytes = in->getDataSize() / 2 * 2;
    if (bytes > in->getBufferSize() || bytes > out->getBufferSize()) {
        throw invalid_value_exception("disparity frame does not fit its buffers");
    }
    out->setIndex(in->getIndex());
    const uint16_t* codes = reinterpret_cast<const uint16_t*>(in->getData());
    uint16_t* depth = reinterpret_cast<uint16_t*>(out->getData());
    const DisparityTable& table = *table_;
    for (uint32_t i = 0; i < bytes / 2; ++i) {
        // The mask keeps the index inside the 4096 entries whatever the upper four bits hold:
        // 0x1005 reads entry 5.
        depth[i] = table[codes[i] & 0x0FFF];
    }
    out->setDataSize(bytes);
}

}  // namespace libkxsensor
