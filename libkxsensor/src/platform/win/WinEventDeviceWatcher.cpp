// The hot-plug watcher's thread: its window, notifications, and the lists it queries on change.
#include "platform/win/WinEventDeviceWatcher.hpp"

#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <string>

#include <glog/logging.h>

#include "common/Types.hpp"
#include "platform/win/WinapiError.hpp"
#include "platform/winapi/devices/DeviceClasses.hpp"
#include "platform/winapi/user/Dbt.hpp"
#include "platform/winapi/user/WinUser.hpp"

namespace libkxsensor::pal {

struct win_event_device_watcher::Data {
    KxPal* platform = nullptr;
    KxPalDeviceInfoGroup lastGroup;  // replaced after every callback
    PalDeviceChangedCallback callback;
    std::atomic<bool> stopped{true};
    std::array<HDEVNOTIFY, 5> notifications{};
};

namespace {

using Data = win_event_device_watcher::Data;

constexpr WCHAR kClassName[] = u"MINWINAPP";
constexpr auto kIdleSleep = std::chrono::milliseconds(50);
constexpr size_t kNameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);

constexpr GUID kHardwareInterfaceClass = winapi::guid("175695cd-30d9-4f87-8be3-5a8270f49a31");

struct Registration {
    GUID interfaceClass;
    const char* failure;
};

// In the order they are made.
constexpr std::array<Registration, 5> kRegistrations{{
    {kHardwareInterfaceClass, "Register HW events Failed!\n"},
    {KSCATEGORY_CAPTURE, "Register UVC events Failed!\n"},
    {KSCATEGORY_SENSOR_CAMERA, "Register UVC events Failed!\n"},
    {GUID_DEVINTERFACE_HID, "Register UVC events Failed!\n"},
    {GUID_DEVINTERFACE_USB_DEVICE, "Register HW events Failed!\n"},
}};

void releaseNotifications(Data& data) {
    for (HDEVNOTIFY& notification : data.notifications) {
        if (notification != nullptr) {
            UnregisterDeviceNotification(notification);
            notification = nullptr;
        }
    }
}

// At the first failure the registrations made before it are released.
bool registerNotifications(HWND window, Data& data) {
    for (size_t i = 0; i < kRegistrations.size(); ++i) {
        DEV_BROADCAST_DEVICEINTERFACE_W filter{};
        filter.dbcc_size = sizeof filter;
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        filter.dbcc_classguid = kRegistrations[i].interfaceClass;
        data.notifications[i] = RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
        if (data.notifications[i] == nullptr) {
            releaseNotifications(data);
            LOG(WARNING) << kRegistrations[i].failure;
            return false;
        }
    }
    return true;
}

// The callback gets copies of both groups; a copy of the callback is called, so that the
// callback may start the watcher again with another one.
void notify(Data& data, KxPalDeviceInfoGroup next) {
    const PalDeviceChangedCallback callback = data.callback;
    KxPalDeviceInfoGroup old = data.lastGroup;
    data.lastGroup = next;
    callback(std::move(old), std::move(next));
}

KxPalDeviceInfoGroup queryAll(KxPal& platform) {
    KxPalDeviceInfoGroup group;
    group.hidInfos = platform.queryHidDeviceInfo();
    group.usbInfos = platform.queryUsbDeviceInfo();
    group.uvcInfos = platform.queryUvcDeviceInfo();
    return group;
}

void onDeviceArrival(Data& data) { notify(data, queryAll(*data.platform)); }

std::string beforeBrace(const std::string& path) { return path.substr(0, path.find('{')); }

// The lower-cased name of the removed interface up to its first '{', one character from the
// low byte of each unit; read within the record's own size.
std::string removalKey(LPARAM record) {
    std::string key;
    const auto* bytes = reinterpret_cast<const uint8_t*>(record);
    if (bytes == nullptr) {
        return key;
    }
    DEV_BROADCAST_HDR header{};
    std::memcpy(&header, bytes, sizeof header);
    if (header.dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) {
        return key;
    }
    for (size_t at = kNameOffset; at + sizeof(WCHAR) <= header.dbch_size; at += sizeof(WCHAR)) {
        WCHAR unit = 0;
        std::memcpy(&unit, bytes + at, sizeof unit);
        if (unit == 0 || unit == u'{') {
            break;
        }
        key += static_cast<char>(std::tolower(static_cast<unsigned char>(unit & 0xFF)));
    }
    return key;
}

// The UVC list is not queried again: a removal never adds a UVC entry.
void onDeviceRemoval(Data& data, LPARAM record) {
    KxPalDeviceInfoGroup next = data.lastGroup;
    const std::string key = removalKey(record);
    std::erase_if(next.uvcInfos, [&](const UvcDeviceInfo& info) { return beforeBrace(info.path) == key; });
    next.usbInfos = data.platform->queryUsbDeviceInfo();
    next.hidInfos = data.platform->queryHidDeviceInfo();
    notify(data, std::move(next));
}

void onDeviceChange(Data& data, WPARAM event, LPARAM record) {
    try {
        if (event == DBT_DEVICEARRIVAL) {
            onDeviceArrival(data);
        } else if (event == DBT_DEVICEREMOVECOMPLETE) {
            onDeviceRemoval(data, record);
        }
    } catch (const std::exception& e) {
        LOG(ERROR) << "Device change not handled: " << e.what();
    } catch (...) {
        LOG(ERROR) << "Device change not handled: unknown exception";
    }
}

LRESULT windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto* data = static_cast<Data*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
        if (!registerNotifications(window, *data)) {
            data->stopped = true;
        }
        return 1;
    }
    auto* data = reinterpret_cast<Data*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (data == nullptr || (message != WM_QUIT && message != WM_DEVICECHANGE)) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_QUIT) {
        data->stopped = true;
    } else if (!data->stopped) {  // several notifications may wait; none is handled after a stop
        onDeviceChange(*data, wParam, lParam);
    }
    return 1;
}

