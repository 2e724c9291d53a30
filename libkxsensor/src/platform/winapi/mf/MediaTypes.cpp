// Stand-in MFCreateMediaType.
#include "platform/winapi/mf/MediaTypes.hpp"

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/mf/AttributesImpl.hpp"
#include "platform/winapi/mf/MfApi.hpp"
#include "platform/winapi/mf/MfErrors.hpp"

namespace {

class MediaType : public winapi::AttributesImpl<IMFMediaType> {};

}  // namespace

// The caller receives the only reference and must release it. `*mediaType` is written on success
// alone, so after a failure it still holds whatever the caller had there.
HRESULT MFCreateMediaType(IMFMediaType** mediaType) {
    if (mediaType == nullptr) {
        return E_POINTER;
    }
    if (!winapi::mediaFoundationStarted()) {
        return MF_E_PLATFORM_NOT_INITIALIZED;
    }
    *mediaType = winapi::makeComObject<MediaType>().Detach();
    return S_OK;
}
