// A firmware image as the upgrade paths use it.
#pragma once

#include <cstdint>

namespace libkxsensor {

class IFirmware {
public:
    virtual void load(const char* path) = 0;
    virtual void saveToFile() = 0;
    virtual uint64_t getSize() = 0;
    // Null before a load.
    virtual const uint8_t* getData() = 0;
    virtual bool isValid() = 0;
    virtual ~IFirmware() = default;
};

}  // namespace libkxsensor
