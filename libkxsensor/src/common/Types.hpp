#pragma once

// The library's exception classes and their type codes.

#include <cstdint>
#include <exception>
#include <string>

#include <kavrix/KXExport.h>
#include <kavrix/KXTypes.h>

namespace libkxsensor {

// Base of every error the library raises about its own work. Constructing one of the
// two branches below logs the message once; copies log nothing. The library exports the type
// information of these classes (and nothing else of them), so an application can catch them.
class KX_API libkxsensor_exception : public std::exception {
public:
    const char* what() const noexcept override { return message_.c_str(); }
    uint32_t get_exception_type() const noexcept { return type_; }

protected:
    libkxsensor_exception(const std::string& message, uint32_t type) noexcept;

private:
    std::string message_;
    uint32_t type_;
};

class KX_API recoverable_exception : public libkxsensor_exception {
protected:
    recoverable_exception(const std::string& message, uint32_t type) noexcept;
};

class KX_API unrecoverable_exception : public libkxsensor_exception {
protected:
    unrecoverable_exception(const std::string& message, uint32_t type) noexcept;
};

class KX_API invalid_value_exception : public recoverable_exception {
public:
    explicit invalid_value_exception(const std::string& message) noexcept
        : recoverable_exception(message, KX_EXCEPTION_TYPE_INVALID_VALUE) {}
};

class KX_API wrong_api_call_sequence_exception : public recoverable_exception {
public:
    explicit wrong_api_call_sequence_exception(const std::string& message) noexcept
        : recoverable_exception(message, KX_EXCEPTION_TYPE_WRONG_API_CALL_SEQUENCE) {}
};

class KX_API not_implemented_exception : public recoverable_exception {
public:
    explicit not_implemented_exception(const std::string& message) noexcept
        : recoverable_exception(message, KX_EXCEPTION_TYPE_NOT_IMPLEMENTED) {}
};

class KX_API unsupported_operation_exception : public recoverable_exception {
public:
    explicit unsupported_operation_exception(const std::string& message) noexcept
        : recoverable_exception(message, KX_EXCEPTION_TYPE_UNSUPPORTED_OPERATION) {}
};

class KX_API io_exception : public unrecoverable_exception {
public:
    explicit io_exception(const std::string& message) noexcept
        : unrecoverable_exception(message, KX_EXCEPTION_TYPE_IO) {}
};

class KX_API memory_exception : public unrecoverable_exception {
public:
    explicit memory_exception(const std::string& message) noexcept
        : unrecoverable_exception(message, KX_EXCEPTION_TYPE_MEMORY) {}
};

// Never raised by itself; the platform layer raises its leaf.
class KX_API pal_exception : public unrecoverable_exception {
protected:
    using unrecoverable_exception::unrecoverable_exception;
};

class KX_API windows_pal_exception : public pal_exception {
public:
    explicit windows_pal_exception(const std::string& message) noexcept
        : pal_exception(message, KX_EXCEPTION_TYPE_PLATFORM) {}
};

}  // namespace libkxsensor
