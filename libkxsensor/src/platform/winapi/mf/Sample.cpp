/*
 * Hands the caller a new sample that carries one reference to release, once Media Foundation is
 * known to be started.
 */
#include "platform/winapi/mf/Sample.hpp"

#include "platform/winapi/mf/MfApi.hpp"
#include "platform/winapi/mf/SampleImpl.hpp"

HRESULT MFCreateSample(IMFSample** sample) {
    if (sample == nullptr) {
        return E_POINTER;
    }
    if (!winapi::mediaFoundationStarted()) {
        return MF_E_PLATFORM_NOT_INITIALIZED;
    }
    *sample = winapi::makeComObject<winapi::SampleImpl>().Detach();
    return S_OK;
}
