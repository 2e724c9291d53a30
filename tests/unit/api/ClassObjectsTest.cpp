// The class interface's frames, profiles and callback adapters over internal frames of a pool:
// who owns which reference, taking over on copy, the typed views and their refusals.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <kavrix/KavrixSDK.hpp>

#include "ScriptedObjects.hpp"
#include "common/Types.hpp"
#include "core/DeviceManager.hpp"
#include "core/stream/BufferManager.hpp"
#include "core/stream/DepthFrame.hpp"
#include "core/stream/FrameSet.hpp"
#include "core/stream/MotionFrame.hpp"
#include "core/stream/VideoFrame.hpp"
#include "impl/ClassAdapters.hpp"
#include "impl/ClassHolders.hpp"
#include "impl/FrameObjects.hpp"
#include "kxtest/FakePlatform.hpp"

namespace kxtest {
namespace {

using libkxsensor::api::frameObject;

// The wording is part of the check, because expectRefused compares it character by character with
// what the typed view throws. A changed letter on either side fails each refusal test.
const char* const kRefusal = "unsupported operation, object's type is not require type";

// Frames are handled here as bare internal pointers, so a test can read a frame's count after the
// class object over it is gone. That works because the fixture's pools outlive the objects inside
// a test body.
class ClassFrames : public testing::Test {
protected:
    // A frame of class T from a pool of its own (a pool hands out one class), with the one
    // reference that its taker owns.
    template <class T>
    T* take() {
        // The newest pool is at the back, so pools_.back() means the pool of the latest take(). A
        // test that takes two frames can no longer reach the first one's pool that way.
        pools_.push_back(libkxsensor::BufferManager::create());
        // Five pointers make 40 bytes where a pointer has 8. That gives a frame set room for five
        // members, and the same buffer holds the 16 bytes of the four-float motion sample used
        // below. The size is set before the frame is acquired.
        pools_.back()->setFrameBufferSize(5 * sizeof(libkxsensor::Frame*));
        T* frame = pools_.back()->acquireFrame<T>();
        // This is the single reference the caller must hand on. The first test still counts 1
        // after frameObject() has wrapped the frame, so neither acquireFrame() nor frameObject()
        // adds one of its own.
        frame->addRef();
        return frame;
    }

    // The set takes over the reference each member got from take():
    // ASetsFrameIsAnObjectOfItsOwnThatOutlivesTheSet sees a member's count fall when the set goes,
    // so the caller must not release members itself. The returned set carries one reference of its
    // own for the caller.
    libkxsensor::FrameSet* setWith(std::vector<libkxsensor::Frame*> members) {
        auto* set = take<libkxsensor::FrameSet>();
        for (libkxsensor::Frame* member : members) {
            set->pushFrame(member->getType(), member);
        }
        return set;
    }

