// Listing the video-capture sources through Media Foundation as UVC interface records.
#include "platform/win/mf/UvcEnumeration.hpp"

#include <memory>

#include "platform/win/CheckHresult.hpp"
#include "platform/win/UsbPaths.hpp"
#include "platform/win/WinText.hpp"
#include "platform/winapi/com/ComApi.hpp"
#include "platform/winapi/com/ComPtr.hpp"
#include "platform/winapi/devices/DeviceClasses.hpp"
#include "platform/winapi/mf/DeviceSources.hpp"
#include "platform/winapi/mf/MfGuids.hpp"

namespace libkxsensor::pal {

// Lists capture sources once per attribute set and reports those with a USB interface path. For
// each set, foreachUvcDevice builds a filter, lets Media Foundation fill an ActivateArray, and
// passes each entry to reportSource, which reads the symbolic link, parses it and runs the
// callback. An error in a later set is raised after the callbacks of earlier sets have already
// run.
const std::vector<MfAttributeSet> mfVideoSourceAttributeSets = {
    {{MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE, MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID},
     {MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_CATEGORY, KSCATEGORY_SENSOR_CAMERA}},
    {{MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE, MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID}},
};

namespace {

// The activation objects of one listing: each is released once visited, and whatever is left
// when the walk ends early, with the array.
class ActivateArray {
public:
    ActivateArray() = default;
    // Covers both the normal end and an exception in mid-walk: entries already released are null
    // and skipped, then the array's own memory is freed.
    ~ActivateArray() {
        for (UINT32 i = 0; i < count_; ++i) {
            release(i);
        }
        CoTaskMemFree(devices_);
    }
    ActivateArray(const ActivateArray&) = delete;
    ActivateArray& operator=(const ActivateArray&) = delete;

    IMFActivate*** devices() { return &devices_; }
    UINT32* count() { return &count_; }
    UINT32 size() const { return count_; }
    // The pointer is borrowed; the array keeps the reference.
    IMFActivate* operator[](UINT32 i) const { return devices_[i]; }
    void release(UINT32 i) {
        if (devices_[i] != nullptr) {
            devices_[i]->Release();
            // Clearing the entry keeps the destructor from releasing it a second time.
            devices_[i] = nullptr;
        }
    }

private:
    IMFActivate** devices_ = nullptr;
    UINT32 count_ = 0;
};

struct TaskMemFree {
    void operator()(WCHAR* text) const { CoTaskMemFree(text); }
};

std::string symbolicLink(IMFActivate* device) {
    WCHAR* name = nullptr;
    UINT32 length = 0;
    checkHresult(
        "pDevice->GetAllocatedString( MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK, &wchar_name, "
        "&length )",
        device->GetAllocatedString(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK, &name, &length));
    // Ownership is taken before the conversion, so the text is freed even if that throws.
    const std::unique_ptr<WCHAR, TaskMemFree> owned(name);
    return wcharToUtf8(owned.get());
}

void reportSource(IMFActivate* device, const UvcDeviceCallback& action) {
    UvcDeviceInfo info;
    // This read is outside the try block: a source whose link cannot be read ends the whole walk,
    // unlike a callback that throws.
    info.path = symbolicLink(device);
    std::string interfaceClass;
    // Sources whose link does not parse as a USB interface path are skipped silently.
    if (!parseUsbPathMultipleInterface(info.vid, info.pid, info.mi, info.uid, info.path, interfaceClass)) {
        return;
    }
    try {
        action(info, device);
    } catch (...) {
        // A failing callback costs its own source only.
    }
}

}  // namespace

void foreachUvcDevice(UvcDeviceCallback action) {
    for (const MfAttributeSet& attributeSet : mfVideoSourceAttributeSets) {
        winapi::ComPtr<IMFAttributes> attributes;
        // The 1 is just the initial capacity; the store grows when the first set adds its two
        // entries.
        checkHresult("MFCreateAttributes( &pAttributes, 1 )",
                     MFCreateAttributes(attributes.ReleaseAndGetAddressOf(), 1));
        for (const auto& [key, value] : attributeSet) {
            checkHresult("pAttributes->SetGUID( attribute_params.first, attribute_params.second )",
                         attributes->SetGUID(key, value));
        }
        // Declared inside the loop, so each set's array is gone before the next listing starts.
        ActivateArray devices;
        checkHresult("MFEnumDeviceSources( pAttributes, &ppDevices, &numDevices )",
                     MFEnumDeviceSources(attributes.Get(), devices.devices(), devices.count()));
        for (UINT32 i = 0; i < devices.size(); ++i) {
            reportSource(devices[i], action);
            devices.release(i);
        }
    }
}

}  // namespace libkxsensor::pal
