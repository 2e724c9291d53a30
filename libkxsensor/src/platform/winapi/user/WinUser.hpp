#pragma once

// Window classes, message-only windows and each thread's message queue.
//
// Only message-only windows (parent HWND_MESSAGE) exist here. A window belongs to the thread
// that created it: messages sent to it from elsewhere (device notifications) wait in that
// thread's queue and reach the window procedure inside the thread's next PeekMessageW, before
// any posted message is looked at, as the system delivers sent messages.

#include <cstdint>

#include "platform/winapi/base/WinTypes.hpp"

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using LONG_PTR = intptr_t;
using ATOM = WORD;
using HINSTANCE = void*;
using HMENU = void*;
using HICON = void*;
using HCURSOR = void*;
using HBRUSH = void*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};

// What WM_CREATE carries in its LPARAM.
struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};

struct POINT {
    LONG x;
    LONG y;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_DEVICECHANGE = 0x0219;

inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;

inline constexpr int GWLP_USERDATA = -21;

inline const HWND HWND_MESSAGE = reinterpret_cast<HWND>(static_cast<intptr_t>(-3));

// Class names compare without regard to case. Registering a name that exists fails with
// ERROR_CLASS_ALREADY_EXISTS; unregistering one that still has windows with
// ERROR_CLASS_HAS_WINDOWS.
ATOM RegisterClassW(const WNDCLASSW* windowClass);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);

// The window procedure receives WM_CREATE (with a CREATESTRUCTW whose lpCreateParams is `param`)
// before the call returns; a result of -1 destroys the window and the call returns null. Any
// parent but HWND_MESSAGE fails with ERROR_NOT_SUPPORTED.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Only the owning thread may destroy a window (else ERROR_ACCESS_DENIED). The procedure gets
// WM_DESTROY and WM_NCDESTROY; messages still queued for the window are dropped.
BOOL DestroyWindow(HWND window);
// The message-only windows (parent HWND_MESSAGE) in creation order after `childAfter`; a null
// class or name matches any.
HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName);

// Only GWLP_USERDATA is kept; other indexes fail with ERROR_INVALID_INDEX.
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrW(HWND window, int index);

// Delivers the thread's sent messages, then looks for a posted one: for any window of the
// thread when `window` is null, in the range [first, last] unless both are 0.
BOOL PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT removeFlags);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageW(const MSG* message);
// Queues the message for the window's thread.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace winapi {

// A fault to script: while set, CreateWindowExW fails with ERROR_NOT_ENOUGH_MEMORY.
void refuseWindowCreation(bool refuse);

}  // namespace winapi
