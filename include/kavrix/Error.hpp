// The exception of the class interface: which member failed, with what arguments, and why.
#ifndef KAVRIX_ERROR_HPP
#define KAVRIX_ERROR_HPP

#include <cstdint>
#include <exception>
#include <string>

#include <kavrix/KXExport.h>

namespace kx {

// Thrown by value. what() is the standard one and does not give the message: read getMessage().
class KX_API Error : public std::exception {
public:
    // `function` is a static text such as "kx::Device::getIntProperty".
    Error(const char* function, const std::string& args, const std::string& message, uint32_t exceptionType);
    Error(const Error& other);
    virtual ~Error();

    const char* getFunction() const;
    // "name:value, name:value", or "nullptr" when the member records no argument.
    std::string getArgs() const;
    std::string getMessage() const;
    // The library's exception type code (kx_exception_type), or 0 for an unknown exception.
    uint32_t getExceptionType() const;

private:
    const char* function_;
    std::string args_;
    std::string message_;
    uint32_t exceptionType_;
};

}  // namespace kx

#endif
