// Adapters that hand the library's frames, frame sets and device lists to the class interface's
// functions as new objects.
#include "impl/ClassAdapters.hpp"

#include <utility>

#include "core/stream/FrameSet.hpp"
#include "impl/ClassHolders.hpp"
#include "impl/FrameObjects.hpp"

namespace libkxsensor::api {

FrameCallback classFrameAdapter(kx::Sensor::FrameCallback callback) {
    return [callback = std::move(callback)](void*, Frame* frame) { callback(frameObject(frame)); };
}

FrameSetCallback classFrameSetAdapter(kx::Pipeline::FrameSetCallback callback) {
    return [callback = std::move(callback)](void*, FrameSet* set) {
        const std::shared_ptr<kx::Frame> object = frameObject(set);
        // An empty object is passed on as a null set instead of being dereferenced, so the
        // application's function has to expect null.
        callback(object ? object->as<kx::FrameSet>() : nullptr);
    };
}

std::function<void(Frame*)> classFilterAdapter(kx::Filter::FilterCallback callback) {
    return [callback = std::move(callback)](Frame* frame) { callback(frameObject(frame)); };
}

DeviceChangedCallback classDeviceChangedAdapter(const std::shared_ptr<DeviceManager>& manager,
                                                kx::Context::DeviceChangedCallback callback) {
    return [weakManager = std::weak_ptr<DeviceManager>(manager), callback = std::move(callback)](
               std::vector<std::shared_ptr<DeviceInfo>> removed, std::vector<std::shared_ptr<DeviceInfo>> added) {
        // Taken once per change and held while both lists are built, so the manager cannot go away
        // between the check and its use.
        std::shared_ptr<DeviceManager> held = weakManager.lock();
        if (!held) {
            return;
        }
        std::shared_ptr<kx::DeviceList> removedList = std::make_shared<kx::DeviceList>(
            std::unique_ptr<kx::DeviceListImpl>(new kx::DeviceListImpl{held, std::move(removed)}));
        // `held` is copied into the first list and moved only here, where it is needed for the
        // last time.
        std::shared_ptr<kx::DeviceList> addedList = std::make_shared<kx::DeviceList>(
            std::unique_ptr<kx::DeviceListImpl>(new kx::DeviceListImpl{std::move(held), std::move(added)}));
        // The adapter gives up its own pointers, so the lists live exactly as long as the
        // application holds them; unlike the flat adapter's, they may outlast the call.
        callback(std::move(removedList), std::move(addedList));
    };
}

}  // namespace libkxsensor::api
