// The adapters that turn the application's plain function pointers and user data into the
// internal callbacks. Transfer adapters skip a NULL function; the others are given a real one.
#pragma once

#include <functional>
#include <memory>

#include <kavrix/KavrixSDK.h>

#include "core/DeviceChangedNotification.hpp"
#include "core/command/IHostProtocol.hpp"
#include "core/device/IDevice.hpp"
#include "core/sensor/ISensor.hpp"
#include "pipeline/FrameSetSynthesizer.hpp"

namespace libkxsensor {
class DeviceManager;
}

namespace libkxsensor::api {

TransferProgressCallback setDataAdapter(kx_set_data_callback callback, void* userData);
ChunkReadCallback getDataAdapter(kx_get_data_callback callback, void* userData);
UpgradeCallback upgradeAdapter(kx_device_upgrade_callback callback, void* userData);
FileTransferCallback fileSendAdapter(kx_file_send_callback callback, void* userData);
DeviceStateCallback deviceStateAdapter(kx_device_state_callback callback, void* userData);

// Each frame becomes a new handle that carries the reference delivered with it; the library's own
// user data is not passed on.
FrameCallback frameAdapter(kx_frame_callback callback, void* userData);
FrameSetCallback frameSetAdapter(kx_frameset_callback callback, void* userData);
std::function<void(Frame*)> filterAdapter(kx_filter_callback callback, void* userData);

// Lends the application two device lists (removed, added) for the call; nothing happens once the
// manager is gone. The adapter itself holds the manager weakly.
DeviceChangedCallback deviceChangedAdapter(const std::shared_ptr<DeviceManager>& manager,
                                           kx_device_changed_callback callback, void* userData);

}  // namespace libkxsensor::api