void runWatcher(const std::shared_ptr<Data>& data) {
    UnregisterClassW(kClassName, nullptr);  // an earlier run may have left it registered
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.lpszClassName = kClassName;
    if (RegisterClassW(&windowClass) == 0) {
        LOG(WARNING) << "RegisterClass failed.";
    }
    const HWND window =
        CreateWindowExW(0, kClassName, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, data.get());
    if (window == nullptr) {
        // The watcher stays running but delivers nothing; stop joins the ended thread.
        LOG(ERROR) << winapi_error("CreateWindow failed").what();
        return;
    }
    MSG message{};
    while (!data->stopped) {
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        } else {
            std::this_thread::sleep_for(kIdleSleep);
        }
    }
    releaseNotifications(*data);
    DestroyWindow(window);
}

}  // namespace

win_event_device_watcher::win_event_device_watcher(KxPal* platform) : data_(std::make_shared<Data>()) {
    data_->platform = platform;
    data_->lastGroup = queryAll(*platform);
}

win_event_device_watcher::~win_event_device_watcher() {
    std::lock_guard lock(mutex_);
    data_->stopped = true;
    if (thread_.joinable()) {
        if (onWatcherThread()) {
            thread_.detach();  // released inside its callback: the thread ends on its own
        } else {
            thread_.join();
        }
    }
}

void win_event_device_watcher::start(PalDeviceChangedCallback callback) {
    std::lock_guard lock(mutex_);
    if (!data_->stopped) {
        throw wrong_api_call_sequence_exception("Cannot start a running device_watcher");
    }
    if (onWatcherThread()) {
        // Stopped from inside the callback: the run has not ended yet and simply goes on.
        data_->callback = std::move(callback);
        data_->stopped = false;
        return;
    }
    if (thread_.joinable()) {
        thread_.join();  // a run that ended on its own or was stopped from its callback
    }
    data_->callback = std::move(callback);
    data_->stopped = false;
    thread_ = std::thread(runWatcher, data_);
}

void win_event_device_watcher::stop() {
    std::lock_guard lock(mutex_);
    data_->stopped = true;
    if (thread_.joinable() && !onWatcherThread()) {
        thread_.join();
    }
}

bool win_event_device_watcher::onWatcherThread() const { return thread_.get_id() == std::this_thread::get_id(); }

}  // namespace libkxsensor::pal
