// Adding blocks to a processing chain and running the enabled ones in key order.
#include "core/stream/processing/ProcessingManager.hpp"

#include <cstring>
#include <utility>

#include "common/Types.hpp"
#include "core/stream/Frame.hpp"

namespace libkxsensor {

void ProcessingManager::addBlock(std::shared_ptr<IProcessingBlock> block, int key) {
    if (block) {
        blocks_.emplace(key, std::move(block));
    }
}

uint32_t ProcessingManager::enabledCount() const {
    uint32_t count = 0;
    for (const auto& [key, block] : blocks_) {
        count += block->isEnabled() ? 1 : 0;
    }
    return count;
}

void ProcessingManager::initAll(uint32_t format) {
    for (const auto& [key, block] : blocks_) {
        // Disabled blocks are initialised too, so one switched on between frames is ready; the
        // disparity block, for one, throws when it runs without its table.
        block->init(format);
    }
}

void ProcessingManager::process(Frame* in, Frame* out) {
    Frame* source = in;
    Frame* destination = out;
    uint32_t count = 0;
    for (const auto& [key, block] : blocks_) {
        if (!block->isEnabled()) {
            continue;
        }
        block->process(source, destination);
        // The frame just written becomes the next block's input, and the one just read is
        // overwritten: `in` serves as working space as soon as two blocks run.
        std::swap(source, destination);
        ++count;
    }
    // Two blocks go in to out to in, so the result must be copied; with none enabled, the same
    // copy passes the input through.
    if (count % 2 == 0) {
        // The latest result lies in `in`.
        if (in->getDataSize() > out->getBufferSize()) {
            throw invalid_value_exception("processed frame does not fit the output frame");
        }
        std::memcpy(out->getData(), in->getData(), in->getDataSize());
        out->setDataSize(in->getDataSize());
    }
}

void ProcessingManager::clear() { blocks_.clear(); }

}  // namespace libkxsensor
