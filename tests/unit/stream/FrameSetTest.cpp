/*
 * Checks how a frame set owns its members: each filled slot stands for one reference, and the
 * set's last release gives back both the members and the set itself. The fixture builds a set with
 * a colour and a depth member by writing the slots directly, and the tests follow reference and
 * idle counts through release, lookup and push. A slot counts as empty when it is null or when its
 * frame's count is zero. There is no tear-down, so each test releases set_ itself, and a member
 * may stand in only one live set, or it would be released twice.
 */
#include <memory>

#include <gtest/gtest.h>

#include "core/stream/BufferManager.hpp"
#include "core/stream/DepthFrame.hpp"
#include "core/stream/FrameSet.hpp"
#include "core/stream/MotionFrame.hpp"
#include "core/stream/PointsFrame.hpp"
#include "kxtest/LogCapture.hpp"

namespace libkxsensor {
namespace {

// A frame set of five slots and two members, each member from its own pool, as the pipeline
// builds them.
class FrameSetTest : public testing::Test {
protected:
    // The slot count comes from the payload size: 5 * 8 = 40 bytes where pointers take 8. The set
    // and both members start with a count of 1, and the slots take over the members' references.
    // Slots 0, 2 and 4 stay null.
    void SetUp() override {
        setPool_->setFrameBufferSize(5 * sizeof(Frame*));
        colorPool_->setFrameBufferSize(16);
        depthPool_->setFrameBufferSize(16);
        set_ = setPool_->acquireFrame<FrameSet>();
        set_->addRef();
        color_ = colorPool_->acquireFrame<ColorFrame>();
        color_->addRef();
        depth_ = depthPool_->acquireFrame<DepthFrame>();
        depth_->addRef();
        set_->slots()[1] = color_;
        set_->slots()[3] = depth_;
    }

