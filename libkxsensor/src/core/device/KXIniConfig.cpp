#include "core/device/KXIniConfig.hpp"

namespace libkxsensor {

const KXIniConfig& KXIniConfig::getInstance() {
    static const KXIniConfig instance;
    return instance;
}

}  // namespace libkxsensor
