// Redirecting standard output into a private file and reading it back.
#include "kxtest/StdoutCapture.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include <unistd.h>

namespace kxtest {

StdoutCapture::StdoutCapture() {
    // Text still in either buffer was written before the capture and must go to the old output.
    std::cout.flush();
    std::fflush(stdout);
    char name[] = "/tmp/kxstdout-XXXXXX";
    captureFd_ = mkstemp(name);
    if (captureFd_ < 0) {
        throw std::runtime_error("cannot capture standard output");
    }
    // The file has no name from here on and disappears when its last descriptor is closed.
    unlink(name);
    savedFd_ = dup(STDOUT_FILENO);
    dup2(captureFd_, STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture() {
    std::cout.flush();
    std::fflush(stdout);
    dup2(savedFd_, STDOUT_FILENO);
    close(savedFd_);
    close(captureFd_);
}

std::string StdoutCapture::text() const {
    std::cout.flush();
    std::fflush(stdout);
    std::string content;
    char buffer[4096];
    for (off_t offset = 0;;) {
        // pread leaves the file offset alone. Standard output shares that offset through dup2, so
        // a plain read would move the place where the next output lands.
        const ssize_t n = pread(captureFd_, buffer, sizeof buffer, offset);
        if (n <= 0) {
            break;
        }
        content.append(buffer, static_cast<size_t>(n));
        offset += n;
    }
    return content;
}

}  // namespace kxtest
