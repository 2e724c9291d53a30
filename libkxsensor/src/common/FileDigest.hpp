#pragma once

#include <cstdint>

namespace libkxsensor {

// MD5 of a whole file into digest (written only on success). Prints the digest bytes ("%2x"
// each) and the file's last byte to standard output. 0 on success; -1 when the file cannot be
// opened or is a directory (nothing printed) or cannot be read whole ("fread error !" printed).
int32_t md5File(const char* path, uint8_t digest[16]);

}  // namespace libkxsensor
