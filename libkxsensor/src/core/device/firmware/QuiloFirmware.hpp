// A firmware image of the Quilo families, read whole from its file.
#pragma once

#include <cstdint>
#include <vector>

#include "core/device/firmware/IFirmware.hpp"

namespace libkxsensor {

class QuiloFirmware : public IFirmware {
public:
    // Raises invalid_value_exception for a file that is missing, empty or cannot be read
    // whole; a failed load keeps no image.
    void load(const char* path) override;
    // Images are never written back: raises unsupported_operation_exception.
    void saveToFile() override;
    uint64_t getSize() override { return size_; }
    const uint8_t* getData() override { return data_.empty() ? nullptr : data_.data(); }
    // The two sizes the first-generation chip takes: 0x20000 and 0x30000 bytes.
    bool isValid() override;

private:
    std::vector<uint8_t> data_;
    uint64_t size_ = 0;
};

}  // namespace libkxsensor
