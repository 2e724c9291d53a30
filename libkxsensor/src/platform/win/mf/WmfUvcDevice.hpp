#pragma once

// One UVC interface over Media Foundation.

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/pal/UvcDevice.hpp"
#include "platform/pal/UvcDeviceInfo.hpp"
#include "platform/win/NamedMutex.hpp"
#include "platform/win/mf/MfProfile.hpp"
#include "platform/win/mf/ReaderSignals.hpp"
#include "platform/winapi/com/ComPtr.hpp"
#include "platform/winapi/dshow/CameraControls.hpp"
#include "platform/winapi/ks/KsControl.hpp"
#include "platform/winapi/mf/MediaSource.hpp"
#include "platform/winapi/mf/SourceReader.hpp"

namespace libkxsensor::pal {

class KxPal;

// One UVC interface over Media Foundation: a device source opened from the interface's symbolic
// link and an asynchronous source reader whose callback hands every sample, uncopied, to the
// frame callback of its stream. Made by the platform object, always through std::make_shared.
class WmfUvcDevice : public UvcDevice, public std::enable_shared_from_this<WmfUvcDevice> {
public:
    // How long the device waits for the reader; tests shorten them.
    struct WaitLimits {
        std::chrono::milliseconds firstSample{15000};
        std::chrono::milliseconds flush{5000};
    };

    // Raises std::runtime_error "Camera not connected!" when the interface is not listed.
    WmfUvcDevice(const UvcDeviceInfo& info, std::shared_ptr<KxPal> pal);
    ~WmfUvcDevice() override;
    WmfUvcDevice(const WmfUvcDevice&) = delete;
    WmfUvcDevice& operator=(const WmfUvcDevice&) = delete;

    void probeAndCommit(StreamProfile profile, FrameCallback callback, int32_t bufferCount) override;
    void streamOn(NotificationCallback errorHandler) override;
    void startCallbacks() override;
    void stopCallbacks() override;
    void closeStream(const StreamProfile& profile) override;
    void setPowerState(PowerState state) override;
    PowerState getPowerState() const override;

    bool getPu(uint32_t control, int32_t& value) override;
    bool setPu(uint32_t control, int32_t value) override;
    ControlRange getPuRange(uint32_t control) override;
    void initXu(const ExtensionUnit& xu) override;
    bool getXu(const ExtensionUnit& xu, uint8_t selector, uint8_t* buffer, uint32_t* length) override;
    bool setXu(const ExtensionUnit& xu, uint8_t selector, const uint8_t* data, uint32_t length) override;
    bool sendAndReceiveXu(const ExtensionUnit& xu, uint8_t setControl, const uint8_t* setData, uint32_t setLength,
                          uint8_t getControl, uint8_t* getData, uint32_t* getLength) override;

    std::vector<StreamProfile> getProfiles() override;

    void setWaitLimits(WaitLimits limits) { waitLimits_ = limits; }
    // The USB details found at construction.
    const std::string& hubId() const { return hubId_; }
    uint32_t usbSpec() const { return usbSpec_; }
    const std::string& serial() const { return serial_; }

private:
    friend class source_reader_callback;

    struct StreamSlot {
        StreamProfile profile;  // all zero when free
        // Null when free; a slot with one is active. Shared, so that a delivery keeps the
        // callback it runs even when that callback closes its own stream.
        std::shared_ptr<const FrameCallback> frameCallback;
    };

    // Holds streamsMutex_, unless the calling thread is delivering a sample (and holds it).
    class SlotLock {
    public:
        explicit SlotLock(WmfUvcDevice& device);
        ~SlotLock();
        SlotLock(const SlotLock&) = delete;
        SlotLock& operator=(const SlotLock&) = delete;

    private:
        std::unique_lock<std::mutex> lock_;
    };

    // The action of the profile walk for one native type; true stops the walk.
    using ProfileAction = std::function<bool(const mf_profile&, IMFMediaType*)>;

    void presenceCheck() const;
    bool listed() const;
    void powerUp();
    void powerDown();
    void walkProfiles(const ProfileAction& action);
    bool startStream(const StreamProfile& wanted, const FrameCallback& callback, const mf_profile& native,
                     IMFMediaType* mediaType);
    void flush(DWORD streamIndex);
    winapi::ComPtr<IMFSourceReader> reader() const;

    // Sample delivery, on the reader's worker threads.
    void onReadSample(HRESULT status, DWORD streamIndex, IMFSample* sample);
    void deliver(DWORD streamIndex, IMFSample* sample);

    IAMCameraControl* getCameraControl();
    IAMVideoProcAmp* getVideoProc();

    std::recursive_mutex deviceMutex_;
    const UvcDeviceInfo info_;
    std::atomic<PowerState> powerState_{PowerState::Off};
    winapi::ComPtr<IMFMediaSource> deviceSource_;
    winapi::ComPtr<IMFAttributes> deviceAttrs_;
    winapi::ComPtr<IMFSourceReader> streamReader_;  // replaced under readerMutex_ as well
    mutable std::mutex readerMutex_;
    winapi::ComPtr<IMFAttributes> readerAttrs_;
    winapi::ComPtr<IAMCameraControl> cameraControl_;
    winapi::ComPtr<IAMVideoProcAmp> videoProc_;
    winapi::ComPtr<IKsControl> xuKsControl_;
    uint32_t xuNodeId_ = 0;
    const std::shared_ptr<ReaderSignals> signals_ = std::make_shared<ReaderSignals>();
    std::vector<StreamSlot> streamSlots_;
    std::array<std::atomic<bool>, ReaderSignals::kStreams> reading_{};  // a started stream keeps reading
    std::mutex streamsMutex_;
    std::atomic<std::thread::id> deliveringThread_{};
    std::shared_ptr<KxPal> pal_;
    namedMutex namedMutex_;
    std::string hubId_;
    uint32_t usbSpec_ = 0x300;
    std::string serial_;
    std::vector<StreamProfile> profiles_;
    std::vector<FrameCallback> frameCallbacks_;
    bool streaming_ = false;
    std::atomic<bool> callbacksEnabled_{false};
    std::u16string deviceId_;
    WaitLimits waitLimits_;
};

}  // namespace libkxsensor::pal
