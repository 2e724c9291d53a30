#pragma once

// A stream's processing chain of keyed blocks.

#include <cstdint>
#include <map>
#include <memory>

#include "core/stream/processing/IProcessingBlock.hpp"

namespace libkxsensor {

// A stream's processing chain: blocks under unique keys, run in ascending key order.
class ProcessingManager {
public:
    virtual ~ProcessingManager() = default;

    // A null block is ignored; a key already present keeps its block.
    void addBlock(std::shared_ptr<IProcessingBlock> block, int key);
    uint32_t enabledCount() const;
    void initAll(uint32_t format);
    // Runs the enabled blocks, each on the previous result, alternating between the two frames;
    // the result always ends in `out`. The caller has copied in's description into out.
    void process(Frame* in, Frame* out);
    void clear();

private:
    std::map<int, std::shared_ptr<IProcessingBlock>> blocks_;
};

}  // namespace libkxsensor
