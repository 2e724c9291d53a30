// The refusal of a typed view of the wrong class.
#include "core/stream/DowncastError.hpp"

#include "common/Types.hpp"

namespace libkxsensor {

void refuseDowncast() {
    throw unsupported_operation_exception("unsupported operation, object's type is not require type");
}

}  // namespace libkxsensor
