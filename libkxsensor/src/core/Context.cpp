#include "core/Context.hpp"

#include <cstdint>

#include <glog/logging.h>
#include <kavrix/XmlConfig.hpp>

#include "core/DeviceManager.hpp"
#include "core/LogManager.hpp"

namespace libkxsensor {

namespace {

// Made by the first context of the process, destroyed when the library is unloaded.
LogManager& processLogManager() {
    static LogManager manager;
    return manager;
}

constexpr uint32_t kHighestLogLevel = 6;

}  // namespace

std::mutex Context::instanceMutex_;
std::shared_ptr<Context> Context::instance_;

Context::Context() : logManager_(&processLogManager()) {
    logManager_->setLogSeverity(0);
    deviceManager_ = std::make_shared<DeviceManager>();
    LOG(INFO) << "Context Created";
}

Context::~Context() = default;

std::shared_ptr<Context> Context::getInstance(const std::string& configPath) {
    // A context that fails before it is published goes after the lock: its manager joins threads.
    std::shared_ptr<Context> created;
    std::lock_guard lock(instanceMutex_);
    if (instance_) {
        return instance_;
    }
    created = std::make_shared<Context>();
    created->configPath_ = configPath;
    created->xmlConfig_ = XmlConfig::getInstance();
    instance_ = created;
    XmlConfig& config = *created->xmlConfig_;
    if (!configPath.empty()) {
        config.loadConfigFile(configPath);
    }
    if (config.isLoadDefaultConfigFileSuccessful()) {
        created->applyLogConfig();
    } else {
        created->logManager_->setLogDirectory();
        LOG(WARNING) << "Default config file is not loaded !";
    }
    return instance_;
}

void Context::releaseInstance() {
    std::shared_ptr<Context> last;
    {
        std::lock_guard lock(instanceMutex_);
        if (!instance_) {
            LOG(ERROR) << "Context hasn't been created!";
            return;
        }
        if (instance_.use_count() != 1) {
            LOG(INFO) << "Context is still in use at other place!";
            return;
        }
        last = std::move(instance_);
    }
    // Destroying the manager joins its threads, on which application callbacks may call in here.
    last.reset();
    LOG(INFO) << "Context Destroyed";
}

void Context::applyLogConfig() {
    int level = -1;
    xmlConfig_->getIntValue("Log.LogLevel", level);
    if (static_cast<uint32_t>(level) > kHighestLogLevel) {
        return;
    }
    std::string directory;
    xmlConfig_->getStringValue("Log.OutPutDir", directory);
    if (directory.empty()) {
        logManager_->setLogDirectory();
    } else {
        logManager_->setLogToFile(level, directory);
    }
}

}  // namespace libkxsensor
