// kx::DeviceList: a snapshot of the attached cameras, and opening one of them.
#include <kavrix/Device.hpp>

#include "impl/ClassCall.hpp"
#include "impl/ClassHolders.hpp"
#include "impl/ListEntry.hpp"
#include "impl/OpenDevice.hpp"

using libkxsensor::api::ClassCall;
using libkxsensor::api::entryAt;

namespace kx {

DeviceList::DeviceList(std::unique_ptr<DeviceListImpl> impl) : impl_(std::move(impl)) {}

DeviceList::~DeviceList() = default;

uint32_t DeviceList::deviceCount() { return static_cast<uint32_t>(impl_->infos.size()); }

const char* DeviceList::name(uint32_t index) { return entryAt(impl_->infos, index)->name.c_str(); }

int32_t DeviceList::pid(uint32_t index) { return entryAt(impl_->infos, index)->pid; }

int32_t DeviceList::vid(uint32_t index) { return entryAt(impl_->infos, index)->vid; }

const char* DeviceList::uid(uint32_t index) { return entryAt(impl_->infos, index)->uid.c_str(); }

std::shared_ptr<Device> DeviceList::getDevice(uint32_t index) {
    return ClassCall("kx::DeviceList::getDevice", "index", index).run([&]() -> std::shared_ptr<Device> {
        if (index >= impl_->infos.size()) {
            return nullptr;
        }
        std::unique_ptr<DeviceImpl> device(new DeviceImpl);
        device->device = libkxsensor::api::openDevice(*impl_->manager, impl_->infos[index]);
        return std::make_shared<Device>(std::move(device));
    });
}

}  // namespace kx
