// The process's one holder of the device layer's compiled-in defaults.
#include "core/device/KXIniConfig.hpp"

namespace libkxsensor {

const KXIniConfig& KXIniConfig::getInstance() {
    static const KXIniConfig instance;
    return instance;
}

}  // namespace libkxsensor
