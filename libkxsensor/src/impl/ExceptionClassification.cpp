#include "impl/ExceptionClassification.hpp"

#include <exception>

#include "common/Types.hpp"

namespace libkxsensor::api {

ClassifiedException classifyCurrentException() {
    try {
        throw;
    } catch (const libkxsensor_exception& e) {
        return {ExceptionKind::Library, e.what(), e.get_exception_type()};
    } catch (const std::exception& e) {
        return {ExceptionKind::Standard, e.what(), KX_EXCEPTION_TYPE_STD_EXCEPTION};
    } catch (...) {
        return {ExceptionKind::Other, {}, KX_EXCEPTION_TYPE_STD_EXCEPTION};
    }
}

}  // namespace libkxsensor::api
