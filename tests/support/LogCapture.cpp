// The log sink that records glog lines for assertions.
#include "kxtest/LogCapture.hpp"

namespace kxtest {

// From here until the destructor runs, glog passes every logged line to send(), from whichever
// thread logs it. Earlier lines are not recorded.
LogCapture::LogCapture() { google::AddLogSink(this); }

LogCapture::~LogCapture() { google::RemoveLogSink(this); }

// Returns a copy, so the caller can walk through it while other threads go on logging.
std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

std::vector<LogLine> LogCapture::find(const std::string& text) const {
    std::vector<LogLine> found;
    for (const LogLine& line : lines()) {
        if (line.message.find(text) != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

std::vector<LogLine> LogCapture::find(const std::string& text, google::LogSeverity severity) const {
    std::vector<LogLine> found = find(text);
    // Keeps lines of exactly this severity; higher ones are dropped as well.
    std::erase_if(found, [severity](const LogLine& line) { return line.severity != severity; });
    return found;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

void LogCapture::send(google::LogSeverity severity, const char* full_filename, const char* /*base_filename*/, int line,
                      const google::LogMessageTime& /*time*/, const char* message, size_t message_len) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Built from pointer and length, because glog does not end the message with a zero at
    // message_len.
    lines_.push_back({severity, full_filename, line, std::string(message, message_len)});
}

}  // namespace kxtest
