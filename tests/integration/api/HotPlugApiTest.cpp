#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FlatApiBed.hpp"
#include "kxtest/Eventually.hpp"
#include "kxtest/LogCapture.hpp"

namespace kxtest {
namespace {

struct Camera {
    int pid;
    std::string uid;
};

struct Change {
    std::vector<Camera> removed;
    std::vector<Camera> added;
    std::thread::id thread;
};

std::vector<Camera> camerasOf(kx_device_list* list) {
    std::vector<Camera> cameras;
    const uint32_t count = kx_device_list_device_count(list, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        cameras.push_back(
            {kx_device_list_get_device_pid(list, i, nullptr), kx_device_list_get_device_uid(list, i, nullptr)});
    }
    return cameras;
}

// What the application's callback saw, read from the lent lists during each call.
class ChangeRecorder {
public:
    static void record(kx_device_list* removed, kx_device_list* added, void* cookie) {
        auto* self = static_cast<ChangeRecorder*>(cookie);
        Change change{camerasOf(removed), camerasOf(added), std::this_thread::get_id()};
        if (self->onChange) {
            self->onChange(removed, added);
        }
        std::lock_guard lock(self->mutex_);
        self->changes_.push_back(std::move(change));
    }

    std::vector<Change> changes() const {
        std::lock_guard lock(mutex_);
        return changes_;
    }
    bool waitFor(size_t count) const {
        return eventually([&] { return changes().size() >= count; });
    }

    std::function<void(kx_device_list* removed, kx_device_list* added)> onChange;

private:
    mutable std::mutex mutex_;
    std::vector<Change> changes_;
};

using HotPlugApi = FlatApiBed;

TEST_F(HotPlugApi, TheCallbackGetsTheCamerasThatCameAndWentOnAThreadOfItsOwn) {
    ContextHandle context = createContext();
    ChangeRecorder recorder;
    ErrorSlot error;
    kx_set_device_changed_callback(context.get(), ChangeRecorder::record, &recorder, error.out());
    ASSERT_FALSE(error.failed());

    kxemu::AttachedCamera& camera = attach(kxemu::quilo2Camera({1, {2}}, "QII0001"));
    ASSERT_TRUE(recorder.waitFor(1));
    detach(camera);
    ASSERT_TRUE(recorder.waitFor(2));
    const std::vector<Change> changes = recorder.changes();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_TRUE(changes[0].removed.empty());
    ASSERT_EQ(changes[0].added.size(), 1u);
    EXPECT_EQ(changes[0].added[0].pid, 0x0660);
    EXPECT_NE(changes[0].thread, std::this_thread::get_id());
    ASSERT_EQ(changes[1].removed.size(), 1u);
    EXPECT_EQ(changes[1].removed[0].uid, changes[0].added[0].uid);
    EXPECT_TRUE(changes[1].added.empty());
}

TEST_F(HotPlugApi, NullRemovesTheCallbackAndALaterOneSeesOnlyLaterChanges) {
    ContextHandle context = createContext();
    ChangeRecorder recorder;
    ErrorSlot error;
    kx_set_device_changed_callback(context.get(), ChangeRecorder::record, &recorder, error.out());
    kx_set_device_changed_callback(context.get(), nullptr, nullptr, error.out());
    ASSERT_FALSE(error.failed());
    attach(kxemu::quiloCamera({1, {1}}, "QL0001"));
    ASSERT_TRUE(
        eventually([&] { return kx_device_list_device_count(queryDevices(context.get()).get(), nullptr) == 1; }));

    kx_set_device_changed_callback(context.get(), ChangeRecorder::record, &recorder, error.out());
    attach(kxemu::quilo2Camera({1, {2}}, "QII0001"));
    ASSERT_TRUE(recorder.waitFor(1));
    const std::vector<Change> changes = recorder.changes();
    ASSERT_EQ(changes.size(), 1u);
    ASSERT_EQ(changes[0].added.size(), 1u);
    EXPECT_EQ(changes[0].added[0].pid, 0x0660);
}

// The callback may use the public interface: it opens the camera that arrived from the lent list.
TEST_F(HotPlugApi, TheCallbackCanOpenTheCameraThatArrived) {
    ContextHandle context = createContext();
    ChangeRecorder recorder;
    std::mutex mutex;
    DeviceHandle opened;
    recorder.onChange = [&](kx_device_list*, kx_device_list* added) {
        kx_error* error = nullptr;
        kx_device* device = kx_get_device(added, 0, &error);
        EXPECT_EQ(error, nullptr) << kx_error_message(error);
        kx_delete_error(error);
        std::lock_guard lock(mutex);
        opened.reset(device);
    };
    kx_set_device_changed_callback(context.get(), ChangeRecorder::record, &recorder, nullptr);
    attach(kxemu::quiloCamera({1, {1}}, "QL0001"));
    ASSERT_TRUE(recorder.waitFor(1));
    std::lock_guard lock(mutex);
    ASSERT_NE(opened, nullptr);
    ErrorSlot error;
    EXPECT_EQ(kx_device_get_int_property(opened.get(), KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT, error.out()), 5);
    EXPECT_FALSE(error.failed()) << error.message();
}

// The last reference to the context (and with it the manager) may go inside the callback: the
// manager then goes on its own callback thread, which it does not join.
TEST_F(HotPlugApi, TheCallbackMayReleaseTheLastContext) {
    LogCapture log;
    ChangeRecorder recorder;
    kx_context* context = kx_create_context(nullptr);
    ASSERT_NE(context, nullptr);
    recorder.onChange = [&](kx_device_list*, kx_device_list*) { kx_delete_context(context, nullptr); };
    kx_set_device_changed_callback(context, ChangeRecorder::record, &recorder, nullptr);
    attach(kxemu::quiloCamera({1, {1}}, "QL0001"));
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_TRUE(eventually([&] { return log.contains("DeviceManager Destructors  done"); }));
    EXPECT_TRUE(log.contains("Context Destroyed"));
}

}  // namespace
}  // namespace kxtest
