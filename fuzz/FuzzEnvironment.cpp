// Linked into every fuzz target: device data that fails to parse is logged by the library, and
// a long run would otherwise write millions of lines; temporary files stay apart from other runs.
#include "FuzzEnvironment.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <glog/logging.h>

namespace {

std::filesystem::path makeFolder() {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "kxfuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("fuzz target: no private temporary folder");
        std::abort();
    }
    return pattern;
}

void removeFolder() {
    std::error_code error;
    std::filesystem::remove_all(fuzzTemporaryFolder(), error);
}

struct Environment {
    Environment() {
        FLAGS_minloglevel = google::GLOG_FATAL;
        FLAGS_log_dir = fuzzTemporaryFolder().string();
        setenv("TMPDIR", fuzzTemporaryFolder().c_str(), 1);
        std::atexit(removeFolder);
        // The library's diagnostics on standard output; the fuzzer reports on standard error.
        std::fflush(stdout);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            close(null);
        }
    }
} environment;

}  // namespace

const std::filesystem::path& fuzzTemporaryFolder() {
    static const std::filesystem::path folder = makeFolder();
    return folder;
}
