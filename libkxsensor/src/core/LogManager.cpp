#include "core/LogManager.hpp"

#include <algorithm>
#include <optional>

#include <sys/stat.h>

#include <glog/logging.h>
#include <kavrix/KXTypes.h>

namespace libkxsensor {

namespace {

// The logging library's console threshold for a kx_log_severity; 4 lets nothing through.
std::optional<int> consoleThreshold(int severity) {
    switch (severity) {
    case KX_LOG_SEVERITY_DEBUG:
    case KX_LOG_SEVERITY_INFO: return google::GLOG_INFO;
    case KX_LOG_SEVERITY_WARN: return google::GLOG_WARNING;
    case KX_LOG_SEVERITY_ERROR: return google::GLOG_ERROR;
    case KX_LOG_SEVERITY_FATAL: return google::GLOG_FATAL;
    case KX_LOG_SEVERITY_NONE: return google::NUM_SEVERITIES;
    default: return std::nullopt;
    }
}

void applyConsoleThreshold(int severity) {
    if (const std::optional<int> threshold = consoleThreshold(severity)) {
        FLAGS_stderrthreshold = *threshold;
    }
}

bool pathExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

bool makeDirectory(const std::string& path) { return mkdir(path.c_str(), 0777) == 0; }

// The log directory as the logging library must see it: both separators are '/' here.
std::string destinationOf(std::string directory) {
    std::replace(directory.begin(), directory.end(), '\\', '/');
    return directory;
}

}  // namespace

LogManager::LogManager() : logDir_("Log/"), startedLogging_(!google::IsGoogleLoggingInitialized()) {
    // An application that set the logging library up itself keeps its set-up: a second
    // initialisation would end the process.
    if (startedLogging_) {
        google::InitGoogleLogging("KXSensor");
    }
    FLAGS_stderrthreshold = google::GLOG_ERROR;
    FLAGS_colorlogtostderr = true;
    google::SetLogFilenameExtension("KX_LOG");
    FLAGS_logbufsecs = 0;
    FLAGS_max_log_size = 100;
    FLAGS_stop_logging_if_full_disk = true;
    google::InstallFailureSignalHandler();
}

LogManager::~LogManager() {
    if (startedLogging_) {
        google::ShutdownGoogleLogging();
    }
}

void LogManager::setLogSeverity(int severity) { applyConsoleThreshold(severity); }

void LogManager::setLogToConsole(int severity) {
    applyConsoleThreshold(severity);
    FLAGS_colorlogtostderr = true;
}

void LogManager::setLogToFile(int severity, std::string directory) {
    applyConsoleThreshold(severity);
    FLAGS_colorlogtostderr = false;
    logDir_ = std::move(directory);
    createLogDirectories();
    const std::string destination = destinationOf(logDir_);
    google::SetLogDestination(google::GLOG_INFO, destination.c_str());
    // Above FATAL no severity reaches the console and there is no destination to name.
    const int threshold = FLAGS_stderrthreshold;
    if (threshold >= google::GLOG_INFO && threshold < google::NUM_SEVERITIES) {
        google::SetLogDestination(threshold, destination.c_str());
    }
}

void LogManager::setLogDirectory() {
    createLogDirectories();
    google::SetLogDestination(google::GLOG_INFO, destinationOf(logDir_).c_str());
}

// Creates each level of logDir_ in turn ('/' and '\\' both end a level); the first level that
// cannot be made ends the walk. The empty level before a leading '/' is the root and exists.
void LogManager::createLogDirectories() const {
    std::string path = logDir_;
    bool failed = false;
    for (size_t i = 0; i < path.size() && !failed; ++i) {
        if (path[i] != '/' && path[i] != '\\') {
            continue;
        }
        const std::string level = path.substr(0, i);
        failed = !level.empty() && !pathExists(level) && !makeDirectory(level);
        path[i] = '/';
    }
    if (!failed && !path.empty() && !pathExists(path)) {
        failed = !makeDirectory(path);
    }
    if (failed) {
        google::LogMessage("libkxsensor/src/core/LogManager.cpp", 137, google::GLOG_WARNING).stream()
            << "Create log dirs failed !";
    }
}

}  // namespace libkxsensor
