// The library's version as the class interface reports it.
#ifndef KAVRIX_VERSION_HPP
#define KAVRIX_VERSION_HPP

#include <kavrix/KXExport.h>

namespace kx {

class KX_API Version {
public:
    static int major();
    static int minor();
    static int patch();
    // major * 10000 + minor * 100 + patch
    static int version();
};

}  // namespace kx

#endif
