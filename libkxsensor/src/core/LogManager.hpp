#pragma once

#include <string>

namespace libkxsensor {

// Sets up the library's logging once per process and offers the switches the public interfaces
// expose. Every switch acts on the logging library's process-wide settings. Severities are
// kx_log_severity values; any other value leaves the console threshold as it is. When the
// application initialised the logging library itself, it is neither initialised again nor
// shut down here.
class LogManager {
public:
    LogManager();
    ~LogManager();
    LogManager(const LogManager&) = delete;
    LogManager& operator=(const LogManager&) = delete;

    void setLogSeverity(int severity);
    // Also turns coloured console output on, whatever the severity.
    void setLogToConsole(int severity);
    // Console colour off; log files go into directory, which is created level by level.
    void setLogToFile(int severity, std::string directory);
    // Creates the current log directory and sends log files there.
    void setLogDirectory();

private:
    void createLogDirectories() const;

    std::string logDir_;
    const bool startedLogging_;  // the logging library was initialised here
};

}  // namespace libkxsensor
