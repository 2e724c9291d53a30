// The frame set's slots, the lookup by frame type and the release of its members.
#include "core/stream/FrameSet.hpp"

namespace libkxsensor {

std::span<Frame*> FrameSet::slots() {
    if (getData() == nullptr) {
        return {};
    }
    return {reinterpret_cast<Frame**>(getData()), getDataSize() / sizeof(Frame*)};
}

std::span<Frame* const> FrameSet::slots() const { return const_cast<FrameSet*>(this)->slots(); }

Frame* FrameSet::findFrame(uint32_t frameType) const {
    for (Frame* member : slots()) {
        if (member != nullptr && member->getRefCount() != 0 && member->getType() == frameType) {
            return member;
        }
    }
    return nullptr;
}

void FrameSet::releaseContents() {
    for (Frame*& member : slots()) {
        if (member != nullptr && member->getRefCount() != 0) {
            member->release();
        }
        member = nullptr;
    }
}

const char* FrameSet::refusedReleaseMessage() const { return "FrameSet refCount euqle 0 aleady, don't subRef!"; }

}  // namespace libkxsensor
