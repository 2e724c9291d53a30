// The argument text of a failed public call: "name:value, name:value", from a name text and the
// values in order. Shared by the flat functions and the class interface.
#pragma once

#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace libkxsensor::api {

// Walks a name text such as "device, property_id": the text up to each ',' is a name, and the
// blanks after a ',' are skipped.
class ArgumentNames {
public:
    explicit ArgumentNames(const char* names) : rest_(names == nullptr ? "" : names) {}
    // The next name; empty once the text is used up.
    std::string_view next();

private:
    std::string_view rest_;
};

// NULL gives "nullptr"; a pointer to a character gives that character (nothing for the end of a
// text), a pointer to another number gives the number; other pointers give their address; values
// are written as the stream writes them (a bool as 0 or 1).
template <typename T>
void writeArgumentValue(std::ostream& out, const T& value) {
    if constexpr (std::is_null_pointer_v<T>) {
        out << "nullptr";
    } else if constexpr (std::is_pointer_v<T>) {
        using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
        if (value == nullptr) {
            out << "nullptr";
        } else if constexpr (std::is_same_v<Pointee, char> || std::is_same_v<Pointee, signed char> ||
                             std::is_same_v<Pointee, unsigned char>) {
            if (*value != 0) {
                out << *value;
            }
        } else if constexpr (std::is_arithmetic_v<Pointee>) {
            out << *value;
        } else if constexpr (std::is_function_v<Pointee>) {
            out << reinterpret_cast<const void*>(value);
        } else {
            out << static_cast<const void*>(value);
        }
    } else if constexpr (std::is_enum_v<T>) {
        out << static_cast<std::underlying_type_t<T>>(value);
    } else {
        out << value;
    }
}

template <typename... Values>
void streamArgs(std::ostream& out, const char* names, const Values&... values) {
    ArgumentNames cursor(names);
    [[maybe_unused]] const char* separator = "";
    ((out << separator << cursor.next() << ':', writeArgumentValue(out, values), separator = ", "), ...);
}

template <typename... Values>
std::string argumentText(const char* names, const Values&... values) {
    std::ostringstream out;
    streamArgs(out, names, values...);
    return out.str();
}

}  // namespace libkxsensor::api
