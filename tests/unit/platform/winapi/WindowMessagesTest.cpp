// The stand-in's windows, messages and device notifications.
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/base/LastError.hpp"
#include "platform/winapi/devices/DeviceClasses.hpp"
#include "platform/winapi/host/DeviceHost.hpp"
#include "platform/winapi/user/Dbt.hpp"
#include "platform/winapi/user/DeviceBroadcast.hpp"
#include "platform/winapi/user/WinUser.hpp"

namespace {

// What the window procedure saw; it runs on the test thread only.
struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPVOID createParam;
    DWORD recordSize;
    DWORD recordType;
    GUID recordClass;
    std::u16string recordName;
};

// The procedure appends here and the tests read by index, so a test clears it after creating its
// windows; otherwise the WM_CREATE entries would come first.
std::vector<Seen> seen;
// The procedure's answer to WM_CREATE: -1 makes the creation fail, 0 lets it go on.
LRESULT createResult = 0;

LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Seen entry{window, message, wParam, nullptr, 0, 0, {}, {}};
    // Returns without DefWindowProcW, because the value returned for this message decides whether
    // the window comes into being.
    if (message == WM_CREATE) {
        entry.createParam = reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams;
        seen.push_back(entry);
        return createResult;
    }
    if (message == WM_DEVICECHANGE) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(lParam);
        // Only the fixed part is copied: the name behind it has no fixed length, and memcpy makes
        // no alignment demand on the bytes.
        DEV_BROADCAST_DEVICEINTERFACE_W header{};
        std::memcpy(&header, bytes, offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name));
        entry.recordSize = header.dbcc_size;
        entry.recordType = header.dbcc_devicetype;
        entry.recordClass = header.dbcc_classguid;
        // Reads the name in two-byte units up to a zero unit, which is not stored; the record has
        // to carry that terminator, as nothing else ends the loop. For "usb" the units sit at
        // offsets 28, 30 and 32, and the zero at 34.
        for (size_t at = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);; at += 2) {
            char16_t unit = 0;
            std::memcpy(&unit, bytes + at, 2);
            if (unit == 0)
                break;
            entry.recordName += unit;
        }
    }
    seen.push_back(entry);
    return DefWindowProcW(window, message, wParam, lParam);
}

// Each test gets its own device host and a newly registered class, so a refusal set on one host
// does not reach the next test. Windows a test leaves behind are destroyed before the class is
// unregistered, since a class that still has windows cannot be removed.
class WindowMessages : public testing::Test {
protected:
    WindowMessages() {
        seen.clear();
        createResult = 0;
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = recordingProcedure;
        windowClass.lpszClassName = u"Probe";
        EXPECT_NE(RegisterClassW(&windowClass), 0);
        winapi::setCurrentDeviceHost(host_);
    }
    ~WindowMessages() override {
        // Each search starts from the beginning, because the window just found is destroyed and
        // cannot mark the place to go on from.
        for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, u"probe", nullptr); window != nullptr;
             window = FindWindowExW(HWND_MESSAGE, nullptr, u"probe", nullptr)) {
            DestroyWindow(window);
        }
        // The result goes unchecked, since a test may have removed the class already.
        UnregisterClassW(u"Probe", nullptr);
        winapi::setCurrentDeviceHost(nullptr);
    }

    static HWND create(LPVOID param = nullptr, LPCWSTR name = nullptr) {
        return CreateWindowExW(0, u"Probe", name, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, param);
    }
    static HDEVNOTIFY registerFor(HWND window, const GUID& interfaceClass, DWORD flags = DEVICE_NOTIFY_WINDOW_HANDLE) {
        DEV_BROADCAST_DEVICEINTERFACE_W filter{};
        filter.dbcc_size = sizeof filter;
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        filter.dbcc_classguid = interfaceClass;
        return RegisterDeviceNotificationW(window, &filter, flags);
    }
    // Empties the calling thread's queue. Device notifications reach the procedure inside
    // PeekMessageW itself, so they are delivered even when it finds no posted message and the loop
    // body never runs.
    static void pump() {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
    }

    // Declared last but still initialised before the constructor body runs, which hands it to
    // setCurrentDeviceHost.
    const std::shared_ptr<winapi::DeviceHost> host_ = std::make_shared<winapi::DeviceHost>();
};

