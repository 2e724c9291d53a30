// The private parent and working directory of a test process, and files written below it.
#include "kxtest/TestDirectory.hpp"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include <unistd.h>

namespace kxtest {

namespace {

struct Directories {
    std::filesystem::path parent;
    std::filesystem::path work;

    Directories() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kxtest-XXXXXX").string();
        // mkdtemp replaces the six X in place, so afterwards the string is the real path.
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a private test directory");
        }
        parent = pattern;
        work = parent / "work";
        std::filesystem::create_directory(work);
        std::filesystem::current_path(work);
    }

    ~Directories() {
        std::error_code ignored;
        // Setting the variable to any value, even an empty one, keeps the directory. The removal
        // reports into an error code because a destructor must not throw.
        if (std::getenv("KX_KEEP_TEST_DIRS") == nullptr) {
            std::filesystem::remove_all(parent, ignored);
        }
    }
};

Directories& directories() {
    // Created by the first call, which also changes the working directory, and removed when the
    // process exits normally.
    static Directories instance;
    return instance;
}

}  // namespace

const std::filesystem::path& privateParentDirectory() { return directories().parent; }

const std::filesystem::path& workingDirectory() { return directories().work; }

// The path must be relative, since joining an absolute one would discard the working directory. An
// existing file is replaced, and the temporary stream is closed before the path is returned.
std::filesystem::path writeFile(const std::filesystem::path& relative, const std::string& content) {
    const std::filesystem::path path = workingDirectory() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

}  // namespace kxtest
