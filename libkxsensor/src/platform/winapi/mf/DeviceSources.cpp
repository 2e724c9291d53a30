// Stand-in MFEnumDeviceSources: activation objects for the host's video sources.
#include "platform/winapi/mf/DeviceSources.hpp"

#include <algorithm>
#include <vector>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/base/StringApi.hpp"
#include "platform/winapi/com/ComApi.hpp"
#include "platform/winapi/devices/DeviceClasses.hpp"
#include "platform/winapi/host/DeviceHost.hpp"
#include "platform/winapi/mf/AttributesImpl.hpp"
#include "platform/winapi/mf/MfApi.hpp"
#include "platform/winapi/mf/MfErrors.hpp"
#include "platform/winapi/mf/MfGuids.hpp"

namespace winapi {

namespace {

// Describes one listed source. It carries the source type and symbolic link that
// MFCreateDeviceSource reads, so a caller can pass it there directly as the attributes.
class SourceActivate : public AttributesImpl<IMFActivate> {
public:
    SourceActivate(const VideoSource& source, const GUID& category) {
        SetString(MF_DEVSOURCE_ATTRIBUTE_FRIENDLY_NAME, toUtf16(source.friendlyName).c_str());
        SetString(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK, toUtf16(source.symbolicLink).c_str());
        SetGUID(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE, MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID);
        // Records the category that was asked for, as a source may be registered under several.
        SetGUID(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_CATEGORY, category);
    }
};

bool listedUnder(const VideoSource& source, const GUID& category) {
    return std::find(source.categories.begin(), source.categories.end(), category) != source.categories.end();
}

}  // namespace

}  // namespace winapi

HRESULT MFEnumDeviceSources(IMFAttributes* attributes, IMFActivate*** activates, UINT32* count) {
    if (attributes == nullptr || activates == nullptr || count == nullptr) {
        return E_POINTER;
    }
    *activates = nullptr;
    *count = 0;
    if (!winapi::mediaFoundationStarted()) {
        return MF_E_PLATFORM_NOT_INITIALIZED;
    }
    GUID sourceType{};
    if (HRESULT hr = attributes->GetGUID(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE, &sourceType); FAILED(hr)) {
        return hr;
    }
    // Audio is a valid request with nothing to list: success, a null array and a count of 0.
    if (sourceType == MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_AUDCAP_GUID) {
        return S_OK;
    }
    if (!(sourceType == MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID)) {
        return E_INVALIDARG;
    }
    // The default when the caller names no category. Only a missing attribute is tolerated; one of
    // the wrong type fails the call.
    GUID category = KSCATEGORY_VIDEO_CAMERA;
    if (HRESULT hr = attributes->GetGUID(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_CATEGORY, &category);
        FAILED(hr) && hr != MF_E_ATTRIBUTENOTFOUND) {
        return hr;
    }

    const auto sources = winapi::currentVideoSources();
    // Owns the new objects until the array exists, so the early return on a failed allocation
    // releases them.
    std::vector<winapi::ComPtr<IMFActivate>> listed;
    for (const winapi::VideoSource& source : *sources) {
        if (winapi::listedUnder(source, category)) {
            listed.push_back(winapi::makeComObject<winapi::SourceActivate>(source, category));
        }
    }
    // Returns before allocating, so with a count of 0 the caller has no array to free.
    if (listed.empty()) {
        return S_OK;
    }
    // Holds pointers only: three sources take 24 bytes in a 64-bit build. The caller frees it with
    // CoTaskMemFree after releasing each entry.
    auto* array = static_cast<IMFActivate**>(CoTaskMemAlloc(listed.size() * sizeof(IMFActivate*)));
    if (array == nullptr) {
        return E_OUTOFMEMORY;
    }
    for (size_t i = 0; i < listed.size(); ++i) {
        // Moves the reference into the array; a plain copy of the pointer would dangle once
        // `listed` is destroyed.
        array[i] = listed[i].Detach();
    }
    *activates = array;
    *count = static_cast<UINT32>(listed.size());
    return S_OK;
}
