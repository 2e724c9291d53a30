// The C++ side of the consumer, run over emulated cameras: each check uses the installed SDK as an application does and
// reports what did not behave on standard error; the exit status is 1 when any check failed.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <kavrix/XmlConfig.hpp>

#include "ClassChecks.hpp"
#include "Expect.hpp"
#include "FlatChecks.h"

namespace {

int failures = 0;

}  // namespace

void expect(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "consumer: %s\n", what);
        ++failures;
    }
}

namespace {

class WriteCounter : public libkxsensor::ICallback {
public:
    void notify(libkxsensor::EventType type, std::string) override {
        if (type == libkxsensor::XML_CONFIG_EVENT_WRITE) {
            ++writes;
        }
    }
    int writes = 0;
};

void checkConfigurationStore() {
    std::ofstream("consumer.xml") << "<Config><Log><LogLevel>2</LogLevel></Log></Config>\n";
    const std::shared_ptr<libkxsensor::XmlConfig> config = libkxsensor::XmlConfig::getInstance();
    expect(config->loadConfigFile(std::string("consumer.xml")), "the configuration file does not load");
    int level = 0;
    expect(config->getIntValue("Log.LogLevel", level) && level == 2, "Log.LogLevel does not read 2");
    const std::shared_ptr<WriteCounter> counter = std::make_shared<WriteCounter>();
    expect(config->registerCallBack(counter) > 0, "the callback is not registered");
    expect(config->setIntValue("Log.LogLevel", 3), "Log.LogLevel is not written");
    expect(counter->writes == 1, "the callback does not hear of the write");
    config->deRegisterCallBack(counter);
}

}  // namespace

int main() {
    failures += kxConsumerFlatChecks();
    kxConsumerClassChecks();
    checkConfigurationStore();
    return failures == 0 ? 0 : 1;
}
