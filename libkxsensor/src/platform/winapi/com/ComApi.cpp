// Stand-in COM apartments: CoInitializeEx and CoUninitialize per thread.
#include "platform/winapi/com/ComApi.hpp"

#include <cstdlib>

#include "platform/winapi/base/ErrorCodes.hpp"

namespace {

struct Apartment {
    unsigned initialisations = 0;
    DWORD model = 0;
};

thread_local Apartment apartment;

}  // namespace

HRESULT CoInitializeEx(LPVOID reserved, DWORD model) {
    if (reserved != nullptr || (model != COINIT_MULTITHREADED && model != COINIT_APARTMENTTHREADED)) {
        return E_INVALIDARG;
    }
    if (apartment.initialisations > 0 && apartment.model != model) {
        return RPC_E_CHANGED_MODE;
    }
    apartment.model = model;
    return apartment.initialisations++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (apartment.initialisations > 0) {
        --apartment.initialisations;
    }
}

LPVOID CoTaskMemAlloc(SIZE_T bytes) { return std::malloc(bytes == 0 ? 1 : bytes); }

void CoTaskMemFree(LPVOID memory) { std::free(memory); }