TEST_F(WindowMessages, ClassNamesAreUniqueWithoutRegardToCaseAndStayWhileWindowsUseThem) {
    WNDCLASSW again{};
    again.lpfnWndProc = recordingProcedure;
    again.lpszClassName = u"PROBE";
    EXPECT_EQ(RegisterClassW(&again), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

    const HWND window = create();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(UnregisterClassW(u"probe", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_TRUE(UnregisterClassW(u"probe", nullptr));
    // With the class gone, removing it and creating a window from it fail with two different error
    // codes.
    EXPECT_FALSE(UnregisterClassW(u"Probe", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
    EXPECT_EQ(create(), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(WindowMessages, CreationDeliversItsParameterBeforeItReturns) {
    int param = 0;
    const HWND window = create(&param, u"first");
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, WM_CREATE);
    EXPECT_EQ(seen[0].window, window);
    EXPECT_EQ(seen[0].createParam, &param);
    EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, u"PROBE", u"first"), window);
    // The search begins after the given window, so the only match is passed over.
    EXPECT_EQ(FindWindowExW(HWND_MESSAGE, window, u"Probe", nullptr), nullptr);

    EXPECT_EQ(SetWindowLongPtrW(window, GWLP_USERDATA, 42), 0);
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), 42);
    EXPECT_EQ(GetWindowLongPtrW(window, -4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);

    EXPECT_EQ(CreateWindowExW(0, u"Probe", nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    // A window whose procedure answers -1 must leave nothing behind, hence the search by title
    // with no class named.
    createResult = -1;
    EXPECT_EQ(create(nullptr, u"refused"), nullptr);
    EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, nullptr, u"refused"), nullptr);
    createResult = 0;
    // The fixture does not reset this switch, so the test has to turn it off again itself.
    winapi::refuseWindowCreation(true);
    EXPECT_EQ(create(), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    winapi::refuseWindowCreation(false);
}

TEST_F(WindowMessages, SentNotificationsReachTheProcedureInsideTheOwnersPeekBeforePostedMessages) {
    const HWND window = create();
    ASSERT_NE(registerFor(window, GUID_DEVINTERFACE_HID), nullptr);
    seen.clear();
    const std::string path =
        "\\\\?\\hid#vid_3a7e&pid_0668&mi_07#7&1b2c3d4e&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    // Both messages come from a thread that does not own the window, and the join ensures they are
    // waiting before the first peek. The last error is kept per thread, so it is checked in here.
    std::thread([&] {
        EXPECT_TRUE(PostMessageW(window, WM_QUIT, 7, 0));
        host_->announceArrival({GUID_DEVINTERFACE_HID, path});
        EXPECT_FALSE(DestroyWindow(window));
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }).join();
    EXPECT_TRUE(seen.empty());

    MSG message{};
    // One call does two things: it delivers the notification to the procedure, then returns the
    // WM_QUIT that was posted earlier.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, WM_DEVICECHANGE);
    EXPECT_EQ(seen[0].wParam, DBT_DEVICEARRIVAL);
    EXPECT_EQ(seen[0].recordType, DBT_DEVTYP_DEVICEINTERFACE);
    EXPECT_EQ(seen[0].recordClass, GUID_DEVINTERFACE_HID);
    EXPECT_EQ(seen[0].recordName, std::u16string(path.begin(), path.end()));
    // 28 bytes precede the name, then come two bytes for each character and for the terminator:
    // "usb" would give 28 + 4 * 2 = 36.
    EXPECT_EQ(seen[0].recordSize, 28 + (path.size() + 1) * 2);
    EXPECT_EQ(message.hwnd, window);
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 7u);
    DispatchMessageW(&message);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].message, WM_QUIT);
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));

    // Left undelivered on purpose, so that the window is destroyed with a notification still
    // waiting.
    host_->announceRemoval({GUID_DEVINTERFACE_HID, path});
    EXPECT_TRUE(DestroyWindow(window));  // what was queued for it goes with it
    seen.clear();
    pump();
    EXPECT_TRUE(seen.empty());
}

TEST_F(WindowMessages, NotificationsGoToTheWindowsRegisteredForTheirClass) {
    const HWND hidWindow = create();
    const HWND allWindow = create();
    const HDEVNOTIFY hid = registerFor(hidWindow, GUID_DEVINTERFACE_HID);
    const HDEVNOTIFY all = registerFor(allWindow, GUID_NULL, DEVICE_NOTIFY_ALL_INTERFACE_CLASSES);
    ASSERT_NE(hid, nullptr);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(winapi::registeredInterfaceClasses(hidWindow), std::vector<GUID>{GUID_DEVINTERFACE_HID});
    seen.clear();

    // The USB arrival matches only the window registered for all classes; the HID removal matches
    // both. That makes one entry and then two.
    host_->announceArrival({GUID_DEVINTERFACE_USB_DEVICE, "usb"});
    host_->announceRemoval({GUID_DEVINTERFACE_HID, "hid"});
    pump();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].window, allWindow);
    EXPECT_EQ(seen[0].recordName, u"usb");
    EXPECT_EQ(seen[1].window, hidWindow);
    EXPECT_EQ(seen[1].wParam, DBT_DEVICEREMOVECOMPLETE);
    EXPECT_EQ(seen[2].window, allWindow);

    EXPECT_TRUE(UnregisterDeviceNotification(hid));
    EXPECT_FALSE(UnregisterDeviceNotification(hid));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(UnregisterDeviceNotification(all));
    seen.clear();
    host_->announceArrival({GUID_DEVINTERFACE_HID, "hid"});
    pump();
    EXPECT_TRUE(seen.empty());
}

TEST_F(WindowMessages, RegistrationsAreRefusedForAFaultedClassAFilterOfAnotherKindOrAMissingWindow) {
    const HWND window = create();
    // The refusal holds for one class only: the sensor camera class is still accepted, and a
    // second call with false lifts it.
    host_->refuseNotifications(KSCATEGORY_CAPTURE);
    EXPECT_EQ(registerFor(window, KSCATEGORY_CAPTURE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_NOT_ACTIVE);
    EXPECT_NE(registerFor(window, KSCATEGORY_SENSOR_CAMERA), nullptr);
    host_->refuseNotifications(KSCATEGORY_CAPTURE, false);
    EXPECT_NE(registerFor(window, KSCATEGORY_CAPTURE), nullptr);

    DEV_BROADCAST_HDR handleFilter{sizeof(DEV_BROADCAST_HDR), 6, 0};
    EXPECT_EQ(RegisterDeviceNotificationW(window, &handleFilter, DEVICE_NOTIFY_WINDOW_HANDLE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    // The type is right, but the size covers only the common header, which has no room for the
    // class GUID.
    DEV_BROADCAST_HDR shortFilter{sizeof(DEV_BROADCAST_HDR), DBT_DEVTYP_DEVICEINTERFACE, 0};
    EXPECT_EQ(RegisterDeviceNotificationW(window, &shortFilter, DEVICE_NOTIFY_WINDOW_HANDLE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    EXPECT_EQ(registerFor(nullptr, GUID_DEVINTERFACE_HID), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

}  // namespace
