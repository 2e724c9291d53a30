// The firmware upgrade of the Quilo families and the boot loader: the image file is read whole
// and written to flash by the command channel, whose transfer states reach the caller as
// upgrade states with a message.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "core/command/IHostProtocol.hpp"
#include "core/device/IDevice.hpp"

namespace libkxsensor {

class DeviceCommand;

enum class UpgradeReporting {
    // QuiloUvcDevice: the image is checked by size first; a failed verification is -1.
    Quilo,
    // Quilo2Device and BootDevice: the protocol decides which sizes it takes.
    Quilo2,
};

// The progress callback for the command channel: each transfer state becomes an upgrade state
// with its message, the percent unchanged. `failed` is set once a failure state was reported.
TransferProgressCallback upgradeProgressAdapter(UpgradeCallback callback, UpgradeReporting reporting,
                                                std::shared_ptr<std::atomic<bool>> failed);

// Loads the image (its failures reach the caller unreported) and hands it to the command
// channel. True when the transfer was accepted (synchronous: finished and verified); further
// reports of an asynchronous one come from the protocol's background task. The callback is
// required: an empty one raises std::bad_function_call before anything is sent.
bool upgradeFirmware(DeviceCommand& command, const std::string& path, const UpgradeCallback& callback, bool async,
                     UpgradeReporting reporting);

}  // namespace libkxsensor
