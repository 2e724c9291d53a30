// Adapters that turn the flat interface's C callbacks into the library's callbacks.
#include "impl/CallbackAdapters.hpp"

#include <new>

#include "impl/FlatHandles.hpp"

namespace libkxsensor::api {

namespace {

using FrameFunction = void (*)(kx_frame* frame, void* userData);

// The frame's reference passes to the new handle; without memory for one it goes back.
void handOver(FrameFunction callback, Frame* frame, void* userData) {
    auto* handle = new (std::nothrow) kx_frame{frame};
    if (handle == nullptr) {
        // No handle took over the reference, so it is given back here, and the application is not
        // called for this frame.
        frame->release();
        return;
    }
    // Nothing is freed after this call: the handle and the reference in it now belong to the
    // application, which may keep them beyond the callback.
    callback(handle, userData);
}

}  // namespace

FrameCallback frameAdapter(kx_frame_callback callback, void* userData) {
    return [callback, userData](void*, Frame* frame) { handOver(callback, frame, userData); };
}

FrameSetCallback frameSetAdapter(kx_frameset_callback callback, void* userData) {
    // The set goes through as a plain Frame, so sets and single frames share one kind of handle
    // and the same way out when memory is short.
    return [callback, userData](void*, FrameSet* set) { handOver(callback, set, userData); };
}

std::function<void(Frame*)> filterAdapter(kx_filter_callback callback, void* userData) {
    return [callback, userData](Frame* frame) { handOver(callback, frame, userData); };
}

TransferProgressCallback setDataAdapter(kx_set_data_callback callback, void* userData) {
    return [callback, userData](KXDataTranState state, uint8_t percent) {
        // The test sits inside the lambda, so the transfer can call the adapter without knowing
        // whether the application gave a function.
        if (callback != nullptr) {
            callback(state, percent, userData);
        }
    };
}

ChunkReadCallback getDataAdapter(kx_get_data_callback callback, void* userData) {
    return [callback, userData](KXDataTranState state, KXDataChunk* chunk) {
        // The chunk pointer is handed on as it came, without a copy of the chunk.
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
    // A shared pointer captured here would keep the manager alive for as long as the adapter
    // exists.
    return [weakManager = std::weak_ptr<DeviceManager>(manager), callback, userData](
               std::vector<std::shared_ptr<DeviceInfo>> removed, std::vector<std::shared_ptr<DeviceInfo>> added) {
        // The lock keeps the manager alive until the callback has returned, even if its last other
        // owner lets go meanwhile.
        std::shared_ptr<DeviceManager> held = weakManager.lock();
        if (!held) {
            return;
        }
        kx_device_list removedList{held, std::move(removed)};
        // Only the second list may take `held` by move; moving it into the first would leave this
        // one with an empty manager.
        kx_device_list addedList{std::move(held), std::move(added)};
        // Both lists are locals that end with this call, so the application must not keep or free
        // their addresses.
        callback(&removedList, &addedList, userData);
    };
}

}  // namespace libkxsensor::api
