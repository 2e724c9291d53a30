#pragma once

// Capturing what the process writes to standard output.

#include <string>

namespace kxtest {

// Redirects the process's standard output into a private file while it lives; text()
// returns what was written so far (C stdio and C++ streams alike).
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    std::string text() const;

private:
    int savedFd_;
    int captureFd_;
};

}  // namespace kxtest
