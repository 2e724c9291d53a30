// The one process-wide object behind every use of the library: logging, the device manager and
// the configuration store come up with the first context and go with the last.
#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace libkxsensor {

class DeviceManager;
class LogManager;
class XmlConfig;

// Handles and public objects hold it by shared reference; the process-wide pointer holds one more.
// getInstance and releaseInstance may be called from any thread.
class Context {
public:
    // The process's context, made on the first call (with `configPath`, empty for none); later
    // calls share it and ignore the path. Handed out by value, copied under the process-wide lock.
    static std::shared_ptr<Context> getInstance(const std::string& configPath);
    // Lets the process's context go when nothing but the process-wide pointer holds it.
    static void releaseInstance();

    // Only for getInstance (the shared-pointer factory needs it public).
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    std::shared_ptr<DeviceManager> getDeviceManager() const { return deviceManager_; }
    // The process's log manager: its switches act on the whole process.
    LogManager& getLogManager() const { return *logManager_; }

private:
    void applyLogConfig();

    // Destroyed in reverse: the path, the store, then the manager reference.
    LogManager* logManager_;  // not owned: lives until the library is unloaded
    std::shared_ptr<DeviceManager> deviceManager_;
    std::shared_ptr<XmlConfig> xmlConfig_;
    std::string configPath_;

    static std::mutex instanceMutex_;
    static std::shared_ptr<Context> instance_;
};

}  // namespace libkxsensor
