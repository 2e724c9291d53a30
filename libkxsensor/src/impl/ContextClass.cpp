// kx::Context: the process-wide context, its camera list, hot-plug callback, time
// synchronisation and log switches.
#include <kavrix/Context.hpp>

#include "core/LogManager.hpp"
#include "impl/ClassAdapters.hpp"
#include "impl/ClassCall.hpp"
#include "impl/ClassHolders.hpp"
#include "impl/RequiredText.hpp"

using libkxsensor::api::ClassCall;
using libkxsensor::api::requiredText;

namespace kx {

Context::Context(const char* configPath) : impl_(new ContextImpl) {
    impl_->context = libkxsensor::Context::getInstance(requiredText(configPath, "configPath"));
}

Context::~Context() {
    impl_->context.reset();
    libkxsensor::Context::releaseInstance();
}

std::shared_ptr<DeviceList> Context::queryDeviceList() {
    return ClassCall("kx::Context::queryDeviceList", "").run([&] {
        std::unique_ptr<DeviceListImpl> list(new DeviceListImpl);
        list->manager = impl_->context->getDeviceManager();
        list->infos = list->manager->getDeviceInfoList();
        return std::make_shared<DeviceList>(std::move(list));
    });
}

void Context::setDeviceChangedCallback(DeviceChangedCallback callback) {
    const std::shared_ptr<libkxsensor::DeviceManager> manager = impl_->context->getDeviceManager();
    manager->setDeviceChangedCallback(callback
                                          ? libkxsensor::api::classDeviceChangedAdapter(manager, std::move(callback))
                                          : libkxsensor::DeviceChangedCallback());
}

void Context::enableMultiDeviceSync(uint64_t repeatInterval) {
    ClassCall("kx::Context::enableMultiDeviceSync", "repeatInterval", repeatInterval).run([&] {
        impl_->context->getDeviceManager()->enableMultiDeviceSync(repeatInterval);
    });
}

void Context::setLoggerServerity(kx_log_severity severity) { impl_->context->getLogManager().setLogSeverity(severity); }

void Context::setLoggerToConsole(kx_log_severity severity) {
    impl_->context->getLogManager().setLogToConsole(severity);
}

void Context::setLoggerToFile(kx_log_severity severity, const char* directory) {
    impl_->context->getLogManager().setLogToFile(severity, requiredText(directory, "directory"));
}

}  // namespace kx
