#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include <kavrix/KXTypes.h>

namespace libkxsensor {

// Base of every error the library raises about its own work. Constructing one of the
// two branches below logs the message once; copies log nothing.
class libkxsensor_exception : public std::exception {
public:
    const char* what() const noexcept override { return message_.c_str(); }
    uint32_t get_exception_type() const noexcept { return type_; }

protected:
    libkxsensor_exception(const std::string& message, uint32_t type) noexcept;

private:
    std::string message_;
    uint32_t type_;
};

class recoverable_exception : public libkxsensor_exception {
protected:
    recoverable_exception(const std::string& message, uint32_t type) noexcept;
};

class unrecoverable_exception : public libkxsensor_exception {
protected:
    unrecoverable_exception(const std::string& message, uint32_t type) noexcept;
};

class invalid_value_exception : public recoverable_exception {
public:
    explicit invalid_value_exception(const std::string& message) noexcept
        : recoverable_exception(message, KX_EXCEPTION_TYPE_INVALID_VALUE) {}
};

class wrong_api_call_sequence_exception : public recoverable_exception {
public:
    explicit wrong_api_call_sequence_exception(const std::string& message) noexcept
        : recoverable_exception(message, KX_EXCEPTION_TYPE_WRONG_API_CALL_SEQUENCE) {}
};

class not_implemented_exception : public recoverable_exception {
public:
    explicit not_implemented_exception(const std::string& message) noexcept
        : recoverable_exception(message, KX_EXCEPTION_TYPE_NOT_IMPLEMENTED) {}
};

class unsupported_operation_exception : public recoverable_exception {
public:
    explicit unsupported_operation_exception(const std::string& message) noexcept
        : recoverable_exception(message, KX_EXCEPTION_TYPE_UNSUPPORTED_OPERATION) {}
};

class io_exception : public unrecoverable_exception {
public:
    explicit io_exception(const std::string& message) noexcept
        : unrecoverable_exception(message, KX_EXCEPTION_TYPE_IO) {}
};

class memory_exception : public unrecoverable_exception {
public:
    explicit memory_exception(const std::string& message) noexcept
        : unrecoverable_exception(message, KX_EXCEPTION_TYPE_MEMORY) {}
};

// Never raised by itself; the platform layer raises its leaf.
class pal_exception : public unrecoverable_exception {
protected:
    using unrecoverable_exception::unrecoverable_exception;
};

class windows_pal_exception : public pal_exception {
public:
    explicit windows_pal_exception(const std::string& message) noexcept
        : pal_exception(message, KX_EXCEPTION_TYPE_PLATFORM) {}
};

}  // namespace libkxsensor
