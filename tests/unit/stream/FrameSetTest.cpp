// The frame set: its slots, the release of its members and the lookup by type.
#include <memory>

#include <gtest/gtest.h>

#include "core/stream/BufferManager.hpp"
#include "core/stream/DepthFrame.hpp"
#include "core/stream/FrameSet.hpp"
#include "kxtest/LogCapture.hpp"

namespace libkxsensor {
namespace {

// A frame set of five slots and two members, each member from its own pool, as the pipeline
// builds them.
class FrameSetTest : public testing::Test {
protected:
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
    set_->slots()[0] = stale;
    EXPECT_EQ(set_->findFrame(KX_FRAME_COLOR), color_);
    set_->release();
    EXPECT_EQ(colorPool_->getIdleFrameCount(), 2u);
}

}  // namespace
}  // namespace libkxsensor
