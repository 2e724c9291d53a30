#include "common/FileDigest.hpp"

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include <sys/stat.h>

#include "common/Md5.hpp"

namespace libkxsensor {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The whole file, or nothing when its size is unknown, does not fit a 32-bit signed count,
// cannot be allocated or is not delivered in full.
std::unique_ptr<uint8_t[]> readWhole(std::FILE* file, long& size) {
    if (std::fseek(file, 0, SEEK_END) != 0) {
        return nullptr;
    }
    size = std::ftell(file);
    if (size <= 0 || size > std::numeric_limits<int32_t>::max() || std::fseek(file, 0, SEEK_SET) != 0) {
        return nullptr;
    }
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
    if (!bytes || std::fread(bytes.get(), 1, static_cast<size_t>(size), file) != static_cast<size_t>(size)) {
        return nullptr;
    }
    return bytes;
}

}  // namespace

int32_t md5File(const char* path, uint8_t digest[16]) {
    if (path == nullptr) {
        return -1;
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    // A directory opens here but is no file, as where opening it fails.
    struct stat info {};
    if (!file || fstat(fileno(file.get()), &info) != 0 || S_ISDIR(info.st_mode)) {
        return -1;
    }
    long size = 0;
    const std::unique_ptr<uint8_t[]> bytes = readWhole(file.get(), size);
    file.reset();
    if (!bytes) {
        std::printf("fread error !\n");
        return -1;
    }
    Md5 md5;
    md5.update(bytes.get(), static_cast<size_t>(size));
    const Md5::Digest result = md5.finish();
    std::memcpy(digest, result.data(), result.size());
    for (const uint8_t byte : result) {
        std::printf("%2x", byte);
    }
    std::printf("\n");
    std::printf("last: %2x\n", bytes[static_cast<size_t>(size) - 1]);
    return 0;
}

}  // namespace libkxsensor
