/*
 * Reads a whole firmware file into memory in two steps, first its length and then its bytes, and
 * judges the image by length alone.
 */
#include "core/device/firmware/QuiloFirmware.hpp"

#include <fstream>
#include <limits>
#include <string>

#include <glog/logging.h>

#include "common/Types.hpp"

namespace libkxsensor {

namespace {

// 0 for a file that cannot be opened, or that is too large for the 32-bit size of an image.
uint32_t fileSize(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        return 0;
    }
    // The file was opened at its end, so the position is its length; a failed tellg gives -1 and
    // is treated like an empty file.
    const std::streamoff end = file.tellg();
    if (end <= 0 || static_cast<uint64_t>(end) > std::numeric_limits<uint32_t>::max()) {
        return 0;
    }
    return static_cast<uint32_t>(end);
}

}  // namespace

void QuiloFirmware::load(const char* path) {
    const std::string name = path != nullptr ? path : "";
    const uint32_t size = fileSize(name);
    if (size == 0) {
        const std::string message = "getBinSize from (" + name + ") failed!";
        LOG(ERROR) << message;
        throw invalid_value_exception(message);
    }
    // The old image is dropped before the read, and the new one is moved in only once complete, so
    // a short read leaves the object empty.
    data_.clear();
    size_ = 0;
    std::vector<uint8_t> bytes(size);
    std::ifstream file(name, std::ios::binary);
    file.read(reinterpret_cast<char*>(bytes.data()), size);
    if (!file || file.gcount() != static_cast<std::streamsize>(size)) {
        throw invalid_value_exception("read firmware from (" + name + ") failed!");
    }
    data_ = std::move(bytes);
    size_ = size;
}

void QuiloFirmware::saveToFile() {
    LOG(ERROR) << "saveToFile  is not support ";
    throw unsupported_operation_exception("saveToFile");
}

// That is 131072 or 196608 bytes; the content is not looked at.
bool QuiloFirmware::isValid() { return size_ == 0x20000 || size_ == 0x30000; }

}  // namespace libkxsensor
