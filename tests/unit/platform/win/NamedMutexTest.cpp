// The per-device named mutex: its life, a second owner, names by case and refused names.
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/win/NamedMutex.hpp"
#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/base/Handles.hpp"
#include "platform/winapi/base/LastError.hpp"
#include "platform/winapi/base/StringApi.hpp"
#include "platform/winapi/base/SyncApi.hpp"

namespace libkxsensor::pal {
namespace {

// Whether the system knows the mutex of an id.
bool mutexExists(const std::string& id) {
    // Has to be the same prefix that namedMutex puts before the id, or no mutex would ever be
    // found.
    const std::u16string name = u"Global\\DUDUD_DLL_WINUSB_MUTEX" + winapi::toUtf16(id);
    // Opens an existing mutex but never creates one, so the question does not change the answer.
    HANDLE handle = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name.c_str());
    if (handle == nullptr) {
        // Any other error, such as denied access, fails the test instead of passing for absence.
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
        return false;
    }
    // A mutex lives until its last handle is closed; leaving this one open would keep it alive
    // after its owner is gone.
    CloseHandle(handle);
    return true;
}

TEST(NamedMutex, LivesWhileAnOwnerHoldsIt) {
    EXPECT_FALSE(mutexExists("1a2b3c4d"));
    {
        namedMutex mutex("1a2b3c4d", 5000);
        EXPECT_TRUE(mutexExists("1a2b3c4d"));
    }
    EXPECT_FALSE(mutexExists("1a2b3c4d"));
}

TEST(NamedMutex, TheSameIdTwiceOpensTheExistingMutex) {
    auto first = std::make_unique<namedMutex>("1a2b3c4d", 5000);
    auto second = std::make_unique<namedMutex>("1a2b3c4d", 5000);  // exists, then opened
    first.reset();
    EXPECT_TRUE(mutexExists("1a2b3c4d"));  // the second holds its own handle
    second.reset();
    EXPECT_FALSE(mutexExists("1a2b3c4d"));
}

TEST(NamedMutex, IdsDifferingInCaseNameDifferentMutexes) {
    auto lower = std::make_unique<namedMutex>("abcdef12", 5000);
    // Checked while the lower-case mutex exists, so a lookup that ignored case would find it.
    EXPECT_FALSE(mutexExists("ABCDEF12"));
    auto upper = std::make_unique<namedMutex>("ABCDEF12", 5000);
    lower.reset();
    EXPECT_FALSE(mutexExists("abcdef12"));
    EXPECT_TRUE(mutexExists("ABCDEF12"));
}

TEST(NamedMutex, ANameTheSystemRefusesIsATotalFailure) {
    // The system limits a name to MAX_PATH characters; the id alone reaches that, and the prefix
    // takes it over.
    const std::string tooLong(MAX_PATH, 'a');
    try {
        namedMutex mutex(tooLong, 5000);
        FAIL() << "nothing raised";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "CreateNamedMutex returned Mutex_TotalFailure");
    }
}

}  // namespace
}  // namespace libkxsensor::pal
