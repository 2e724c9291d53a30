// The application's way into the library: the process-wide context, the attached cameras,
// hot-plug notification, multi-device time synchronisation and the log switches.
#ifndef KAVRIX_CONTEXT_HPP
#define KAVRIX_CONTEXT_HPP

#include <cstdint>
#include <functional>
#include <memory>

#include <kavrix/KXExport.h>
#include <kavrix/KXTypes.h>
#include <kavrix/Device.hpp>

namespace kx {

struct ContextImpl;

// Every Context object shares the one context of the process, which goes with the last holder.
class KX_API Context {
public:
    // Called with the cameras that left, then the cameras that arrived, on a thread of the library.
    typedef std::function<void(std::shared_ptr<DeviceList> removed, std::shared_ptr<DeviceList> added)>
        DeviceChangedCallback;

    // The configuration file is loaded only when this object creates the process's context; an
    // empty text names none, NULL is refused.
    explicit Context(const char* configPath = "");
    virtual ~Context();

    // A snapshot of the attached cameras.
    std::shared_ptr<DeviceList> queryDeviceList();
    // Replaces the earlier callback; an empty function removes it.
    void setDeviceChangedCallback(DeviceChangedCallback callback);
    // Synchronises the open cameras' clocks now and, for an interval other than 0 (milliseconds),
    // every interval; 0 stops the repetition.
    void enableMultiDeviceSync(uint64_t repeatInterval);

    // Process-wide log switches.
    void setLoggerServerity(kx_log_severity severity);
    void setLoggerToConsole(kx_log_severity severity);
    void setLoggerToFile(kx_log_severity severity, const char* directory);

private:
    Context(const Context&);
    Context& operator=(const Context&);

    std::unique_ptr<ContextImpl> impl_;
};

}  // namespace kx

#endif
