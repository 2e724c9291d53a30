#pragma once

// Recording glog lines while a test runs.

#include <mutex>
#include <string>
#include <vector>

#include <glog/logging.h>

namespace kxtest {

struct LogLine {
    google::LogSeverity severity;
    std::string file;  // as handed to the logging library
    int line;
    std::string message;
};

// Records every line logged through glog while it lives.
class LogCapture : public google::LogSink {
public:
    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    // Lines whose message contains the text, optionally only of one severity.
    std::vector<LogLine> find(const std::string& text) const;
    std::vector<LogLine> find(const std::string& text, google::LogSeverity severity) const;
    bool contains(const std::string& text) const { return !find(text).empty(); }
    void clear();

    void send(google::LogSeverity severity, const char* full_filename, const char* base_filename, int line,
              const google::LogMessageTime& time, const char* message, size_t message_len) override;

private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

}  // namespace kxtest
