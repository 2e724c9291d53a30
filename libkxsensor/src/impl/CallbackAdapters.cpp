#include "impl/CallbackAdapters.hpp"

#include "impl/FlatHandles.hpp"

namespace libkxsensor::api {

TransferProgressCallback setDataAdapter(kx_set_data_callback callback, void* userData) {
    return [callback, userData](KXDataTranState state, uint8_t percent) {
        if (callback != nullptr) {
            callback(state, percent, userData);
        }
    };
}

ChunkReadCallback getDataAdapter(kx_get_data_callback callback, void* userData) {
    return [callback, userData](KXDataTranState state, KXDataChunk* chunk) {
        if (callback != nullptr) {
            callback(state, chunk, userData);
        }
    };
}

UpgradeCallback upgradeAdapter(kx_device_upgrade_callback callback, void* userData) {
    return [callback, userData](KXUpgradeState state, const char* message, uint8_t percent) {
        if (callback != nullptr) {
            callback(state, message, percent, userData);
        }
    };
}

FileTransferCallback fileSendAdapter(kx_file_send_callback callback, void* userData) {
    return [callback, userData](KXFileTranState state, const char* message, uint8_t percent) {
        if (callback != nullptr) {
            callback(state, message, percent, userData);
        }
    };
}

DeviceStateCallback deviceStateAdapter(kx_device_state_callback callback, void* userData) {
    return [callback, userData](DEVICE_STATE state) { callback(state, userData); };
}

DeviceChangedCallback deviceChangedAdapter(const std::shared_ptr<DeviceManager>& manager,
                                           kx_device_changed_callback callback, void* userData) {
    return [weakManager = std::weak_ptr<DeviceManager>(manager), callback, userData](
               std::vector<std::shared_ptr<DeviceInfo>> removed, std::vector<std::shared_ptr<DeviceInfo>> added) {
        std::shared_ptr<DeviceManager> held = weakManager.lock();
        if (!held) {
            return;
        }
        kx_device_list removedList{held, std::move(removed)};
        kx_device_list addedList{std::move(held), std::move(added)};
        callback(&removedList, &addedList, userData);
    };
}

}  // namespace libkxsensor::api
