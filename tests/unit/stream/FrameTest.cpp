// Frames: typed views, reference counting and the description copy.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/Types.hpp"
#include "core/stream/DepthFrame.hpp"
#include "core/stream/FrameSet.hpp"
#include "core/stream/MotionFrame.hpp"
#include "core/stream/PointsFrame.hpp"
#include "core/stream/VideoFrame.hpp"
#include "kxtest/LogCapture.hpp"

namespace libkxsensor {
namespace {

const char* const kWrongType = "unsupported operation, object's type is not require type";

// Counts the calls of a frame's release function.
struct ReleaseCounter {
    int calls = 0;
    // Has the shape of a release function; context is the counter that was given to
    // setReleaseFunction. It only counts, since the frames that use it live on the stack and go
    // back to no pool.
    static void count(Frame*, void* context) { ++static_cast<ReleaseCounter*>(context)->calls; }
};

// ---- typed views ----

struct CastCase {
    const char* name;
    std::function<std::unique_ptr<Frame>()> make;
    // Set on the object independently of its class, so that the two can disagree.
    uint32_t typeField;
    std::function<bool(Frame&)> is;
    std::function<Frame*(Frame&)> as;
    bool accepted;
};

template <class T>
std::function<std::unique_ptr<Frame>()> make() {
    // Yields a factory rather than a frame, so each run builds its own object and the case stays
    // copyable. The object is deleted through Frame, which requires a virtual destructor there.
    return [] { return std::make_unique<T>(); };
}
template <class T>
std::function<bool(Frame&)> isA() {
    return [](Frame& frame) { return frame.is<T>(); };
}
template <class T>
std::function<Frame*(Frame&)> asA() {
    return [](Frame& frame) -> Frame* { return frame.as<T>(); };
}

class FrameCasts : public testing::TestWithParam<CastCase> {};

TEST_P(FrameCasts, FollowTheTypeFieldAndTheRealClass) {
    const CastCase& c = GetParam();
    std::unique_ptr<Frame> frame = c.make();
    frame->setType(c.typeField);
    frame->setIndex(77);
    EXPECT_EQ(c.is(*frame), c.accepted);
    if (c.accepted) {
        EXPECT_EQ(c.as(*frame), frame.get());
        return;
    }
    // EXPECT_THROW would check the class alone; the message and the exception type 8 matter here
    // too. FAIL() returns from the test, so an accepted cast does not go on to the last checks.
    try {
        c.as(*frame);
        FAIL() << "cast accepted";
    } catch (const unsupported_operation_exception& e) {
        EXPECT_STREQ(e.what(), kWrongType);
        EXPECT_EQ(e.get_exception_type(), 8u);
    }
    EXPECT_EQ(frame->getType(), c.typeField);
    EXPECT_EQ(frame->getIndex(), 77u);
}

// A cast passes only when the type field and the real class both fit. GyroTypedAccel has field 4
// but is no AccelFrame, and DepthRetypedAsDepth is a DepthFrame whose field says 1, so both are
// refused. Field 1 still counts as video, so the same retyped object passes as a VideoFrame. The
// names become part of the test names and have to be unique.
INSTANTIATE_TEST_SUITE_P(
    ByTypeAndClass, FrameCasts,
    testing::Values(CastCase{"ColorAsVideo", make<ColorFrame>(), 2, isA<VideoFrame>(), asA<VideoFrame>(), true},
                    CastCase{"ColorAsColor", make<ColorFrame>(), 2, isA<ColorFrame>(), asA<ColorFrame>(), true},
                    CastCase{"ColorAsDepth", make<ColorFrame>(), 2, isA<DepthFrame>(), asA<DepthFrame>(), false},
                    CastCase{"IrTypeZero", make<IRFrame>(), 0, isA<IRFrame>(), asA<IRFrame>(), false},
                    CastCase{"IrTypeEight", make<IRFrame>(), 8, isA<IRFrame>(), asA<IRFrame>(), false},
                    CastCase{"IrTypeEightAsVideo", make<IRFrame>(), 8, isA<VideoFrame>(), asA<VideoFrame>(), false},
                    CastCase{"DepthAsDepth", make<DepthFrame>(), 3, isA<DepthFrame>(), asA<DepthFrame>(), true},
                    // A type field that names another class never hands out an object of the wrong class.
                    CastCase{"DepthRetypedAsIr", make<DepthFrame>(), 1, isA<IRFrame>(), asA<IRFrame>(), false},
                    CastCase{"DepthRetypedAsDepth", make<DepthFrame>(), 1, isA<DepthFrame>(), asA<DepthFrame>(), false},
                    CastCase{"DepthRetypedAsVideo", make<DepthFrame>(), 1, isA<VideoFrame>(), asA<VideoFrame>(), true},
                    CastCase{"PlainFrameTypedColour", make<Frame>(), 2, isA<ColorFrame>(), asA<ColorFrame>(), false},
                    CastCase{"PlainFrameTypedVideo", make<Frame>(), 3, isA<VideoFrame>(), asA<VideoFrame>(), false},
                    CastCase{"AccelAsAccel", make<AccelFrame>(), 4, isA<AccelFrame>(), asA<AccelFrame>(), true},
                    CastCase{"AccelAsVideo", make<AccelFrame>(), 4, isA<VideoFrame>(), asA<VideoFrame>(), false},
                    CastCase{"AccelAsGyro", make<AccelFrame>(), 4, isA<GyroFrame>(), asA<GyroFrame>(), false},
                    CastCase{"GyroAsGyro", make<GyroFrame>(), 7, isA<GyroFrame>(), asA<GyroFrame>(), true},
                    CastCase{"GyroTypedAccel", make<GyroFrame>(), 4, isA<AccelFrame>(), asA<AccelFrame>(), false},
                    CastCase{"SetAsSet", make<FrameSet>(), 5, isA<FrameSet>(), asA<FrameSet>(), true},
                    CastCase{"PointsAsPoints", make<PointsFrame>(), 6, isA<PointsFrame>(), asA<PointsFrame>(), true},
                    CastCase{"PointsAsVideo", make<PointsFrame>(), 6, isA<VideoFrame>(), asA<VideoFrame>(), false},
                    CastCase{"PointsTypeOutOfRange", make<PointsFrame>(), 9, isA<PointsFrame>(), asA<PointsFrame>(),
                             false}),
    [](const testing::TestParamInfo<CastCase>& info) { return std::string(info.param.name); });

TEST(FrameCasts, WorkOnConstFrames) {
    DepthFrame depth;
    depth.setType(KX_FRAME_DEPTH);
    const Frame& view = depth;
    EXPECT_EQ(view.as<DepthFrame>(), &depth);
    EXPECT_THROW(view.as<IRFrame>(), unsupported_operation_exception);
}

// ---- reference counting ----

TEST(FrameReferences, LastReleaseRunsTheReleaseFunctionOnceAndAFurtherReleaseIsRefused) {
    kxtest::LogCapture log;
    ReleaseCounter counter;
    IRFrame frame;
    frame.setReleaseFunction(&ReleaseCounter::count, &counter);
    frame.addRef();
    frame.addRef();
    EXPECT_EQ(frame.getRefCount(), 2u);

    frame.release();
    EXPECT_EQ(counter.calls, 0);
    EXPECT_EQ(frame.getRefCount(), 1u);
    frame.release();
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(frame.getRefCount(), 0u);

    // The count is already 0, so a plain decrement would turn the unsigned value into its maximum
    // and make the frame look held.
    frame.release();
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(frame.getRefCount(), 0u);  // not wrapped
    EXPECT_EQ(log.find("Frame refCount is 0 already, release refused", google::GLOG_ERROR).size(), 1u);
}

TEST(FrameReferences, ConcurrentHoldersGiveTheFrameBackExactlyOnce) {
    ReleaseCounter counter;
    ColorFrame frame;
    frame.setReleaseFunction(&ReleaseCounter::count, &counter);
    // This reference keeps the count at 1 or more through all 4 * 20000 pairs, so no holder can
    // bring it to zero. A lost update would show either as an early call or as a last release that
    // does not reach zero.
    frame.addRef();  // the producer's reference, handed out below
    std::vector<std::thread> holders;
    for (int t = 0; t < 4; ++t) {
        holders.emplace_back([&frame] {
            for (int i = 0; i < 20000; ++i) {
                frame.addRef();
                frame.release();
            }
        });
    }
    // The counter is a plain int, so all holders have to end before it is read.
    for (std::thread& holder : holders) {
        holder.join();
    }
    EXPECT_EQ(counter.calls, 0);
    frame.release();
    EXPECT_EQ(counter.calls, 1);
}

TEST(FrameReferences, DestroyingAFrameThatIsStillCountedDoesNotGiveItBack) {
    ReleaseCounter counter;
    {
        DepthFrame frame;
        frame.setReleaseFunction(&ReleaseCounter::count, &counter);
        // The scope ends with the count at 1. A release function called from the destructor would
        // be given a frame that is about to vanish.
        frame.addRef();
    }
    EXPECT_EQ(counter.calls, 0);
}

// ---- copying the description ----

void describe(Frame& frame, uint32_t seed) {
    // Each field gets its own value, so a swapped or forgotten one shows up in the checks; seed 1
    // gives index 1001 and width 641. Both time stamps lie above 4,294,967,295 and would not
    // survive a cut to 32 bits.
    frame.setFps(30 + seed);
    frame.setIndex(1000 + seed);
    frame.setTimeStamp(5'000'000'000ULL + seed);
    frame.setSystemTimeStamp(6'000'000'000ULL + seed);
    frame.setType(KX_FRAME_DEPTH);
    frame.setFormat(KX_FORMAT_Y16);
    frame.setWidth(640 + seed);
    frame.setHeight(480 + seed);
    frame.setDataSize(614400 + seed);
}

TEST(FrameCopyInfo, CopiesTheDescriptionAndOnlyTheUsedMetadata) {
    uint8_t sourcePayload[4] = {1, 2, 3, 4};
    uint8_t targetPayload[4] = {};
    ReleaseCounter counter;
    DepthFrame source;
    describe(source, 1);
    source.setData(sourcePayload);
    source.setBufferSize(4);
    // Three bytes count as used although five are written below, so the last two must stay behind.
    source.setMetadataSize(3);
    std::memcpy(source.getMetadata(), "\x11\x22\x33\x44\x55", 5);
    // Raises the source's count to 1; the target's must still be 0 after the copy.
    source.addRef();

    Frame target;
    target.setData(targetPayload);
    target.setBufferSize(99);
    target.setReleaseFunction(&ReleaseCounter::count, &counter);
    // Filling with 0xEE lets the check tell copied bytes from untouched ones: 11 22 33 come over,
    // then EE EE remain.
    std::memset(target.getMetadata(), 0xEE, Frame::kMetadataCapacity);
    target.copyInfo(source);

    EXPECT_EQ(target.getFps(), 31u);
    EXPECT_EQ(target.getIndex(), 1001u);
    EXPECT_EQ(target.getTimeStamp(), 5'000'000'001ULL);
    EXPECT_EQ(target.getSystemTimeStamp(), 6'000'000'001ULL);
    EXPECT_EQ(target.getType(), uint32_t{KX_FRAME_DEPTH});
    EXPECT_EQ(target.getFormat(), uint32_t{KX_FORMAT_Y16});
    EXPECT_EQ(target.getWidth(), 641u);
    EXPECT_EQ(target.getHeight(), 481u);
    EXPECT_EQ(target.getDataSize(), 614401u);
    EXPECT_EQ(target.getMetadataSize(), 3u);
    const uint8_t expectedMetadata[5] = {0x11, 0x22, 0x33, 0xEE, 0xEE};
    EXPECT_EQ(std::memcmp(target.getMetadata(), expectedMetadata, 5), 0);
    // What belongs to the frame itself stays.
    EXPECT_EQ(target.getData(), targetPayload);
    EXPECT_EQ(target.getBufferSize(), 99u);
    EXPECT_EQ(targetPayload[0], 0);
    EXPECT_EQ(target.getRefCount(), 0u);
    // Going from 1 to 0 must run the target's own release function, which shows that copyInfo did
    // not replace it.
    target.addRef();
    target.release();
    EXPECT_EQ(counter.calls, 1);
    source.release();
}

TEST(FrameCopyInfo, EmptyMetadataCopiesNoBytes) {
    Frame source;
    Frame target;
    target.setMetadataSize(10);
    std::memset(target.getMetadata(), 0xAB, Frame::kMetadataCapacity);
    // The source has metadata size 0: the target's size drops from 10 to 0 and its old bytes stay
    // in the buffer.
    target.copyInfo(source);
    EXPECT_EQ(target.getMetadataSize(), 0u);
    EXPECT_EQ(target.getMetadata()[0], 0xAB);
}

TEST(FrameCopyInfo, MetadataSizeNeverExceedsTheInlineBuffer) {
    Frame frame;
    // 300 is cut to the capacity of 256, which keeps copies by size inside the buffer.
    frame.setMetadataSize(300);
    EXPECT_EQ(frame.getMetadataSize(), 256u);
    Frame copy;
    copy.copyInfo(frame);
    EXPECT_EQ(copy.getMetadataSize(), 256u);
}

TEST(DepthFrameCopyInfo, TakesTheValueScaleOfADepthFrame) {
    DepthFrame source;
    describe(source, 2);
    source.setValueScale(0.25f);
    DepthFrame target;
    EXPECT_FLOAT_EQ(target.getValueScale(), 1.0f);
    target.copyInfo(source);
    EXPECT_FLOAT_EQ(target.getValueScale(), 0.25f);
    EXPECT_EQ(target.getIndex(), 1002u);
}

struct NotDepthCase {
    const char* name;
    std::function<std::unique_ptr<Frame>()> make;
    uint32_t typeField;
};

class DepthFrameCopyInfoFromOtherFrames : public testing::TestWithParam<NotDepthCase> {};

TEST_P(DepthFrameCopyInfoFromOtherFrames, ThrowsAfterTheDescriptionAndKeepsTheScale) {
    std::unique_ptr<Frame> source = GetParam().make();
    describe(*source, 3);
    // Has to follow describe, which sets the type to depth.
    source->setType(GetParam().typeField);
    DepthFrame target;
    target.setValueScale(0.5f);
    // copyInfo copies the common fields first and only then needs a real depth source for the
    // scale. When it throws, the target already carries index 1003 and the source's type but still
    // has its old scale of 0.5, and a caller that catches the exception holds this mixture.
    EXPECT_THROW(target.copyInfo(*source), unsupported_operation_exception);
    EXPECT_FLOAT_EQ(target.getValueScale(), 0.5f);
    EXPECT_EQ(target.getIndex(), 1003u);
    EXPECT_EQ(target.getType(), GetParam().typeField);
}

// Either mismatch is enough: a DepthFrame typed IR and an IRFrame typed depth are refused alike.
INSTANTIATE_TEST_SUITE_P(Sources, DepthFrameCopyInfoFromOtherFrames,
                         testing::Values(NotDepthCase{"DepthRetypedIr", make<DepthFrame>(), KX_FRAME_IR},
                                         NotDepthCase{"IrFrame", make<IRFrame>(), KX_FRAME_IR},
                                         NotDepthCase{"IrFrameTypedDepth", make<IRFrame>(), KX_FRAME_DEPTH}),
                         [](const testing::TestParamInfo<NotDepthCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace libkxsensor
