// kx::Error, the exception of the class interface.
#include <kavrix/Error.hpp>

namespace kx {

Error::Error(const char* function, const std::string& args, const std::string& message, uint32_t exceptionType)
    : function_(function), args_(args), message_(message), exceptionType_(exceptionType) {}

Error::Error(const Error& other) = default;

Error::~Error() = default;

const char* Error::getFunction() const { return function_; }

std::string Error::getArgs() const { return args_; }

std::string Error::getMessage() const { return message_; }

uint32_t Error::getExceptionType() const { return exceptionType_; }

}  // namespace kx
