/*
 * Drives LogManager and observes it through glog's global state: a test presets flags such as
 * FLAGS_stderrthreshold, makes a call and reads them back, or logs a line and looks for it in the
 * files on disk. Nearly all tests share the one manager that logManager() builds on first use.
 * Flags, file destinations and the manager's remembered directory last as long as the process.
 * Tests that depend on a first construction, or that initialise glog themselves, therefore need a
 * process in which logManager() has not run yet.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kavrix/KXTypes.h>

#include "core/LogManager.hpp"
#include "kxtest/LogCapture.hpp"
#include "kxtest/TestDirectory.hpp"

namespace libkxsensor {
namespace {

namespace fs = std::filesystem;

// The logging library takes one set-up per process; files of severities without a destination
// of their own go to the private test directory instead of the system's temporary folder.
struct PrivateDefaultLogDirectory {
    PrivateDefaultLogDirectory() { FLAGS_log_dir = kxtest::workingDirectory().string(); }
};

// Function-local statics are built in the order they are declared, so FLAGS_log_dir is set before
// the manager initialises glog. Swapping the two lines would let glog start with the old
// directory.
LogManager& logManager() {
    static PrivateDefaultLogDirectory directory;
    static LogManager manager;
    return manager;
}

// Directory iteration has no defined order, so the entries are sorted to let two listings be
// compared with ==. Subdirectories are listed but not entered.
std::vector<fs::path> entriesOf(const fs::path& directory) {
    std::vector<fs::path> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        entries.push_back(entry.path());
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// A file that cannot be opened yields an empty string, so a search in the result simply finds
// nothing.
std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

struct LogFiles {
    std::vector<fs::path> files;  // regular files the logging library wrote
    std::vector<fs::path> links;  // its symbolic links to the newest file
};

LogFiles logFilesIn(const fs::path& directory) {
    LogFiles found;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        // Links are tested first because is_regular_file() follows them: a link to a log file
        // would otherwise be counted as a second file.
        if (entry.is_symlink()) {
            found.links.push_back(entry.path());
        } else if (entry.is_regular_file()) {
            found.files.push_back(entry.path());
        }
    }
    return found;
}

// Each flag first gets a value different from the expected one, so a setting the constructor left
// alone would show. This works only if the call to logManager() below is the first in the process;
// a later call returns the existing object and changes no flag.
TEST(LogManager, ConstructionReplacesTheSettingsTheEnvironmentMayHaveGiven) {
    FLAGS_stderrthreshold = 0;
    FLAGS_colorlogtostderr = false;
    FLAGS_logbufsecs = 30;
    FLAGS_max_log_size = 1;
    FLAGS_stop_logging_if_full_disk = false;
    logManager();
    EXPECT_TRUE(google::IsGoogleLoggingInitialized());
    EXPECT_EQ(FLAGS_stderrthreshold, google::GLOG_ERROR);
    EXPECT_TRUE(FLAGS_colorlogtostderr);
    EXPECT_EQ(FLAGS_logbufsecs, 0);
    EXPECT_EQ(FLAGS_max_log_size, 100);
    EXPECT_TRUE(FLAGS_stop_logging_if_full_disk);
}

// The application set the logging library up before the library's first context: no second
// initialisation (which ends the process), and letting the log manager go does not shut the
// library down under the application.
TEST(LogManager, LeavesTheApplicationsOwnLoggingSetUpAlone) {
    FLAGS_log_dir = kxtest::workingDirectory().string();
    google::InitGoogleLogging("application");
    {
        // The inner scope destroys the manager before the checks that follow it, which need glog
        // to be still initialised.
        LogManager manager;
        EXPECT_EQ(FLAGS_stderrthreshold, google::GLOG_ERROR);  // the library's settings still apply
        manager.setLogSeverity(KX_LOG_SEVERITY_WARN);
        EXPECT_EQ(FLAGS_stderrthreshold, google::GLOG_WARNING);
    }
    EXPECT_TRUE(google::IsGoogleLoggingInitialized());
    kxtest::LogCapture log;
    // The initialised state alone would not show that messages still get through, so one is logged
    // and looked for.
    LOG(WARNING) << "still logging";
    EXPECT_TRUE(log.contains("still logging"));
    // The test initialised glog itself, so it also shuts it down.
    google::ShutdownGoogleLogging();
}

struct SeverityCase {
    int severity;
    std::optional<int> threshold;  // empty: the threshold stays as it was
};

// Severities 0 and 1 both give threshold 0, and from there the threshold is one less than the
// severity. Severity 5 gives 4, which is google::NUM_SEVERITIES and lies above the highest glog
// level. The values 6, -1 and 9 are outside the range and change nothing.
const SeverityCase kSeverities[] = {
    {0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, {}}, {-1, {}}, {9, {}},
};

TEST(LogManager, SeverityMapsOntoTheConsoleThreshold) {
    LogManager& manager = logManager();
    for (const SeverityCase& c : kSeverities) {
        SCOPED_TRACE("severity " + std::to_string(c.severity));
        // Two starting values tell "left alone" from "set to the same number by chance". Severity
        // 2 starting from 1 proves nothing, but starting from 3 it must move to 1; severity 6 must
        // end at 1 and then at 3.
        for (const int before : {1, 3}) {
            FLAGS_stderrthreshold = before;
            // setLogSeverity must leave colour alone, in contrast to setLogToConsole in the next
            // test.
            FLAGS_colorlogtostderr = false;
            manager.setLogSeverity(c.severity);
            EXPECT_EQ(FLAGS_stderrthreshold, c.threshold.value_or(before));
            EXPECT_FALSE(FLAGS_colorlogtostderr);
        }
    }
}

TEST(LogManager, ConsoleSwitchMapsTheSeverityAndAlwaysTurnsColourOn) {
    LogManager& manager = logManager();
    for (const SeverityCase& c : kSeverities) {
        SCOPED_TRACE("severity " + std::to_string(c.severity));
        FLAGS_stderrthreshold = 2;
        FLAGS_colorlogtostderr = false;
        manager.setLogToConsole(c.severity);
        EXPECT_EQ(FLAGS_stderrthreshold, c.threshold.value_or(2));
        // Colour is switched on even for severities such as 6 that leave the threshold at 2.
        EXPECT_TRUE(FLAGS_colorlogtostderr);
    }
}

TEST(LogManager, FileSwitchMakesEachLevelAndWritesTheLogFilesThere) {
    LogManager& manager = logManager();
    kxtest::LogCapture log;
    manager.setLogToFile(2, "logs/warn/");
    EXPECT_EQ(FLAGS_stderrthreshold, google::GLOG_WARNING);
    // Construction turns colour on, so with a freshly built manager the false here is the work of
    // the file switch.
    EXPECT_FALSE(FLAGS_colorlogtostderr);
    ASSERT_TRUE(fs::is_directory("logs/warn"));

    LOG(WARNING) << "a warning for the file";
    // Writes out the buffers of the files for INFO and every higher severity, so the text is on
    // disk before it is read.
    google::FlushLogFiles(google::GLOG_INFO);
    const LogFiles written = logFilesIn("logs/warn");
    ASSERT_FALSE(written.files.empty());
    bool found = false;
    // glog also writes a message to the files of lower severities, so more than one file may hold
    // the warning. The name is checked for each file, while the text has to turn up in at least
    // one.
    for (const fs::path& file : written.files) {
        EXPECT_TRUE(file.filename().string().ends_with("KX_LOG")) << file;
        found = found || readFile(file).find("a warning for the file") != std::string::npos;
    }
    EXPECT_TRUE(found);
    ASSERT_FALSE(written.links.empty());
    for (const fs::path& link : written.links) {
        EXPECT_TRUE(link.filename().string().starts_with("KXSensor.")) << link;
    }
    EXPECT_TRUE(log.find("Create log dirs failed !").empty());
}

TEST(LogManager, BackslashesSeparateLevelsToo) {
    LogManager& manager = logManager();
    manager.setLogToFile(1, "one\\two\\three\\");
    EXPECT_EQ(FLAGS_stderrthreshold, google::GLOG_INFO);
    ASSERT_TRUE(fs::is_directory("one/two/three"));
    LOG(INFO) << "an info line for the file";
    google::FlushLogFiles(google::GLOG_INFO);
    const LogFiles written = logFilesIn("one/two/three");
    // An INFO message goes to the INFO file alone, so exactly one file is expected, unlike the
    // warning in the previous test.
    ASSERT_EQ(written.files.size(), 1u);
    EXPECT_NE(readFile(written.files[0]).find("an info line for the file"), std::string::npos);
}

TEST(LogManager, AbsoluteDirectoriesAreMadeBelowTheRoot) {
    LogManager& manager = logManager();
    kxtest::LogCapture log;
    const fs::path directory = fs::current_path() / "abs" / "deeper" / "logs";
    manager.setLogToFile(3, directory.string() + "/");
    EXPECT_TRUE(fs::is_directory(directory));
    // Without a trailing separator the last part of the path must still become a directory.
    manager.setLogToFile(3, (fs::current_path() / "no" / "separator" / "after").string());
    EXPECT_TRUE(fs::is_directory("no/separator/after"));
    EXPECT_TRUE(log.find("Create log dirs failed !").empty());
}

// The second level is already a regular file, so the directory for it cannot be made. Exactly one
// warning shows that the walk ends there; going on would fail again for "deeper" and "logs".
TEST(LogManager, AFailedLevelStopsTheWalkWithOneWarning) {
    LogManager& manager = logManager();
    kxtest::writeFile("first/blocker", "a file where a directory should be");
    kxtest::LogCapture log;
    manager.setLogToFile(2, "first/blocker/deeper/logs/");
    const std::vector<kxtest::LogLine> warnings = log.find("Create log dirs failed !", google::GLOG_WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].message, "Create log dirs failed !");
    EXPECT_EQ(warnings[0].file, "libkxsensor/src/core/LogManager.cpp");
    // This is the position of the warning statement in LogManager.cpp, so moving that statement
    // means changing the number here.
    EXPECT_EQ(warnings[0].line, 137);
    EXPECT_TRUE(fs::is_regular_file("first/blocker"));
    // The switch still does the rest of its work.
    EXPECT_EQ(FLAGS_stderrthreshold, google::GLOG_WARNING);
    EXPECT_FALSE(FLAGS_colorlogtostderr);
}

// Comparing complete listings from before and after catches a log file as well as a stray
// directory, whatever its name.
TEST(LogManager, AnEmptyDirectoryMakesNothingAndWarnsNothing) {
    LogManager& manager = logManager();
    const std::vector<fs::path> before = entriesOf(fs::current_path());
    kxtest::LogCapture log;
    manager.setLogToFile(1, "");
    LOG(INFO) << "no file for this line";
    google::FlushLogFiles(google::GLOG_INFO);
    EXPECT_EQ(entriesOf(fs::current_path()), before);
    EXPECT_TRUE(log.find("Create log dirs failed !").empty());
}

TEST(LogManager, SilentSeverityStillSetsTheFileDestination) {
    LogManager& manager = logManager();
    manager.setLogToFile(5, "quiet/");
    EXPECT_EQ(FLAGS_stderrthreshold, google::NUM_SEVERITIES);
    // Severity 7 is out of range and keeps the threshold that severity 5 set, but the destination
    // is still applied.
    manager.setLogToFile(7, "quiet/");
    EXPECT_EQ(FLAGS_stderrthreshold, google::NUM_SEVERITIES);
    LOG(INFO) << "quiet on the console, written to the file";
    google::FlushLogFiles(google::GLOG_INFO);
    const LogFiles written = logFilesIn("quiet");
    ASSERT_EQ(written.files.size(), 1u);
    EXPECT_NE(readFile(written.files[0]).find("quiet on the console"), std::string::npos);
}

// The first half expects "Log", so no setLogToFile() call may have come earlier in the process, as
// the manager remembers that directory. The two flags are preset to show that setLogDirectory()
// leaves them alone.
TEST(LogManager, DirectorySwitchUsesTheDefaultOrTheLastFileDirectory) {
    LogManager& manager = logManager();
    FLAGS_stderrthreshold = 1;
    FLAGS_colorlogtostderr = true;
    manager.setLogDirectory();
    EXPECT_EQ(FLAGS_stderrthreshold, 1);
    EXPECT_TRUE(FLAGS_colorlogtostderr);
    ASSERT_TRUE(fs::is_directory("Log"));
    LOG(INFO) << "into the default directory";
    google::FlushLogFiles(google::GLOG_INFO);
    const LogFiles written = logFilesIn("Log");
    ASSERT_EQ(written.files.size(), 1u);
    EXPECT_TRUE(written.files[0].filename().string().ends_with("KX_LOG"));
    ASSERT_EQ(written.links.size(), 1u);
    EXPECT_EQ(written.links[0].filename(), "KXSensor.INFO");

    manager.setLogToFile(1, "other/");
    // With the directory removed, only the following setLogDirectory() call can have made it
    // again, which proves that "other/" was remembered.
    fs::remove_all("other");
    manager.setLogDirectory();
    EXPECT_TRUE(fs::is_directory("other"));
}

}  // namespace
}  // namespace libkxsensor