    // Holds the pools until the fixture is destroyed, which is after the locals of the test body.
    // Reading getRefCount() of a frame whose count has reached 0 depends on this.
    std::vector<std::shared_ptr<libkxsensor::BufferManager>> pools_;
};

// Expects `call` to throw the plain character string of a refused typed view.
template <class Call>
void expectRefused(Call call) {
    // Just a `const char*` is caught. An exception of another class leaves this helper and makes
    // the test fail as an unexpected exception instead of passing for a refusal.
    try {
        call();
        // Adds a failure without leaving the test, so the refusals after this one are still tried.
        ADD_FAILURE() << "not refused";
    } catch (const char* text) {
        EXPECT_STREQ(text, kRefusal);
    }
}

// Follows one reference through frameObject(), a copy into another class and the release back to
// the pool. The count must stay 1 until the last owner goes.
TEST_F(ClassFrames, ACopyTakesTheReferenceOverAndTheEmptiedSourceReleasesNothing) {
    libkxsensor::Frame* frame = take<libkxsensor::ColorFrame>();
    std::shared_ptr<kx::Frame> source = frameObject(frame);
    EXPECT_EQ(frame->getRefCount(), 1u);
    auto copy = std::make_shared<kx::ColorFrame>(*source);
    // The source is destroyed while the copy lives. Had it kept its hold on the frame, the count
    // would drop to 0 here and the copy would look at a frame already back in the pool.
    source.reset();
    EXPECT_EQ(frame->getRefCount(), 1u);
    EXPECT_EQ(copy->type(), KX_FRAME_COLOR);
    // The view is the same object under another static type, so it shares ownership of the class
    // object and leaves the frame's count alone. The temporary ends with this statement and does
    // not delay the release below.
    EXPECT_EQ(copy->as<kx::VideoFrame>(), copy);
    copy.reset();
    EXPECT_EQ(frame->getRefCount(), 0u);
    // A count of 0 alone would not show that the frame went home, so the pool is asked as well. It
    // is the pool of the one frame taken in this test.
    EXPECT_EQ(pools_.back()->getIdleFrameCount(), 1u);
}

// A depth frame can be viewed as its own class and as the video class above it. The base class
// kx::Frame is refused too, although each of these objects is one, so code holding a base pointer
// must not ask for it again through as().
TEST_F(ClassFrames, AsGivesTheClassOfTheTypeAndRefusesEveryOther) {
    std::shared_ptr<kx::Frame> depth = frameObject(take<libkxsensor::DepthFrame>());
    EXPECT_EQ(depth->as<kx::VideoFrame>(), depth);
    EXPECT_EQ(depth->as<kx::DepthFrame>(), depth);
    expectRefused([&] { depth->as<kx::ColorFrame>(); });
    expectRefused([&] { depth->as<kx::IRFrame>(); });
    expectRefused([&] { depth->as<kx::Frame>(); });
    std::shared_ptr<kx::Frame> gyro = frameObject(take<libkxsensor::GyroFrame>());
    EXPECT_NE(gyro->as<kx::GyroFrame>(), nullptr);
    expectRefused([&] { gyro->as<kx::VideoFrame>(); });
    expectRefused([&] { gyro->as<kx::AccelFrame>(); });
    expectRefused([&] { gyro->as<kx::Frame>(); });
}

// Both the frame's type and the object's C++ class have to fit. Going by the type alone would
// return a kx::ColorFrame as if it were a kx::DepthFrame.
TEST_F(ClassFrames, AsNeverHandsOutAnObjectOfAnotherClass) {
    std::shared_ptr<kx::Frame> depth = frameObject(take<libkxsensor::DepthFrame>());
    // A colour object that took a depth frame over: the type says DepthFrame, the object is not one.
    auto colour = std::make_shared<kx::ColorFrame>(*depth);
    expectRefused([&] { colour->as<kx::DepthFrame>(); });
    // The video view still works, since the frame's type is a video type and a kx::ColorFrame
    // really is a kx::VideoFrame.
    EXPECT_EQ(colour->as<kx::VideoFrame>(), colour);
}

// A view shares ownership with the shared pointers that already hold the object, so an object on
// the stack has nothing to share. The refusal for a wrong type comes before that step, which is
// why the colour view gives the usual text and not std::bad_weak_ptr.
TEST_F(ClassFrames, AsOnAnObjectNoSharedPointerOwnsIsABadWeakPointer) {
    std::shared_ptr<kx::Frame> depth = frameObject(take<libkxsensor::DepthFrame>());
    kx::DepthFrame onStack(*depth);
    EXPECT_THROW(onStack.as<kx::DepthFrame>(), std::bad_weak_ptr);
    expectRefused([&] { onStack.as<kx::ColorFrame>(); });
}

// Any class of object can be built over any frame, and the accessors then judge by the frame
// underneath. One gyro frame wanders through three objects here to show that the refused views do
// it no harm.
TEST_F(ClassFrames, TypedAccessorsLookAtTheFramesOwnType) {
    auto* gyro = take<libkxsensor::GyroFrame>();
    const float sample[4] = {1.5f, -2.0f, 9.81f, 36.5f};
    // The payload is x, y, z and then the temperature, 16 bytes in all. The data size has to be
    // set as well, because the accessors go by it.
    std::memcpy(gyro->getData(), sample, sizeof sample);
    gyro->setDataSize(sizeof sample);
    std::shared_ptr<kx::Frame> object = frameObject(gyro);
    auto asAccel = std::make_shared<kx::AccelFrame>(*object);
    EXPECT_THROW(asAccel->value(), libkxsensor::unsupported_operation_exception);
    EXPECT_THROW(asAccel->temperature(), libkxsensor::unsupported_operation_exception);
    // The frame moves on from the accelerometer object that could not read it, and the matching
    // class reads the sample unchanged.
    kx::GyroFrame asGyro(*asAccel);
    const KXAccelValue value = asGyro.value();
    EXPECT_EQ(value.x, 1.5f);
    EXPECT_EQ(value.y, -2.0f);
    EXPECT_EQ(value.z, 9.81f);
    EXPECT_EQ(asGyro.temperature(), 36.5f);
    // A payload shorter than the four floats is not read past its end.
    gyro->setDataSize(8);
    // Eight bytes would hold x and y, yet x reads as 0 and not 1.5. The sample is taken whole or
    // not at all.
    EXPECT_EQ(asGyro.value().x, 0.0f);
    EXPECT_EQ(asGyro.temperature(), 0.0f);

    auto* depth = take<libkxsensor::DepthFrame>();
    depth->setValueScale(0.125f);
    depth->setIndex(0xFFFFFFFF);
    std::shared_ptr<kx::DepthFrame> depthObject = frameObject(depth)->as<kx::DepthFrame>();
    EXPECT_EQ(depthObject->getValueScale(), 0.125f);
    // The index widens without a sign: all 32 bits set give 4294967295, whereas a sign extension
    // would give 18446744073709551615.
    EXPECT_EQ(depthObject->index(), 4294967295ull);
    kx::FrameSet notASet(*depthObject);
    EXPECT_THROW(notASet.frameCount(), libkxsensor::unsupported_operation_exception);
    // The set accessor refuses although the frame under it is itself a depth frame, since it looks
    // for a set first.
    EXPECT_THROW(notASet.depthFrame(), libkxsensor::unsupported_operation_exception);
}

TEST_F(ClassFrames, ASetsFrameIsAnObjectOfItsOwnThatOutlivesTheSet) {
    auto* depth = take<libkxsensor::DepthFrame>();
    std::shared_ptr<kx::FrameSet> set = frameObject(setWith({depth}))->as<kx::FrameSet>();
    // Five are counted with a single member pushed, so this is the number of places and not of
    // members present. Code that walks a set has to expect null for the empty ones, as the next
    // three lines show.
    EXPECT_EQ(set->frameCount(), 5u);
    EXPECT_EQ(set->colorFrame(), nullptr);
    EXPECT_EQ(set->irFrame(), nullptr);
    EXPECT_EQ(set->pointsFrame(), nullptr);
    std::shared_ptr<kx::DepthFrame> member = set->depthFrame();
    ASSERT_NE(member, nullptr);
    // One reference belongs to the set and one to the member object just made. Without the second,
    // dropping the set would send the frame back to its pool under the member.
    EXPECT_EQ(depth->getRefCount(), 2u);
    set.reset();
    EXPECT_EQ(depth->getRefCount(), 1u);
    EXPECT_EQ(member->type(), KX_FRAME_DEPTH);
    member.reset();
    EXPECT_EQ(depth->getRefCount(), 0u);
}

// Profiles follow the same pattern as frames: any view can be built over any profile, and the
// accessors refuse when the stream type does not fit.
TEST(ClassProfiles, AViewTakesTheProfileOverAndLooksAtItsStreamType) {
    auto video = std::make_shared<libkxsensor::VideoStreamProfile>(KX_STREAM_DEPTH, KX_FORMAT_Y16, 640, 400, 30);
    auto profile =
        std::make_shared<kx::StreamProfile>(std::unique_ptr<kx::StreamProfileImpl>(new kx::StreamProfileImpl{video}));
    EXPECT_EQ(profile->type(), KX_STREAM_DEPTH);
    EXPECT_EQ(profile->format(), KX_FORMAT_Y16);
    kx::VideoStreamProfile view(*profile);
    profile.reset();
    // The two owners are the local `video` and the view. The object that held the profile before
    // is gone by now.
    EXPECT_EQ(video.use_count(), 2);
    EXPECT_EQ(view.width(), 640u);
    EXPECT_EQ(view.height(), 400u);
    EXPECT_EQ(view.fps(), 30u);
    EXPECT_THROW(kx::AccelStreamProfile(view).fullScaleRange(), libkxsensor::unsupported_operation_exception);

    auto accel = std::make_shared<libkxsensor::AccelStreamProfile>(3, 5);
    kx::StreamProfile accelProfile(std::unique_ptr<kx::StreamProfileImpl>(new kx::StreamProfileImpl{accel}));
    // Building the wrong view succeeds and the refusal waits for the accessor. The profile is not
    // lost either, as the accelerometer view made from `wrong` reads 3 and 5.
    kx::VideoStreamProfile wrong(accelProfile);
    EXPECT_THROW(wrong.width(), libkxsensor::unsupported_operation_exception);
    kx::AccelStreamProfile right(wrong);
    EXPECT_EQ(right.fullScaleRange(), 3u);
    EXPECT_EQ(right.sampleRate(), 5u);
    EXPECT_THROW(kx::GyroStreamProfile(right).sampleRate(), libkxsensor::unsupported_operation_exception);
}

// Each adapter receives a frame whose reference is already the receiver's. The count is read
// inside the callback, where 2 would mean that the adapter had added a reference nobody releases.
TEST_F(ClassFrames, FrameAdaptersHandTheDeliveredReferenceOverWithoutAddingOne) {
    auto* depth = take<libkxsensor::DepthFrame>();
    uint32_t countInside = 0;
    std::shared_ptr<kx::Frame> kept;
    libkxsensor::api::classFrameAdapter([&](std::shared_ptr<kx::Frame> frame) {
        countInside = depth->getRefCount();
        // Copying the shared pointer keeps the class object alive after the callback returns, and
        // with it the delivered reference. The frame's own count stays 1.
        kept = frame;
    })(nullptr, depth);
    EXPECT_EQ(countInside, 1u);
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept->as<kx::DepthFrame>(), nullptr);
    kept.reset();
    EXPECT_EQ(depth->getRefCount(), 0u);