    std::shared_ptr<BufferManager> setPool_ = BufferManager::create();
    std::shared_ptr<BufferManager> colorPool_ = BufferManager::create();
    std::shared_ptr<BufferManager> depthPool_ = BufferManager::create();
    FrameSet* set_ = nullptr;
    ColorFrame* color_ = nullptr;
    DepthFrame* depth_ = nullptr;
};

TEST_F(FrameSetTest, ItsPayloadIsFiveEmptySlotsWhenNew) {
    FrameSet* fresh = setPool_->acquireFrame<FrameSet>();
    fresh->addRef();
    ASSERT_EQ(fresh->slots().size(), 5u);
    for (Frame* slot : fresh->slots()) {
        EXPECT_EQ(slot, nullptr);
    }
    fresh->release();
    set_->release();
}

TEST_F(FrameSetTest, LastReleaseReleasesTheMembersEmptiesTheSlotsAndRecyclesTheSet) {
    set_->addRef();  // a second holder
    set_->release();
    EXPECT_EQ(color_->getRefCount(), 1u);
    EXPECT_EQ(colorPool_->getIdleFrameCount(), 0u);

    set_->release();
    EXPECT_EQ(colorPool_->getIdleFrameCount(), 1u);
    EXPECT_EQ(depthPool_->getIdleFrameCount(), 1u);
    EXPECT_EQ(setPool_->getIdleFrameCount(), 1u);
    for (Frame* slot : set_->slots()) {
        EXPECT_EQ(slot, nullptr);
    }
}

TEST_F(FrameSetTest, AMemberWithAnotherHolderOutlivesTheSet) {
    depth_->addRef();  // taken out of the set by the application
    set_->release();
    EXPECT_EQ(depth_->getRefCount(), 1u);
    EXPECT_EQ(depthPool_->getIdleFrameCount(), 0u);
    depth_->release();
    EXPECT_EQ(depthPool_->getIdleFrameCount(), 1u);
}

TEST_F(FrameSetTest, MembersKeepTheirPoolsAliveThroughTheSet) {
    // A weak pointer watches the pool without keeping it alive. Once the fixture drops its
    // pointers, only frames still out hold the pools, and releasing the set ends that.
    std::weak_ptr<BufferManager> depthPool = depthPool_;
    depthPool_.reset();
    colorPool_.reset();
    setPool_.reset();
    EXPECT_FALSE(depthPool.expired());
    depth_->getData()[15] = 1;
    set_->release();
    EXPECT_TRUE(depthPool.expired());
}

TEST_F(FrameSetTest, AReleaseAtCountZeroIsRefusedAndLogged) {
    set_->release();
    // Capture starts after the valid release, so the one line found can only come from the refused
    // one.
    kxtest::LogCapture log;
    set_->release();
    EXPECT_EQ(log.find("FrameSet refCount euqle 0 aleady, don't subRef!", google::GLOG_ERROR).size(), 1u);
    EXPECT_EQ(setPool_->getIdleFrameCount(), 1u);  // not recycled twice
    EXPECT_EQ(colorPool_->getIdleFrameCount(), 1u);
}

TEST_F(FrameSetTest, FindsTheFirstLiveMemberOfAType) {
    EXPECT_EQ(set_->findFrame(KX_FRAME_COLOR), color_);
    EXPECT_EQ(set_->findFrame(KX_FRAME_DEPTH), depth_);
    EXPECT_EQ(set_->findFrame(KX_FRAME_IR), nullptr);

    // A slot whose frame went back to its pool counts as empty.
    ColorFrame* stale = colorPool_->acquireFrame<ColorFrame>();
    stale->addRef();
    stale->release();
    // A search that looked at the type alone would stop at this entry and return a frame that
    // nobody holds.
    set_->slots()[0] = stale;
    EXPECT_EQ(set_->findFrame(KX_FRAME_COLOR), color_);
    set_->release();
    // The stale frame went back once before and color_ goes back now; the set must not release the
    // stale entry again.
    EXPECT_EQ(colorPool_->getIdleFrameCount(), 2u);
}

TEST_F(FrameSetTest, PushFillsTheFirstEmptySlotAndGetDepthFrameFindsTheLiveDepthMember) {
    FrameSet* fresh = setPool_->acquireFrame<FrameSet>();
    fresh->addRef();
    EXPECT_EQ(fresh->getDepthFrame(), nullptr);
    // Clearing the old slots moves the references to the new set; left in both sets, each member
    // would be released twice.
    set_->slots()[1] = nullptr;
    set_->slots()[3] = nullptr;
    fresh->pushFrame(KX_FRAME_COLOR, color_);
    fresh->pushFrame(KX_FRAME_DEPTH, depth_);
    EXPECT_EQ(fresh->slots()[0], color_);
    EXPECT_EQ(fresh->slots()[1], depth_);
    EXPECT_EQ(fresh->getDepthFrame(), depth_);
    EXPECT_EQ(depth_->getRefCount(), 1u);  // the set took the reference over
    fresh->release();
    EXPECT_EQ(depthPool_->getIdleFrameCount(), 1u);
    set_->release();
}

TEST_F(FrameSetTest, PushOfATypeAlreadyHeldReleasesTheOlderMemberInItsSlot) {
    set_->slots()[0] = color_;  // filled from the front, as the pipeline fills sets
    set_->slots()[1] = depth_;
    set_->slots()[3] = nullptr;
    DepthFrame* newer = depthPool_->acquireFrame<DepthFrame>();
    newer->addRef();
    kxtest::LogCapture log;
    set_->pushFrame(KX_FRAME_DEPTH, newer);
    EXPECT_EQ(
        log.find("The reason for dropping frames is to wait for another frame. Drop Frame type=3", google::GLOG_ERROR)
            .size(),
        1u);
    EXPECT_EQ(depthPool_->getIdleFrameCount(), 1u);  // the older depth frame went back
    EXPECT_EQ(set_->slots()[1], newer);
    EXPECT_EQ(set_->slots()[2], nullptr);
    EXPECT_EQ(set_->getDepthFrame(), newer);
    set_->release();
    EXPECT_EQ(depthPool_->getIdleFrameCount(), 2u);
}

TEST_F(FrameSetTest, PushTakesASlotWhoseFrameWentBackAndReleasesAFrameWithNoRoom) {
    std::shared_ptr<BufferManager> others = BufferManager::create();
    ColorFrame* stale = colorPool_->acquireFrame<ColorFrame>();
    stale->addRef();
    stale->release();
    set_->slots()[0] = stale;  // counts as empty
    AccelFrame* accel = others->acquireFrame<AccelFrame>();
    GyroFrame* gyro = others->acquireFrame<GyroFrame>();
    IRFrame* ir = others->acquireFrame<IRFrame>();
    PointsFrame* points = others->acquireFrame<PointsFrame>();
    for (Frame* frame : std::initializer_list<Frame*>{accel, gyro, ir, points}) {
        frame->addRef();
    }
    // Slots 0, 2 and 4 are free here, slot 0 because its frame has a count of 0, so the three
    // pushes land there in that order. None of these types is held yet, so nothing is replaced.
    set_->pushFrame(KX_FRAME_ACCEL, accel);
    set_->pushFrame(KX_FRAME_GYRO, gyro);
    set_->pushFrame(KX_FRAME_IR, ir);
    EXPECT_EQ(set_->slots()[0], accel);
    EXPECT_EQ(set_->slots()[2], gyro);
    EXPECT_EQ(set_->slots()[4], ir);

    set_->pushFrame(KX_FRAME_POINTS, points);  // five live members: no room
    // pushFrame uses up the reference even when it cannot store the frame, so the caller must not
    // release it again.
    EXPECT_EQ(points->getRefCount(), 0u);
    set_->release();
    EXPECT_EQ(others->getIdleFrameCount(), 4u);
}

}  // namespace
}  // namespace libkxsensor
