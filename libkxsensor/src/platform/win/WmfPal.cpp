/*
 * Starts COM and Media Foundation and serves device queries and creation, largely by forwarding to
 * the HID, vendor and UVC functions. Listing UVC devices joins two sources: the enumeration yields
 * an interface, and the USB tree then adds hub, USB version and serial. The constructor records
 * which start succeeded, and the destructor relies on those flags to undo them in reverse order.
 */
#include "platform/win/WmfPal.hpp"

#include <glog/logging.h>

#include "platform/libusb/EnumeratorLibusb.hpp"
#include "platform/pal/hid/HidEnumeration.hpp"
#include "platform/pal/usbvendor/VendorEnumeration.hpp"
#include "platform/win/OsTimeService.hpp"
#include "platform/win/UsbTopology.hpp"
#include "platform/win/WinEventDeviceWatcher.hpp"
#include "platform/win/mf/UvcEnumeration.hpp"
#include "platform/win/mf/WmfUvcDevice.hpp"
#include "platform/winapi/com/ComApi.hpp"
#include "platform/winapi/mf/MfApi.hpp"

namespace libkxsensor::pal {

namespace {

// True on success; a failure is logged, as nothing else reports it.
bool started(const char* call, HRESULT hr) {
    if (FAILED(hr)) {
        LOG(WARNING) << call << " returned 0x" << std::hex << static_cast<uint32_t>(hr);
    }
    // S_FALSE counts as success: CoInitializeEx returns it when the thread already has COM in this
    // mode, and that call must be balanced as well.
    return SUCCEEDED(hr);
}

}  // namespace

std::shared_ptr<KxPal> createPlatform() { return std::make_shared<WmfPal>(); }

WmfPal::WmfPal() {
    // The library goes on either way: a failure shows in the Media Foundation calls.
    comStarted_ = started("CoInitializeEx", CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    mediaFoundationStarted_ = started("MFStartup", MFStartup(MF_VERSION, MFSTARTUP_LITE));
}

WmfPal::~WmfPal() {
    // Separate try blocks let the COM step run even if this one throws, and keep exceptions from
    // leaving the destructor.
    try {
        if (mediaFoundationStarted_) {
            MFShutdown();
        }
    } catch (...) {
    }
    try {
        // COM is undone on the thread that started it or not at all.
        if (comStarted_ && std::this_thread::get_id() == creatingThread_) {
            CoUninitialize();
        }
    } catch (...) {
    }
    releaseUsbContext();
}

std::shared_ptr<UvcDevice> WmfPal::createUvcDevice(UvcDeviceInfo info) {
    return std::make_shared<WmfUvcDevice>(info, shared_from_this());
}

std::vector<UvcDeviceInfo> WmfPal::queryUvcDeviceInfo() {
    std::vector<UvcDeviceInfo> infos;
    foreachUvcDevice([&](const UvcDeviceInfo& listed, IMFActivate*) {
        // The listed entry is const, so a copy is completed; it is added last, so a lookup that
        // throws adds nothing.
        UvcDeviceInfo info = listed;
        getUsbDescriptors(info.vid, info.pid, info.uid, info.hubId, info.usbSpec, info.serial);
        infos.push_back(std::move(info));
    });
    return infos;
}

std::shared_ptr<HidDevice> WmfPal::createHidDevice(HidDeviceInfo info) {
    LOG(INFO) << "Creating Hid Device from path: " << info.path;
    return pal::createHidDevice(std::move(info));
}

// Without the qualifier the name would find this member, which would call itself endlessly.
std::vector<HidDeviceInfo> WmfPal::queryHidDeviceInfo() { return pal::queryHidDeviceInfo(); }

std::vector<UsbDeviceInfo> WmfPal::queryUsbDeviceInfo() { return pal::queryUsbDeviceInfo(); }

std::shared_ptr<VendorDevice> WmfPal::createUsbDevice(UsbDeviceInfo info) {
    return createVendorDevice(std::move(info));
}

std::shared_ptr<TimeService> WmfPal::createTimeService() { return std::make_shared<OsTimeService>(); }

std::shared_ptr<PalDeviceWatcher> WmfPal::createDeviceWatcher() {
    // The watcher gets a plain pointer and queries through it already while being constructed;
    // unlike a UVC device, it does not keep the platform alive.
    return std::make_shared<win_event_device_watcher>(this);
}

std::string WmfPal::queryUsbDescriptors(uint16_t vid, uint16_t pid, const std::string& uid, std::string& hubId) {
    uint32_t usbSpec = 0;
    std::string serial;
    // The result is dropped, so an empty serial may also mean that the device was not found.
    getUsbDescriptors(vid, pid, uid, hubId, usbSpec, serial);
    return serial;
}

}  // namespace libkxsensor::pal