    auto* ir = take<libkxsensor::IRFrame>();
    libkxsensor::api::classFilterAdapter([&](std::shared_ptr<kx::Frame> frame) {
        countInside = ir->getRefCount();
        EXPECT_EQ(frame->type(), KX_FRAME_IR);
    })(ir);
    EXPECT_EQ(countInside, 1u);
    // This callback kept nothing, so the object ended with the call and gave the frame back.
    EXPECT_EQ(ir->getRefCount(), 0u);

    libkxsensor::FrameSet* set = setWith({take<libkxsensor::ColorFrame>()});
    libkxsensor::api::classFrameSetAdapter([&](std::shared_ptr<kx::FrameSet> frameSet) {
        countInside = set->getRefCount();
        // The colour object is a temporary that releases its own reference at the end of this
        // statement, so it does not disturb the counts checked afterwards.
        EXPECT_NE(frameSet->colorFrame(), nullptr);
    })(nullptr, set);
    EXPECT_EQ(countInside, 1u);
    EXPECT_EQ(set->getRefCount(), 0u);
}

// The adapter is called directly with internal device records, so no real device change is needed.
// The two records fill different fields, which shows that removed and added devices are not
// swapped.
TEST(ClassAdapters, DeviceChangesArriveAsTwoNewListsThatMayBeKept) {
    auto platform = std::make_shared<FakePlatform>();
    auto manager = std::make_shared<libkxsensor::DeviceManager>(platform, std::vector<libkxsensor::DeviceFamily>{});
    auto gone = std::make_shared<libkxsensor::DeviceInfo>();
    gone->name = "gone";
    gone->pid = 0x0636;
    auto arrived = std::make_shared<libkxsensor::DeviceInfo>();
    arrived->uid = "new-uid";
    std::shared_ptr<kx::DeviceList> removedKept;
    std::shared_ptr<kx::DeviceList> addedKept;
    libkxsensor::DeviceChangedCallback adapter = libkxsensor::api::classDeviceChangedAdapter(
        manager, [&](std::shared_ptr<kx::DeviceList> removed, std::shared_ptr<kx::DeviceList> added) {
            removedKept = removed;
            addedKept = added;
        });
    adapter({gone}, {arrived});
    ASSERT_NE(removedKept, nullptr);
    ASSERT_NE(addedKept, nullptr);
    EXPECT_EQ(removedKept->deviceCount(), 1u);
    EXPECT_STREQ(removedKept->name(0), "gone");
    EXPECT_EQ(removedKept->pid(0), 0x0636);
    EXPECT_STREQ(addedKept->uid(0), "new-uid");
    // An index past the end is answered in two ways: the text accessor throws, while getDevice()
    // returns null.
    EXPECT_THROW(addedKept->name(1), std::runtime_error);
    EXPECT_EQ(addedKept->getDevice(1), nullptr);

    // Both lists go before the manager, so that nothing a list may hold can keep it alive. The
    // adapter does not hold it either: called afterwards, it leaves `removedKept` null.
    removedKept.reset();
    addedKept.reset();
    manager.reset();
    adapter({gone}, {});
    EXPECT_EQ(removedKept, nullptr);
}

// Callbacks are read back from the scripted device and called by hand, as the real device would
// call them.
TEST(ClassAdapters, StateAndTransferCallbacksPassThroughAndEmptyProgressDoesNothing) {
    auto device = std::make_shared<ScriptedDevice>();
    kx::Device object(std::unique_ptr<kx::DeviceImpl>(new kx::DeviceImpl{device}));
    std::vector<uint32_t> states;
    object.setDeviceStateChangedCallback([&](DEVICE_STATE state) { states.push_back(state.state); });
    object.setDeviceStateChangedCallback([&](DEVICE_STATE state) { states.push_back(state.state + 100); });
    EXPECT_THROW(object.setDeviceStateChangedCallback(nullptr), libkxsensor::invalid_value_exception);
    // Two, because a second registration adds to the first and the refused null one did not reach
    // the device.
    ASSERT_EQ(device->stateCallbacks.size(), 2u);
    DEVICE_STATE state{};
    state.state = 4;
    device->stateCallbacks[0](state);
    device->stateCallbacks[1](state);
    // State 4 arrives as 4 in the first callback and as 4 + 100 = 104 in the second, so each slot
    // runs its own function.
    EXPECT_EQ(states, (std::vector<uint32_t>{4, 104}));

    EXPECT_TRUE(object.readFlash(0, 16, nullptr));
    // A null callback from the user still reaches the device as a callable function. The device
    // may therefore call it without a check, and that call does nothing.
    ASSERT_TRUE(device->chunks);
    device->chunks(KX_DATA_TRAN_STAT_DONE, nullptr);
    EXPECT_TRUE(object.writeFlash(0, nullptr, 0, nullptr));
    ASSERT_TRUE(device->progress);
    device->progress(KX_DATA_TRAN_STAT_DONE, 100);
    EXPECT_TRUE(object.deviceUpgrade("fw.bin", nullptr));
    ASSERT_TRUE(device->upgrade);
    device->upgrade(KX_UPGRADE_STAT_DONE, "done", 100);
    EXPECT_TRUE(object.sendFile("a", "b", nullptr));
    ASSERT_TRUE(device->fileTransfer);
    device->fileTransfer(KX_FILE_TRAN_STAT_DONE, "done", 100);

    std::vector<int> percents;
    object.setRawData(KX_RAW_DATA_REFERENCE_IMAGE, nullptr, 0,
                      [&](KXDataTranState, uint8_t percent) { percents.push_back(percent); });
    // setRawData() stored its callback in the same field that writeFlash() filled before, so this
    // call reaches the new one.
    device->progress(KX_DATA_TRAN_STAT_TRANSFERRING, 40);
    EXPECT_EQ(percents, (std::vector<int>{40}));
    try {
        object.deviceUpgrade(nullptr, nullptr);
        FAIL() << "a NULL path was taken";
    } catch (const kx::Error& error) {
        EXPECT_EQ(error.getArgs(), "filePath:nullptr");
        EXPECT_EQ(error.getExceptionType(), static_cast<uint32_t>(KX_EXCEPTION_TYPE_INVALID_VALUE));
    }
}

// A null profile means the sensor's default, and failing that the first in its list. The test
// takes both ways, then empties the list so that neither is left.
TEST_F(ClassFrames, AMotionSensorStartsItsDefaultOrFirstProfileWithTheFrameAdapter) {
    auto sensor = std::make_shared<ScriptedSensor>(KX_SENSOR_ACCEL);
    sensor->profiles = {std::make_shared<libkxsensor::AccelStreamProfile>(1, 2),
                        std::make_shared<libkxsensor::AccelStreamProfile>(3, 4)};
    kx::Sensor object(std::unique_ptr<kx::SensorImpl>(new kx::SensorImpl{sensor}));
    std::vector<std::shared_ptr<kx::Frame>> frames;
    object.start(nullptr, [&](std::shared_ptr<kx::Frame> frame) { frames.push_back(frame); });
    EXPECT_EQ(sensor->started, sensor->profiles[0]);
    ASSERT_TRUE(sensor->callback);
    auto* accel = take<libkxsensor::AccelFrame>();
    sensor->callback(nullptr, accel);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NE(frames[0]->as<kx::AccelFrame>(), nullptr);
    // The remaining reference is held through the object in `frames`, so clearing that vector
    // gives the frame back.
    EXPECT_EQ(accel->getRefCount(), 1u);
    frames.clear();
    EXPECT_EQ(accel->getRefCount(), 0u);

    // Hides the default but leaves the profiles, which forces the fallback to the first in the
    // list.
    sensor->hasDefault = false;
    std::shared_ptr<kx::StreamProfileList> list = object.getStreamProfileList();
    ASSERT_EQ(list->count(), 2u);
    object.start(list->getProfile(1), [](std::shared_ptr<kx::Frame>) {});
    EXPECT_EQ(sensor->started, sensor->profiles[1]);
    object.start(nullptr, [](std::shared_ptr<kx::Frame>) {});
    // The start before this one chose profile 1, so finding profile 0 shows that a null profile
    // does not repeat the last choice.
    EXPECT_EQ(sensor->started, sensor->profiles[0]);
    EXPECT_THROW(list->getProfile(2), std::runtime_error);

    // The profile list is still filled here, so the missing callback is what gets refused.
    EXPECT_THROW(object.start(nullptr, nullptr), kx::Error);
    sensor->profiles.clear();
    try {
        object.start(nullptr, [](std::shared_ptr<kx::Frame>) {});
        FAIL() << "started without a profile";
    } catch (const kx::Error& error) {
        EXPECT_STREQ(error.getFunction(), "kx::Sensor::start");
        EXPECT_EQ(error.getExceptionType(), static_cast<uint32_t>(KX_EXCEPTION_TYPE_INVALID_VALUE));
    }
}

// A lookup by type returns null when there is no such sensor, while an index past the end throws.
// The `2u` matters because it selects the index overload instead of the one for sensor types.
TEST(ClassSensorList, FindsSensorsByIndexAndByType) {
    auto depth = std::make_shared<ScriptedSensor>(KX_SENSOR_DEPTH);
    auto colour = std::make_shared<ScriptedSensor>(KX_SENSOR_COLOR);
    kx::SensorList list(std::unique_ptr<kx::SensorListImpl>(new kx::SensorListImpl{{depth, colour}}));
    EXPECT_EQ(list.count(), 2u);
    EXPECT_EQ(list.type(1), KX_SENSOR_COLOR);
    EXPECT_EQ(list.getSensor(KX_SENSOR_COLOR)->type(), KX_SENSOR_COLOR);
    EXPECT_EQ(list.getSensor(KX_SENSOR_GYRO), nullptr);
    EXPECT_THROW(list.getSensor(2u), std::runtime_error);
    EXPECT_THROW(list.type(2), std::runtime_error);
}

}  // namespace
}  // namespace kxtest
