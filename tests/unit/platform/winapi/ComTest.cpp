// The stand-in's COM objects and apartments.
#include <thread>

#include <gtest/gtest.h>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/com/ComApi.hpp"
#include "platform/winapi/com/ComObject.hpp"
#include "platform/winapi/com/ComPtr.hpp"
#include "platform/winapi/mf/Attributes.hpp"
#include "platform/winapi/mf/AttributesImpl.hpp"

namespace winapi {
namespace {

// Checks reference counting, interface lookup and apartment initialisation. This counter is raised
// by the destructor of Activate; the tests that use it set it to zero first and expect exactly one
// destruction. It is a plain int, so the last reference must be dropped on the test's own thread
// after the others have been joined.
int destroyed = 0;

class Activate : public AttributesImpl<IMFActivate> {
public:
    ~Activate() override { ++destroyed; }
};

TEST(ComObject, CountsReferencesAndAnswersForItsInterfaceChain) {
    destroyed = 0;
    ComPtr<IMFActivate> activate = makeComObject<Activate>();
    {
        ComPtr<IMFAttributes> attributes;
        EXPECT_EQ(activate.As(&attributes), S_OK);
        EXPECT_EQ(static_cast<IMFAttributes*>(activate.Get()), attributes.Get());
        ComPtr<IUnknown> unknown;
        EXPECT_EQ(activate.As(&unknown), S_OK);
        ComPtr<IUnknown> copy = unknown;
        // The pointers activate, attributes, unknown and copy hold four references, so this one is
        // the fifth.
        EXPECT_EQ(activate->AddRef(), 5u);
        activate->Release();
    }
    // Starts out non-null, so the test can see that a failed query clears the pointer.
    void* other = &destroyed;
    EXPECT_EQ(activate->QueryInterface(guid("00000000-0000-0000-0000-0000000000ff"), &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(activate->QueryInterface(IMFAttributes::iid, nullptr), E_POINTER);
    EXPECT_EQ(destroyed, 0);
    activate.Reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(ComObject, ReferencesFromManyThreadsBalance) {
    destroyed = 0;
    ComPtr<IMFActivate> activate = makeComObject<Activate>();
    std::thread threads[4];
    for (std::thread& thread : threads) {
        // The copy is made before the thread starts, so a thread never depends on the test's own
        // pointer.
        thread = std::thread([copy = activate]() mutable {
            for (int i = 0; i < 1000; ++i) {
                ComPtr<IMFActivate> more = copy;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // One reference is left after the joins; a lost update would give a number other than 2.
    EXPECT_EQ(activate->AddRef(), 2u);
    activate->Release();
    activate.Reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(ComApartment, InitialisationsPerThreadAreCounted) {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), RPC_E_CHANGED_MODE);
    std::thread([] {
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);  // a thread of its own
        CoUninitialize();
    }).join();
    // Two calls match S_OK and S_FALSE, which both count. The refused change of mode does not.
    CoUninitialize();
    CoUninitialize();
    // The other mode is accepted only because the count is back at zero.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    CoUninitialize();
    EXPECT_EQ(CoInitializeEx(reinterpret_cast<void*>(1), COINIT_MULTITHREADED), E_INVALIDARG);
}

}  // namespace
}  // namespace winapi
