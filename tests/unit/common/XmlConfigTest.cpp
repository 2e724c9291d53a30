/*
 * Runs the process-wide configuration store against real files: the search for a default file on
 * first use, loading, reading, writing, saving and the events sent to registered callbacks. Files
 * are written before the first getInstance call, because that call runs the search and prints the
 * path it settles on. Tests that expect a certain search result or registration number assume a
 * store no earlier test has touched and a working directory, with its parent, free of other
 * configuration files. RecordingCallback collects the events, and StdoutCapture holds the lines
 * the store prints.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <kavrix/XmlConfig.hpp>

#include "ConfigEvents.hpp"
#include "kxtest/StdoutCapture.hpp"
#include "kxtest/TestDirectory.hpp"

namespace libkxsensor {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// The current path is absolute, so the result contains no ".." and can be compared with the path
// the store prints.
fs::path parentDirectory() { return fs::current_path().parent_path(); }

int countOf(const std::string& text, const std::string& piece) {
    int count = 0;
    // The search resumes one character after each hit, so overlapping matches count: "aa" occurs
    // twice in "aaa".
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
        ++count;
    }
    return count;
}

// ---- The default-file search ----------------------------------------------------------------

struct Candidate {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    fs::path relative;  // to the working directory
};

// GoogleTest finds this function through the argument's namespace and shows the path in place of
// the raw bytes of the struct.
void PrintTo(const Candidate& candidate, std::ostream* out) { *out << candidate.relative; }

class DefaultFileSearch : public testing::TestWithParam<Candidate> {};

// The store prints the resolved path, so the expected one goes through weakly_canonical, which
// removes the "..". The capture has to start before getInstance, since the line is printed during
// the search.
TEST_P(DefaultFileSearch, FindsTheFileInEachPlace) {
    const fs::path written = kxtest::writeFile(GetParam().relative / kConfigFileName, kSampleConfig);
    const std::string expected = fs::weakly_canonical(written).string();
    kxtest::StdoutCapture out;
    const std::shared_ptr<XmlConfig> config = XmlConfig::getInstance();
    EXPECT_EQ(out.text(), "defaultConfig_==" + expected + "\n");
    EXPECT_TRUE(config->isLoadDefaultConfigFileSuccessful());
    ASSERT_NE(config->getRootElement(), nullptr);
    int level = -1;
    EXPECT_TRUE(config->getIntValue("Log.LogLevel", level));
    EXPECT_EQ(level, 2);
}

// The values stand in search order, and the ordering tests below depend on the same sequence.
INSTANTIATE_TEST_SUITE_P(SevenPlaces, DefaultFileSearch,
                         testing::Values(Candidate{"WorkingDirectory", "."}, Candidate{"Parent", ".."},
                                         Candidate{"ParentData", "../Data"}, Candidate{"ParentLowerData", "../data"},
                                         Candidate{"ParentLowerConfig", "../config"},
                                         Candidate{"ParentConfig", "../Config"},
                                         Candidate{"SdcardKavrix", "sdcard/Kavrix"}),
                         [](const testing::TestParamInfo<Candidate>& info) { return std::string(info.param.name); });

// Each place before ../Config holds something unusable in its own way, and the last place holds a
// good file with level 7. Reading 6 shows that the search went past all the bad ones and stopped
// at the first good one. The file system must tell upper from lower case, or ../config and
// ../Config would be the same directory.
TEST(DefaultFileSearchOrder, PassesOverUnusableCandidatesInOrder) {
    kxtest::writeFile(kConfigFileName, "this is not XML <");
    // Well-formed as far as it goes, but without a root element there is nothing to read values
    // from.
    kxtest::writeFile(fs::path("..") / kConfigFileName, "<?xml version=\"1.0\"?><!-- no element -->");
    // The name exists here, so a check for existence alone would not pass over it.
    fs::create_directories(parentDirectory() / "Data" / kConfigFileName);  // a directory of that name
    kxtest::writeFile(fs::path("../data") / kConfigFileName, "");
    kxtest::writeFile(fs::path("../config") / kConfigFileName, "<a><b></a>");
    kxtest::writeFile(fs::path("../Config") / kConfigFileName, "<Config><Log><LogLevel>6</LogLevel></Log></Config>");
    kxtest::writeFile(fs::path("sdcard/Kavrix") / kConfigFileName,
                      "<Config><Log><LogLevel>7</LogLevel></Log></Config>");
    kxtest::StdoutCapture out;
    const std::shared_ptr<XmlConfig> config = XmlConfig::getInstance();
    // The whole output is compared, so a rejected candidate must print nothing.
    EXPECT_EQ(out.text(), "defaultConfig_==" + (parentDirectory() / "Config" / kConfigFileName).string() + "\n");
    int level = -1;
    EXPECT_TRUE(config->getIntValue("Log.LogLevel", level));
    EXPECT_EQ(level, 6);
}

// Both files are usable, so only their order decides: the parent directory's 2 wins over the 3 in
// ../Data.
TEST(DefaultFileSearchOrder, TakesTheEarlierOfTwoGoodFiles) {
    kxtest::writeFile(fs::path("..") / kConfigFileName, "<Config><Log><LogLevel>2</LogLevel></Log></Config>");
    kxtest::writeFile(fs::path("../Data") / kConfigFileName, "<Config><Log><LogLevel>3</LogLevel></Log></Config>");
    int level = -1;
    EXPECT_TRUE(XmlConfig::getInstance()->getIntValue("Log.LogLevel", level));
    EXPECT_EQ(level, 2);
}

TEST(DefaultFileSearchOrder, IsRunOnceAndSharedByConcurrentFirstUsers) {
    kxtest::writeFile(kConfigFileName, kSampleConfig);
    kxtest::StdoutCapture out;
    // Sized before the threads start, so the references they capture stay valid and each thread
    // writes a slot of its own.
    std::vector<std::shared_ptr<XmlConfig>> seen(8);
    std::vector<std::thread> threads;
    for (auto& slot : seen) {
        threads.emplace_back([&slot] { slot = XmlConfig::getInstance(); });
    }
    // The slots may be read only after the joins, which order the threads' writes before the
    // checks.
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const auto& config : seen) {
        EXPECT_EQ(config, seen.front());
        EXPECT_TRUE(config->isLoadDefaultConfigFileSuccessful());
    }
    // One printed line for eight callers shows that the search itself ran once, which equal
    // pointers alone would not prove.
    EXPECT_EQ(countOf(out.text(), "defaultConfig_=="), 1);
}

// An application cannot make a store of its own: a second store would replace the process's
// document and delete it under the first. Only the store can make the tag its constructor takes.
template <typename Tag>
concept MadeByAnyone = requires {
    Tag{};
};

// The static assertions fail at compile time if the tag opens up. Tag{} is checked besides
// is_default_constructible because braces may also mean aggregate initialization, which the trait
// does not cover.
TEST(DefaultFileSearchOrder, OnlyTheStoreMakesTheOneStore) {
    static_assert(!MadeByAnyone<XmlConfig::NullStruction>);
    static_assert(!std::is_default_constructible_v<XmlConfig::NullStruction>);
    static_assert(!std::is_copy_constructible_v<XmlConfig> && !std::is_move_constructible_v<XmlConfig>);
    EXPECT_EQ(XmlConfig::getInstance(), XmlConfig::getInstance());
}

// ---- Nothing loaded ---------------------------------------------------------------------------

TEST(XmlConfigWithoutFile, RefusesEveryValueAndSaveWithOneEvent) {
    kxtest::StdoutCapture out;
    const std::shared_ptr<XmlConfig> config = XmlConfig::getInstance();
    // A search that finds nothing prints nothing.
    EXPECT_EQ(out.text(), "");
    EXPECT_FALSE(config->isLoadDefaultConfigFileSuccessful());
    EXPECT_EQ(config->getRootElement(), nullptr);

    auto callback = std::make_shared<RecordingCallback>();
    ASSERT_EQ(config->registerCallBack(callback), 1);
    int level = -1;
    std::string text = "preset";
    std::vector<int> ints{5};
    std::vector<std::vector<double>> grid{{1.0}};
    std::string target = "saved.xml";
    std::wstring wideTarget = L"saved.xml";
    // The lambdas capture by reference, so the presets checked after the loop are the very
    // variables these calls could have written.
    const std::vector<std::pair<const char*, std::function<bool()>>> operations = {
        {"getIntValue", [&] { return config->getIntValue("Log.LogLevel", level); }},
        {"getStringValue", [&] { return config->getStringValue("Log.OutPutDir", text); }},
        {"getIntArrayValue", [&] { return config->getIntArrayValue("Values.Ints", ints); }},
        {"getDoubleMatrixValue", [&] { return config->getDoubleMatrixValue("Values.Grid", 1, 1, grid); }},
        {"setIntValue", [&] { return config->setIntValue("Log.LogLevel", 3); }},
        {"setStringValue", [&] { return config->setStringValue("", ""); }},
        {"saveConfigFile(path)", [&] { return config->saveConfigFile(target); }},
        {"saveConfigFile(wide path)", [&] { return config->saveConfigFile(wideTarget); }},
        {"saveConfigFile()", [&] { return config->saveConfigFile(); }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(operation());
        // Exactly one event is expected in each round, so take has to remove what it returns.
        EXPECT_THAT(callback->take(), ElementsAre(errorEvent(kNotLoaded)));
    }
    EXPECT_EQ(level, -1);
    EXPECT_EQ(text, "preset");
    EXPECT_THAT(ints, ElementsAre(5));
    EXPECT_EQ(grid.size(), 1u);
    EXPECT_FALSE(fs::exists("saved.xml"));
    // The store prints the number of callbacks once for each event it sends. Nine refused
    // operations with one callback registered give nine such lines.
    EXPECT_EQ(countOf(out.text(), "callBackVec_.size()====>1\n"), static_cast<int>(operations.size()));
}

// ---- Loading a named file ---------------------------------------------------------------------

TEST(LoadConfigFile, RefusesUnusableFilesAndKeepsWhatWasLoaded) {
    const std::shared_ptr<XmlConfig> config = XmlConfig::getInstance();
    ASSERT_FALSE(config->isLoadDefaultConfigFileSuccessful());
    const fs::path good = kxtest::writeFile("good.xml", kSampleConfig);
    kxtest::writeFile("not-xml.xml", "Log.LogLevel = 2");
    kxtest::writeFile("rootless.xml", "<?xml version=\"1.0\"?>\n<!-- nothing -->\n");
    kxtest::writeFile("empty.xml", "");
    fs::create_directory("folder.xml");
    auto callback = std::make_shared<RecordingCallback>();
    config->registerCallBack(callback);

    const char* const unusable[] = {"", "missing.xml", "not-xml.xml", "rootless.xml", "empty.xml", "folder.xml"};
    for (const char* path : unusable) {
        SCOPED_TRACE(std::string("path '") + path + "'");
        EXPECT_FALSE(config->loadConfigFile(std::string(path)));
        EXPECT_FALSE(config->isLoadDefaultConfigFileSuccessful());
        EXPECT_EQ(config->getRootElement(), nullptr);
    }
    ASSERT_TRUE(config->loadConfigFile(good.string()));
    EXPECT_TRUE(config->isLoadDefaultConfigFileSuccessful());
    // The element belongs to the loaded document, so finding the same pointer after a failed load
    // shows that the document was not replaced.
    tinyxml2::XMLElement* const root = config->getRootElement();
    EXPECT_NE(root, nullptr);
    for (const char* path : unusable) {
        SCOPED_TRACE(std::string("path '") + path + "'");
        kxtest::StdoutCapture out;
        EXPECT_FALSE(config->loadConfigFile(std::string(path)));
        EXPECT_EQ(out.text(), "");
        EXPECT_EQ(config->getRootElement(), root);
        int level = -1;
        // Reading a value as well proves that the kept document is still usable, beyond the
        // pointer being equal.
        EXPECT_TRUE(config->getIntValue("Log.LogLevel", level));
        EXPECT_EQ(level, 2);
    }
    EXPECT_FALSE(config->loadConfigFile(std::wstring(L"")));
    EXPECT_FALSE(config->loadConfigFile(std::wstring(L"missing.xml")));
    // Loading sends no event: only the reads above did.
    for (const ConfigEvent& event : callback->events()) {
        EXPECT_EQ(event, readEvent("Log.LogLevel"));
    }
}

// Loading swaps the whole document and does not merge: Log.OutPutDir exists only in the first
// file, so reading it fails afterwards and leaves the output as it was.
TEST(LoadConfigFile, ReplacesTheDocumentAndTheFileInUse) {
    kxtest::writeFile(kConfigFileName, kSampleConfig);
    const std::shared_ptr<XmlConfig> config = XmlConfig::getInstance();
    ASSERT_TRUE(config->isLoadDefaultConfigFileSuccessful());
    // The bytes C3 A4 are the UTF-8 form of U+00E4, so this narrow name and the wide one below
    // mean the same file.
    const fs::path other = kxtest::writeFile("\xC3\xA4nother.xml", "<Other><Log><LogLevel>4</LogLevel></Log></Other>");
    ASSERT_TRUE(config->loadConfigFile(std::wstring(L"\u00E4nother.xml")));
    int level = -1;
    EXPECT_TRUE(config->getIntValue("Log.LogLevel", level));
    EXPECT_EQ(level, 4);
    std::string outputDir = "unset";
    EXPECT_FALSE(config->getStringValue("Log.OutPutDir", outputDir));
    EXPECT_EQ(outputDir, "unset");

    // The file in use is the one loaded last, by its UTF-8 name.
    auto callback = std::make_shared<RecordingCallback>();
    config->registerCallBack(callback);
    ASSERT_TRUE(config->setIntValue("Log.LogLevel", 1));
    // Without a path the save goes to the file loaded last. The default file still holds level 2,
    // which shows that it was not written.
    ASSERT_TRUE(config->saveConfigFile());
    EXPECT_THAT(callback->take(), ElementsAre(writeEvent("Log.LogLevel"), saveEvent("\xC3\xA4nother.xml")));
    EXPECT_THAT(readFile(other), HasSubstr("<LogLevel>1</LogLevel>"));
    EXPECT_THAT(readFile(kConfigFileName), HasSubstr("<LogLevel>2</LogLevel>"));
}

// ---- Saving -----------------------------------------------------------------------------------

TEST(SaveConfigFile, WritesTheWholeDocumentWithoutChangingTheFileInUse) {
    const fs::path original = kxtest::writeFile(kConfigFileName, kSampleConfig);
    const std::shared_ptr<XmlConfig> config = XmlConfig::getInstance();
    auto callback = std::make_shared<RecordingCallback>();
    config->registerCallBack(callback);
    ASSERT_TRUE(config->setStringValue("Log.OutPutDir", "Logs & more/"));
    std::string copy = (fs::current_path() / "copy.xml").string();
    ASSERT_TRUE(config->saveConfigFile(copy));
    // The path is passed as a variable that can be modified, so this checks that the call left it
    // unchanged.
    EXPECT_EQ(copy, (fs::current_path() / "copy.xml").string());

    const std::string saved = readFile(copy);
    EXPECT_THAT(saved, HasSubstr("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_THAT(saved, HasSubstr("<!-- Kavrix SDK settings -->"));
    // The ampersand is escaped in the file, and the reload at the end must turn it back into a
    // plain one.
    EXPECT_THAT(saved, HasSubstr("<OutPutDir>Logs &amp; more/</OutPutDir>"));
    EXPECT_THAT(saved, HasSubstr("\n        <LogLevel>2</LogLevel>\n"));

    std::wstring wideCopy = L"wide-copy.xml";
    ASSERT_TRUE(config->saveConfigFile(wideCopy));
    EXPECT_EQ(readFile("wide-copy.xml"), saved);
    ASSERT_TRUE(config->saveConfigFile());
    EXPECT_EQ(readFile(original), saved);
    // The default file was found by the search, so its save event carries the absolute path, while
    // the wide copy is reported under the relative name it was given.
    EXPECT_THAT(callback->take(), ElementsAre(writeEvent("Log.OutPutDir"), saveEvent(copy), saveEvent("wide-copy.xml"),
                                              saveEvent((fs::current_path() / kConfigFileName).string())));

    // The copy reads back as it was saved.
    ASSERT_TRUE(config->loadConfigFile(copy));
    std::string outputDir;
    EXPECT_TRUE(config->getStringValue("Log.OutPutDir", outputDir));
    EXPECT_EQ(outputDir, "Logs & more/");
}

TEST(SaveConfigFile, ReportsAFileThatCannotBeWritten) {
    // A document must be loaded first, or each save would report that nothing is loaded before it
    // ever tried the path.
    kxtest::writeFile(kConfigFileName, kSampleConfig);
    const std::shared_ptr<XmlConfig> config = XmlConfig::getInstance();
    auto callback = std::make_shared<RecordingCallback>();
    config->registerCallBack(callback);
    struct Case {
        const char* name;
        std::string path;
    };
    // On Linux /dev/full opens normally but fails every write for lack of space. Success therefore
    // cannot be judged by opening the file; errors from writing and flushing count too.
    const Case cases[] = {
        {"missing directory", (fs::current_path() / "missing" / "copy.xml").string()},
        {"a directory", fs::current_path().string()},
        {"empty path", ""},
        {"full disk", "/dev/full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = c.path;
        EXPECT_FALSE(config->saveConfigFile(path));
        EXPECT_THAT(callback->take(), ElementsAre(errorEvent("savePath:" + c.path + " fail to save!")));
    }
    std::wstring wide = L"missing/copy.xml";
    EXPECT_FALSE(config->saveConfigFile(wide));
    // The message shows the wide path converted to narrow text.
    EXPECT_THAT(callback->take(), ElementsAre(errorEvent("savePath:missing/copy.xml fail to save!")));
}

// ---- Callbacks --------------------------------------------------------------------------------

TEST(ConfigCallbacks, RegistrationCountsAndRefusesNullAndTwice) {
    const std::shared_ptr<XmlConfig> config = XmlConfig::getInstance();
    auto first = std::make_shared<RecordingCallback>();
    auto second = std::make_shared<RecordingCallback>();
    auto third = std::make_shared<RecordingCallback>();
    EXPECT_EQ(config->registerCallBack(first), 1);
    EXPECT_EQ(config->registerCallBack(second), 2);
    EXPECT_EQ(config->registerCallBack(first), -1);
    EXPECT_EQ(config->registerCallBack(nullptr), -1);
    config->deRegisterCallBack(first);
    config->deRegisterCallBack(first);
    config->deRegisterCallBack(nullptr);
    EXPECT_EQ(config->registerCallBack(third), 3);
    EXPECT_EQ(config->registerCallBack(first), 4);

    // With nothing loaded, a save fails and sends one error event, which makes it a simple
    // trigger. These tests use it for that and ignore its result.
    config->saveConfigFile();
    EXPECT_THAT(first->events(), ElementsAre(errorEvent(kNotLoaded)));
    EXPECT_THAT(second->events(), ElementsAre(errorEvent(kNotLoaded)));
    EXPECT_THAT(third->events(), ElementsAre(errorEvent(kNotLoaded)));
    EXPECT_EQ(first.use_count(), 2);  // the store holds one reference

    // Clearing releases the store's references but does not restart the numbering, so the next
    // registration gets 5.
    config->clear();
    EXPECT_EQ(first.use_count(), 1);
    kxtest::StdoutCapture out;
    config->saveConfigFile();
    EXPECT_EQ(out.text(), "callBackVec_.size()====>0\n");
    EXPECT_EQ(first->events().size(), 1u);
    EXPECT_EQ(config->registerCallBack(second), 5);
}

// Each callback appends its own number to one shared vector, which must outlive the events because
// the callbacks hold only a reference to it.
TEST(ConfigCallbacks, ReachEveryCallbackInRegistrationOrder) {
    const std::shared_ptr<XmlConfig> config = XmlConfig::getInstance();
    std::vector<int> order;
    struct Ordered : ICallback {
        Ordered(std::vector<int>& order, int id) : order_(order), id_(id) {}
        void notify(EventType, std::string) override { order_.push_back(id_); }
        std::vector<int>& order_;
        int id_;
    };
    for (int id = 1; id <= 3; ++id) {
        // The store becomes the only owner, so the callbacks live on after the loop because of its
        // reference alone.
        config->registerCallBack(std::make_shared<Ordered>(order, id));
    }
    kxtest::StdoutCapture out;
    config->saveConfigFile();
    EXPECT_THAT(order, ElementsAre(1, 2, 3));
    EXPECT_EQ(out.text(), "callBackVec_.size()====>3\n");
}

// An event goes to the callbacks registered when it was sent. In the first save, leaving removes
// itself and adds joining, yet staying still gets the event and joining does not. The second save
// reaches staying and joining.
TEST(ConfigCallbacks, MayChangeTheListFromInsideNotify) {
    const std::shared_ptr<XmlConfig> config = XmlConfig::getInstance();
    auto leaving = std::make_shared<RecordingCallback>();
    auto staying = std::make_shared<RecordingCallback>();
    auto joining = std::make_shared<RecordingCallback>();
    // A non-recursive lock held while notifying would deadlock here, because the hook calls back
    // into the store.
    leaving->onNotify([&](EventType) {
        config->deRegisterCallBack(leaving);
        config->registerCallBack(joining);
    });
    config->registerCallBack(leaving);
    config->registerCallBack(staying);

    config->saveConfigFile();
    EXPECT_EQ(leaving->events().size(), 1u);
    EXPECT_EQ(staying->events().size(), 1u);  // the change does not disturb the event being sent
    EXPECT_TRUE(joining->events().empty());
    config->saveConfigFile();
    EXPECT_EQ(leaving->events().size(), 1u);
    EXPECT_EQ(staying->events().size(), 2u);
    EXPECT_EQ(joining->events().size(), 1u);

    // The list is cleared in the middle of the third event, but joining, which comes after
    // staying, still receives it. The fourth save reaches nobody, so staying remains at 3.
    staying->onNotify([&](EventType) { config->clear(); });
    config->saveConfigFile();
    EXPECT_EQ(joining->events().size(), 2u);
    config->saveConfigFile();
    EXPECT_EQ(staying->events().size(), 3u);
}

TEST(ConfigCallbacks, MayUseTheStoreFromInsideNotify) {
    kxtest::writeFile(kConfigFileName, kSampleConfig);
    const std::shared_ptr<XmlConfig> config = XmlConfig::getInstance();
    auto callback = std::make_shared<RecordingCallback>();
    int levelSeenInside = -1;
    callback->onNotify([&](EventType type) {
        // The read inside the hook sends an event to this same callback. Without the check on the
        // type, each read would start another and the recursion would not end.
        if (type == XML_CONFIG_EVENT_WRITE) {
            config->getIntValue("Log.LogLevel", levelSeenInside);
        }
    });
    config->registerCallBack(callback);
    ASSERT_TRUE(config->setIntValue("Log.LogLevel", 5));
    // Seeing 5 here shows that the write event is sent after the document has changed.
    EXPECT_EQ(levelSeenInside, 5);
    EXPECT_THAT(callback->events(), ElementsAre(writeEvent("Log.LogLevel"), readEvent("Log.LogLevel")));
}

// Four threads register, write, read and remove at the same time, while one shared callback stays
// registered throughout and must miss nothing. The value read back is not checked, since another
// thread may have written in between.
TEST(ConfigCallbacks, ServeReadersWritersAndRegistrationsOnManyThreads) {
    kxtest::writeFile(kConfigFileName, kSampleConfig);
    const std::shared_ptr<XmlConfig> config = XmlConfig::getInstance();
    auto callback = std::make_shared<RecordingCallback>();
    config->registerCallBack(callback);
    kxtest::StdoutCapture out;
    constexpr int kRounds = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value, because the loop variable changes while the
        // threads run.
        threads.emplace_back([&config, t] {
            auto own = std::make_shared<RecordingCallback>();
            for (int i = 0; i < kRounds; ++i) {
                config->registerCallBack(own);
                config->setIntValue("Device.QuiloPlus.Depth.FPS", t * 1000 + i);
                int fps = -1;
                config->getIntValue("Device.QuiloPlus.Depth.FPS", fps);
                // Removal lets the same callback register again in the next round; otherwise it
                // would be refused as a duplicate.
                config->deRegisterCallBack(own);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const std::vector<ConfigEvent> events = callback->events();
    // Each round sends one write and one read event, so 4 threads * 100 rounds * 2 gives 800. A
    // lost or doubled event changes the count, and the loop below catches a garbled one.
    EXPECT_EQ(events.size(), 4u * kRounds * 2);
    for (const ConfigEvent& event : events) {
        EXPECT_TRUE(event == writeEvent("Device.QuiloPlus.Depth.FPS") ||
                    event == readEvent("Device.QuiloPlus.Depth.FPS"));
    }
}

}  // namespace
}  // namespace libkxsensor
