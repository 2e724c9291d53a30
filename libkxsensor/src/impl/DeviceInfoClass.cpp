// kx::DeviceInfo: one camera's record; its texts live as long as the record.
#include <kavrix/Device.hpp>

#include "impl/ClassHolders.hpp"

namespace kx {

DeviceInfo::DeviceInfo(std::unique_ptr<DeviceInfoImpl> impl) : impl_(std::move(impl)) {}

DeviceInfo::~DeviceInfo() = default;

const char* DeviceInfo::name() { return impl_->info->name.c_str(); }

int32_t DeviceInfo::pid() { return impl_->info->pid; }

int32_t DeviceInfo::vid() { return impl_->info->vid; }

const char* DeviceInfo::uid() { return impl_->info->uid.c_str(); }

const char* DeviceInfo::serialNumber() { return impl_->info->serialNumber.c_str(); }

const char* DeviceInfo::firmwareVersion() { return impl_->info->firmwareVersion.c_str(); }

const char* DeviceInfo::usbType() { return impl_->info->usbType.c_str(); }

}  // namespace kx
