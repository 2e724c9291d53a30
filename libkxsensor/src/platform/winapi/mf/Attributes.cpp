// Stand-in MFCreateAttributes.
#include "platform/winapi/mf/Attributes.hpp"

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/mf/AttributesImpl.hpp"
#include "platform/winapi/mf/MfApi.hpp"
#include "platform/winapi/mf/MfErrors.hpp"

namespace {

// Adds nothing to the template; it only gives plain attribute stores a concrete type to create.
class Attributes : public winapi::AttributesImpl<IMFAttributes> {};

}  // namespace

// The size hint is ignored because the map grows as needed. Detach hands the caller the object's
// reference, to be released by them.
HRESULT MFCreateAttributes(IMFAttributes** attributes, UINT32 /*initialSize*/) {
    if (attributes == nullptr) {
        return E_POINTER;
    }
    if (!winapi::mediaFoundationStarted()) {
        return MF_E_PLATFORM_NOT_INITIALIZED;
    }
    *attributes = winapi::makeComObject<Attributes>().Detach();
    return S_OK;
}
