// The synthesis caches and the composition and sync rules.
#include "pipeline/SynthesisCaches.hpp"

#include <algorithm>
#include <cstdlib>

#include <glog/logging.h>

namespace libkxsensor {

namespace {

// Times half a frame period. At 30 fps the half period is 16, so a depth frame more than 320 away
// from the colour frame counts as a time stamp error.
constexpr uint32_t kHalfPeriodsBeforeError = 20;

const char* fullCacheMessage(uint32_t type) {
    switch (type) {
    case KX_FRAME_COLOR: return "cache Color Frames is fulled ";
    case KX_FRAME_DEPTH: return "cache Depth Frames is fulled ";
    default: return "cache Ir Frames is fulled ";
    }
}

// Callers pass the list on each call, so a type that no longer runs is left out of a set even if
// frames of it are still cached.
bool isStarted(uint32_t type, const std::vector<uint32_t>& started) {
    return std::find(started.begin(), started.end(), type) != started.end();
}

// The distance of two time stamps as their low 32 bits tell it, wrapped as a signed difference.
int64_t timeDifference(const Frame& depth, const Frame& color) {
    // Unsigned subtraction wraps, so a clock that passes 32 bits between two frames does no harm:
    // depth 0x00000010 against colour 0xFFFFFFF0 gives 32.
    const auto wrapped =
        static_cast<int32_t>(static_cast<uint32_t>(depth.getTimeStamp()) - static_cast<uint32_t>(color.getTimeStamp()));
    // Widened before std::abs, because the smallest 32-bit value has no positive counterpart in 32
    // bits.
    return std::abs(static_cast<int64_t>(wrapped));
}

}  // namespace

SynthesisCaches::SynthesisCaches() {
    for (Cache& frames : caches_) {
        // One more than the limit, because add() refuses a frame only once the size exceeds
        // kCacheLimit: the eleventh frame still goes in, the twelfth is released.
        frames.reserve(kCacheLimit + 1);
    }
}

SynthesisCaches::~SynthesisCaches() { releaseAll(); }

void SynthesisCaches::add(uint32_t type, Frame* frame) {
    Cache& frames = cache(type);
    if (frames.size() > kCacheLimit) {
        LOG(ERROR) << fullCacheMessage(type);
        frame->release();
        return;
    }
    frames.push_back(frame);
}

void SynthesisCaches::releaseAll() {
    for (Cache& frames : caches_) {
        for (Frame* frame : frames) {
            frame->release();
        }
        frames.clear();
    }
}

bool SynthesisCaches::present(uint32_t type, const std::vector<uint32_t>& started) const {
    return isStarted(type, started) && !cache(type).empty();
}

void SynthesisCaches::pushOldest(FrameSet& set, uint32_t type) {
    Cache& frames = cache(type);
    // The cache must not be empty. The reference moves to the set with the pointer, so erasing the
    // entry releases nothing.
    set.pushFrame(type, frames.front());
    frames.erase(frames.begin());
}

void SynthesisCaches::pushNewest(FrameSet& set, uint32_t type) {
    Cache& frames = cache(type);
    set.pushFrame(type, frames.back());
    // Taken out before the loop, which would otherwise release the frame the set now holds.
    frames.pop_back();
    for (Frame* older : frames) {
        older->release();
    }
    frames.clear();
}

void SynthesisCaches::pushNewestIr(FrameSet& set, const std::vector<uint32_t>& started) {
    if (present(KX_FRAME_IR, started)) {
        pushNewest(set, KX_FRAME_IR);
    }
}

bool SynthesisCaches::compose(FrameSet& set, const std::vector<uint32_t>& started) {
    if (present(KX_FRAME_COLOR, started)) {
        pushOldest(set, KX_FRAME_COLOR);
        if (present(KX_FRAME_DEPTH, started)) {
            pushNewest(set, KX_FRAME_DEPTH);
        }
        pushNewestIr(set, started);
        return true;
    }
    // Colour runs but has no frame yet: depth and IR frames stay cached until one comes, rather
    // than leaving in a set without colour.
    if (isStarted(KX_FRAME_COLOR, started)) {
        LOG(INFO) << "synthesisFrames_ has color stream ";
        return false;
    }
    if (started.size() == 1) {
        for (const uint32_t type : {uint32_t{KX_FRAME_DEPTH}, uint32_t{KX_FRAME_IR}}) {
            if (present(type, started)) {
                pushOldest(set, type);
                return true;
            }
        }
        return false;
    }
    // With several streams and no colour, neither type leaves alone; the one that is ahead waits
    // in its cache.
    if (present(KX_FRAME_DEPTH, started) && present(KX_FRAME_IR, started)) {
        pushOldest(set, KX_FRAME_DEPTH);
        pushOldest(set, KX_FRAME_IR);
        return true;
    }
    return false;
}

bool SynthesisCaches::match(FrameSet& set, const std::vector<uint32_t>& started, bool& bothSeen) {
    Cache& colors = cache(KX_FRAME_COLOR);
    Cache& depths = cache(KX_FRAME_DEPTH);
    if (colors.empty() || depths.empty()) {
        // After the first time both were cached, a missing partner means waiting. The caller has
        // to keep bothSeen between calls, since it is only ever set here.
        if (bothSeen) {
            return false;
        }
        LOG(INFO) << "single stream ,Priority output color FrameSet";
        return compose(set, started);
    }
    bothSeen = true;
    const Frame& color = *colors.front();
    const int32_t fps = std::max(static_cast<int32_t>(color.getFps()), static_cast<int32_t>(depths.back()->getFps()));
    if (fps <= 0) {
        return compose(set, started);  // no period to match by: paired as without sync
    }
    // Both steps cut off the fraction: 30 fps gives 33 and then 16, so a depth frame 16 away still
    // pairs and one 17 away does not.
    const auto period = static_cast<int32_t>(1000.0 / fps);
    const auto half = static_cast<int64_t>(static_cast<float>(period) * 0.5f);

    size_t index = depths.size() - 1;
    while (timeDifference(*depths[index], color) > half) {
        const Frame& depth = *depths[index];
        // Too far off to be a neighbouring frame: only this depth frame is dropped, and the colour
        // frame goes out without depth.
        if (timeDifference(depth, color) > kHalfPeriodsBeforeError * half) {
            LOG(ERROR) << "frame timestamp error, color=" << color.getTimeStamp() << ", depth=" << depth.getTimeStamp();
            releaseDepth(index, index + 1);
            return colorAlone(set, started);
        }
        // Frames before this one are older still, so all up to index go. Those after it were too
        // new and stay, as does the colour frame. With colour 100 and depths 83 and 117 at 30 fps,
        // 83 is released and 117 stays for the next call.
        if (depth.getTimeStamp() < color.getTimeStamp()) {
            releaseDepth(0, index + 1);
            return false;
        }
        // Even the oldest depth frame is too new for this colour frame, so waiting would not help.
        // The depth frames stay for later colour frames.
        if (index == 0) {
            LOG(ERROR) << "sync frame faild  ,send frameSet";
            return colorAlone(set, started);
        }
        --index;
    }
    return pair(set, index, started);
}

bool SynthesisCaches::colorAlone(FrameSet& set, const std::vector<uint32_t>& started) {
    pushOldest(set, KX_FRAME_COLOR);
    pushNewestIr(set, started);
    return true;
}

bool SynthesisCaches::pair(FrameSet& set, size_t depthIndex, const std::vector<uint32_t>& started) {
    Cache& depths = cache(KX_FRAME_DEPTH);
    // Read before pushOldest hands the colour frame and its reference to the set.
    const uint64_t colorTime = cache(KX_FRAME_COLOR).front()->getTimeStamp();
    pushOldest(set, KX_FRAME_COLOR);
    set.pushFrame(KX_FRAME_DEPTH, depths[depthIndex]);
    // Erasing at depthIndex leaves the older frames at 0 to depthIndex - 1, the range released
    // below. Newer depth frames remain for the next colour frame.
    depths.erase(depths.begin() + static_cast<std::ptrdiff_t>(depthIndex));
    for (size_t older = depthIndex; older-- > 0;) {
        LOG(ERROR) << "Drop depthFrame0: " << depths[older]->getTimeStamp() << ", " << colorTime;
    }
    releaseDepth(0, depthIndex);
    pushNewestIr(set, started);
    return true;
}

void SynthesisCaches::releaseDepth(size_t first, size_t last) {
    Cache& depths = cache(KX_FRAME_DEPTH);
    for (size_t i = first; i < last; ++i) {
        depths[i]->release();
    }
    // Later frames move down by last - first, so indices taken before the call no longer fit.
    depths.erase(depths.begin() + static_cast<std::ptrdiff_t>(first),
                 depths.begin() + static_cast<std::ptrdiff_t>(last));
}

}  // namespace libkxsensor
