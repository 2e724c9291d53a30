/*
 * Drives context creation, configuration and release through the flat C interface, and judges the
 * results from captured log lines, the process-wide glog flags and the error slot. Handles from
 * separate create calls share one context, which ends when the last of them is released. A
 * configuration file is applied by the call that makes the context, so tests that need particular
 * settings pass the path on the first create. Lists and devices can outlive the context, because
 * they hold the device manager themselves.
 */
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <glog/logging.h>
#include <gtest/gtest.h>

#include "FlatApiBed.hpp"
#include "kxtest/LogCapture.hpp"
#include "kxtest/TestDirectory.hpp"

namespace kxtest {
namespace {

namespace fs = std::filesystem;

using ContextApi = FlatApiBed;

// The handles differ as pointers, yet one creation line is logged for both, which is how the
// sharing shows. The warning about the default configuration also appears once, since the second
// call finds a context already made.
TEST_F(ContextApi, TwoHandlesShareOneContextThatGoesWithTheLastRelease) {
    LogCapture log;
    ErrorSlot error;
    kx_context* first = kx_create_context(error.out());
    kx_context* second = kx_create_context(error.out());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(log.find("Context Created").size(), 1u);
    EXPECT_EQ(log.find("Default config file is not loaded !", google::GLOG_WARNING).size(), 1u);

    // Two holders exist here, so the first release takes the count from 2 to 1 and may only report
    // that the context is in use. The second release takes it to 0 and must log the destruction
    // exactly once.
    kx_delete_context(first, error.out());
    EXPECT_TRUE(log.contains("Context is still in use at other place!"));
    EXPECT_FALSE(log.contains("Context Destroyed"));
    kx_delete_context(second, error.out());
    EXPECT_EQ(log.find("Context Destroyed").size(), 1u);
    EXPECT_FALSE(error.failed());

    // A context made after the last went is a new one, with a new manager.
    log.clear();
    // The log was cleared just before, so the lines found below can only come from this new
    // context and not from the first one.
    ContextHandle again = createContext();
    EXPECT_TRUE(log.contains("Context Created"));
    EXPECT_TRUE(log.contains("DeviceManager init  done"));
}

// A release with nothing to release is reported in the log alone: the error slot stays empty, so a
// caller that checks only the error sees success.
TEST_F(ContextApi, ReleasingWithoutAContextLogsAnErrorAndReturns) {
    LogCapture log;
    ErrorSlot error;
    kx_delete_context(nullptr, error.out());
    EXPECT_FALSE(error.failed());
    EXPECT_EQ(log.find("Context hasn't been created!", google::GLOG_ERROR).size(), 1u);

    // A NULL handle still asks the context to go.
    kx_context* context = kx_create_context(error.out());
    // This call does not use up the share of the real handle: the context reports that it is still
    // in use, and the release of the real handle after it still destroys the context.
    kx_delete_context(nullptr, error.out());
    EXPECT_TRUE(log.contains("Context is still in use at other place!"));
    kx_delete_context(context, error.out());
    EXPECT_TRUE(log.contains("Context Destroyed"));
}

// Null behaves like a plain create: the default-configuration warning appears and the console
// threshold is INFO, with no error record.
TEST_F(ContextApi, ANullConfigurationPathIsNoPath) {
    LogCapture log;
    ErrorSlot error;
    ContextHandle context(kx_create_context_with_config(nullptr, error.out()));
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(error.failed());
    EXPECT_TRUE(log.contains("Context Created"));
    EXPECT_EQ(log.find("Default config file is not loaded !", google::GLOG_WARNING).size(), 1u);
    EXPECT_EQ(FLAGS_stderrthreshold, google::GLOG_INFO);
}

// One row of the configuration test: what the file contains, then the state of the glog flags and
// of the disk after the context is made.
struct LogConfigCase {
    const char* name;
    std::optional<int> level;
    const char* directory;  // null: no Log.OutPutDir; file names follow it, so a folder ends with '/'
    int threshold;          // the console threshold afterwards
    bool directoryMade;
    // Expected value of FLAGS_colorlogtostderr afterwards. The test sets it to true first, so
    // false means the call switched it off.
    bool colour;
};

class ContextLogConfig : public FlatApiBed, public testing::WithParamInterface<LogConfigCase> {};

// Leaves out the element of each absent setting instead of writing it empty. For level 2 and
// logs/here/ it gives
// <Config><Log><LogLevel>2</LogLevel><OutPutDir>logs/here/</OutPutDir></Log></Config>; with
// neither, the Log element is empty.
std::string configText(std::optional<int> level, const char* directory) {
    std::string log;
    if (level) {
        log += "<LogLevel>" + std::to_string(*level) + "</LogLevel>";
    }
    if (directory != nullptr) {
        log += std::string("<OutPutDir>") + directory + "</OutPutDir>";
    }
    return "<Config><Log>" + log + "</Log></Config>";
}

TEST_P(ContextLogConfig, AppliesTheFilesLogSettingsOnlyWithAUsableLevel) {
    const LogConfigCase& c = GetParam();
    const fs::path file = writeFile("conf/settings.xml", configText(c.level, c.directory));
    // The flag is global to the process, so it gets a known value before the context is made;
    // otherwise an earlier test could decide the result.
    FLAGS_colorlogtostderr = true;
    LogCapture log;
    ErrorSlot error;
    ContextHandle context(kx_create_context_with_config(file.c_str(), error.out()));
    ASSERT_NE(context, nullptr) << error.message();
    EXPECT_EQ(FLAGS_stderrthreshold, c.threshold);
    EXPECT_EQ(FLAGS_colorlogtostderr, c.colour);
    EXPECT_FALSE(log.contains("Default config file is not loaded !"));
    if (c.directory != nullptr) {
        EXPECT_EQ(fs::is_directory(workingDirectory() / c.directory), c.directoryMade);
    }
    if (c.directoryMade) {
        LOG(INFO) << "a line for the log file";
        bool written = false;
        // The directory setting is a prefix for file names, so only a value ending in a slash puts
        // the log inside the folder. The rest of the name varies, hence the test on its ending.
        for (const fs::directory_entry& entry : fs::directory_iterator(workingDirectory() / c.directory)) {
            written = written || entry.path().filename().string().ends_with("KX_LOG");
        }
        EXPECT_TRUE(written);
    }
}

// File levels sit one above glog's: 2 becomes WARNING, which is 1 in glog. A level without a
// directory changes nothing, and neither does a directory without a level or with level 7 or -1.
// Level 6 is accepted, so the folder is made and colour goes off, but the threshold stays at INFO.
INSTANTIATE_TEST_SUITE_P(
    Files, ContextLogConfig,
    testing::Values(LogConfigCase{"LevelAndDirectory", 2, "logs/here/", google::GLOG_WARNING, true, false},
                    LogConfigCase{"LevelWithoutDirectory", 2, nullptr, google::GLOG_INFO, false, true},
                    LogConfigCase{"DirectoryWithoutLevel", std::nullopt, "logs/unused", google::GLOG_INFO, false, true},
                    LogConfigCase{"LevelAboveSix", 7, "logs/seven", google::GLOG_INFO, false, true},
                    LogConfigCase{"NegativeLevel", -1, "logs/negative", google::GLOG_INFO, false, true},
                    LogConfigCase{"LevelSixKeepsTheThreshold", 6, "logs/six/", google::GLOG_INFO, true, false}),
    [](const testing::TestParamInfo<LogConfigCase>& info) { return std::string(info.param.name); });

// The first file sets level 3, which is ERROR. Had the second been applied, the threshold would
// have dropped to WARNING and logs/second would exist; both are checked because either could
// change alone.
TEST_F(ContextApi, ALaterConfigurationPathIsNeitherLoadedNorApplied) {
    const fs::path first = writeFile("first.xml", configText(3, "logs/first"));
    const fs::path second = writeFile("second.xml", configText(2, "logs/second"));
    ErrorSlot error;
    ContextHandle context(kx_create_context_with_config(first.c_str(), error.out()));
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(FLAGS_stderrthreshold, google::GLOG_ERROR);
    ContextHandle later(kx_create_context_with_config(second.c_str(), error.out()));
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(FLAGS_stderrthreshold, google::GLOG_ERROR);
    EXPECT_FALSE(fs::exists(workingDirectory() / "logs/second"));
}

// The steps build on each other: the out-of-range severity 7 must leave the WARNING set just
// before it, and colour is forced off so that the console switch has to turn it on and the file
// switch off again.
TEST_F(ContextApi, LogSwitchesActOnTheProcess) {
    ContextHandle context = createContext();
    ErrorSlot error;
    kx_set_logger_serverity(context.get(), KX_LOG_SEVERITY_WARN, error.out());
    EXPECT_EQ(FLAGS_stderrthreshold, google::GLOG_WARNING);
    kx_set_logger_serverity(context.get(), static_cast<kx_log_severity>(7), error.out());
    EXPECT_EQ(FLAGS_stderrthreshold, google::GLOG_WARNING);
    FLAGS_colorlogtostderr = false;
    kx_set_logger_to_console(context.get(), KX_LOG_SEVERITY_ERROR, error.out());
    EXPECT_EQ(FLAGS_stderrthreshold, google::GLOG_ERROR);
    EXPECT_TRUE(FLAGS_colorlogtostderr);
    kx_set_logger_to_file(context.get(), KX_LOG_SEVERITY_INFO, "out/files", error.out());
    EXPECT_EQ(FLAGS_stderrthreshold, google::GLOG_INFO);
    EXPECT_FALSE(FLAGS_colorlogtostderr);
    EXPECT_TRUE(fs::is_directory(workingDirectory() / "out/files"));
    EXPECT_FALSE(error.failed());
}

// A refused call must leave the logging as it was, so the threshold is still INFO rather than the
// requested WARN. The record lists the arguments as text, with the severity as its number, 2.
TEST_F(ContextApi, ALogDirectoryOfNullFailsWithARecord) {
    ContextHandle context = createContext();
    ErrorSlot error;
    kx_set_logger_to_file(context.get(), KX_LOG_SEVERITY_WARN, nullptr, error.out());
    ASSERT_TRUE(error.failed());
    EXPECT_EQ(error.message(), "directory is NULL!");
    EXPECT_EQ(error.function(), "kx_set_logger_to_file");
    EXPECT_EQ(error.args(), "context:" + addressText(context.get()) + ", log:2");
    EXPECT_EQ(error.type(), KX_EXCEPTION_TYPE_INVALID_VALUE);
    EXPECT_EQ(FLAGS_stderrthreshold, google::GLOG_INFO);
}

TEST_F(ContextApi, ListsAndDevicesKeepTheManagerAfterTheContextGoes) {
    attach(kxemu::quiloCamera({1, {1}}, "QL0001"));
    attach(kxemu::quilo2Camera({1, {2}}, "QII0001"));
    LogCapture log;
    ContextHandle context = createContext();
    DeviceListHandle list = queryDevices(context.get());
    DeviceHandle quilo = openDevice(list.get(), 0x0636);
    ASSERT_NE(quilo, nullptr);
    // The list and the open camera are still held here, so the context goes but the manager must
    // not.
    context.reset();
    EXPECT_TRUE(log.contains("Context Destroyed"));
    EXPECT_FALSE(log.contains("DeviceManager destory"));

    ErrorSlot error;
    EXPECT_TRUE(kx_device_get_bool_property(quilo.get(), KX_DEVICE_PROPERTY_EMITTER_BOOL, error.out()));
    EXPECT_EQ(kx_device_list_device_count(list.get(), error.out()), 2u);
    // Opening a second camera from the list after the context has gone shows that the list still
    // works, not merely that it can be read.
    DeviceHandle quilo2 = openDevice(list.get(), 0x0660);
    EXPECT_NE(quilo2, nullptr);
    EXPECT_FALSE(error.failed()) << error.message();

    // The last device is released on its own so that the log can show the manager surviving until
    // then.
    list.reset();
    quilo.reset();
    EXPECT_FALSE(log.contains("DeviceManager destory"));
    quilo2.reset();
    EXPECT_TRUE(log.contains("DeviceManager destory done"));
}

// Contexts may be made and released on any thread; the last release leaves none behind.
TEST_F(ContextApi, ConcurrentCreationsAndReleasesShareOneContextAndEndWithNone) {
    // Four threads make five create and release pairs each, 20 in all. How many contexts that
    // gives depends on how the threads overlap, from one shared throughout to 20 separate ones, so
    // the test compares creations with destructions instead of expecting a number.
    LogCapture log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 5; ++i) {
                kx_error* error = nullptr;
                kx_context* context = kx_create_context(&error);
                EXPECT_EQ(error, nullptr);
                kx_delete_context(context, &error);
                EXPECT_EQ(error, nullptr);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(log.find("Context Created").size(), log.find("Context Destroyed").size());
    log.clear();
    // With no context left, this release must report that none exists. A leaked holder would give
    // the in-use line instead.
    kx_delete_context(nullptr, nullptr);
    EXPECT_TRUE(log.contains("Context hasn't been created!"));
}

}  // namespace
}  // namespace kxtest
