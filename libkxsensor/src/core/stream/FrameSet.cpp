#include "core/stream/FrameSet.hpp"

#include <glog/logging.h>

namespace libkxsensor {

namespace {

bool isLive(const Frame* member) { return member != nullptr && member->getRefCount() != 0; }

}  // namespace

std::span<Frame*> FrameSet::slots() {
    if (getData() == nullptr) {
        return {};
    }
    return {reinterpret_cast<Frame**>(getData()), getDataSize() / sizeof(Frame*)};
}

std::span<Frame* const> FrameSet::slots() const { return const_cast<FrameSet*>(this)->slots(); }

Frame* FrameSet::findFrame(uint32_t frameType) const {
    for (Frame* member : slots()) {
        if (isLive(member) && member->getType() == frameType) {
            return member;
        }
    }
    return nullptr;
}

void FrameSet::pushFrame(uint32_t frameType, Frame* frame) {
    if (frame == nullptr) {
        return;
    }
    for (Frame*& member : slots()) {
        if (isLive(member) && member->getType() == frameType) {
            member->release();
            member = nullptr;
            LOG(ERROR) << "The reason for dropping frames is to wait for another frame. Drop Frame type=" << frameType;
        }
        if (!isLive(member)) {
            member = frame;
            return;
        }
    }
    LOG(ERROR) << "Frame set has no free slot, frame of type " << frameType << " released";
    frame->release();
}

void FrameSet::releaseContents() {
    for (Frame*& member : slots()) {
        if (isLive(member)) {
            member->release();
        }
        member = nullptr;
    }
}

const char* FrameSet::refusedReleaseMessage() const { return "FrameSet refCount euqle 0 aleady, don't subRef!"; }

}  // namespace libkxsensor
