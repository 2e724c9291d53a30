// The frames the synthesis thread keeps between collections, and the two rules that pick a set.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/stream/FrameSet.hpp"

namespace libkxsensor {

// One cache per video frame type (IR, colour, depth), oldest first; every cached frame carries
// the reference its handler passed on. Touched by the synthesis thread only, and by stop once
// that thread is done.
class SynthesisCaches {
public:
    // A cache holding more frames than this refuses new ones.
    static constexpr size_t kCacheLimit = 10;

    SynthesisCaches();
    ~SynthesisCaches();
    SynthesisCaches(const SynthesisCaches&) = delete;
    SynthesisCaches& operator=(const SynthesisCaches&) = delete;

    // Takes the frame's reference: appended to the cache of the type, or released with the
    // cache's message when the cache is over its limit.
    void add(uint32_t type, Frame* frame);
    // Releases every cached frame.
    void releaseAll();
    size_t size(uint32_t type) const { return cache(type).size(); }

    // Frame sync off: the oldest colour frame with the newest depth and IR frames (the older ones
    // are released); without colour, the oldest depth and IR frames. `started` holds the stream
    // types that run. True when the set got its frames.
    bool compose(FrameSet& set, const std::vector<uint32_t>& started);
    // Frame sync on: the oldest colour frame with the depth frame whose time stamp lies within
    // half a period of it (the period from the higher frame rate), searched from the newest depth
    // frame back; the newest IR frame joins each set. Until colour and depth were first cached
    // together (`bothSeen`), the composition rule applies.
    bool match(FrameSet& set, const std::vector<uint32_t>& started, bool& bothSeen);

private:
    using Cache = std::vector<Frame*>;

    Cache& cache(uint32_t type) { return caches_[type - 1]; }
    const Cache& cache(uint32_t type) const { return caches_[type - 1]; }
    bool present(uint32_t type, const std::vector<uint32_t>& started) const;

    // Each moves frames, with their references, out of the cache into the set.
    void pushOldest(FrameSet& set, uint32_t type);
    // The older frames of the cache are released.
    void pushNewest(FrameSet& set, uint32_t type);
    void pushNewestIr(FrameSet& set, const std::vector<uint32_t>& started);
    // The oldest colour frame alone, with the newest IR frame.
    bool colorAlone(FrameSet& set, const std::vector<uint32_t>& started);
    bool pair(FrameSet& set, size_t depthIndex, const std::vector<uint32_t>& started);
    // Releases the depth frames [first, last).
    void releaseDepth(size_t first, size_t last);

    std::array<Cache, 3> caches_;  // by frame type - 1
};

}  // namespace libkxsensor
