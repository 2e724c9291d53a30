#pragma once

#include <span>

#include <kavrix/KXTypes.h>

#include "core/stream/Frame.hpp"

namespace libkxsensor {

// Frames that belong together. The payload is an array of frame pointers (data size / 8
// slots); a null slot, or one whose frame has count 0, is empty. Every stored frame carries one
// reference owned by the set: the set's last release releases them and empties the slots.
class FrameSet : public Frame {
public:
    static constexpr uint32_t kFrameType = KX_FRAME_SET;

    std::span<Frame*> slots();
    std::span<Frame* const> slots() const;
    // The first member of that frame type that still holds a reference, in slot order, or null.
    // No reference is added.
    Frame* findFrame(uint32_t frameType) const;
    // The first live depth member, or null.
    Frame* getDepthFrame() const { return findFrame(KX_FRAME_DEPTH); }
    // Stores the frame, with the reference it carries, in the first empty slot. A live member of
    // the same type met on the way is released and its slot taken (logged). A frame that finds
    // no empty slot is released.
    void pushFrame(uint32_t frameType, Frame* frame);

protected:
    void releaseContents() override;
    const char* refusedReleaseMessage() const override;
};

}  // namespace libkxsensor
