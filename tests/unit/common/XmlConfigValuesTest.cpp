// The configuration store's typed values: reading, converting and writing each kind.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <kavrix/XmlConfig.hpp>

#include "ConfigEvents.hpp"
#include "kxtest/TestDirectory.hpp"

namespace libkxsensor {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using Ints = std::vector<int>;
using IntRows = std::vector<std::vector<int>>;

// The sample configuration, found by the default search, with a callback that records events.
class ConfigValues : public testing::Test {
protected:
    // The sample has to be on disk before getInstance() runs, since loading it is part of getting
    // the store. If the load fails, the assertion ends SetUp and the test body does not run.
    void SetUp() override {
        file_ = kxtest::writeFile(kConfigFileName, kSampleConfig);
        config_ = XmlConfig::getInstance();
        ASSERT_TRUE(config_->isLoadDefaultConfigFileSuccessful());
        // The recorder is made and attached only after the load, so what a test takes from it
        // comes from the test's own calls.
        events_ = std::make_shared<RecordingCallback>();
        config_->registerCallBack(events_);
    }

    // The text at a path, read without sending an event to the recorder.
    std::string textAt(const std::string& path) {
        // The recorder is detached for the read and attached again afterwards. Without this,
        // checking the stored text inside a loop would put an extra read event into the next
        // take().
        config_->deRegisterCallBack(events_);
        // A failed read leaves its output alone, so this marker comes back when the path has no
        // text and shows up as a mismatch in the caller.
        std::string text = "<none>";
        config_->getStringValue(path, text);
        config_->registerCallBack(events_);
        return text;
    }

    // Writes the configuration as it stands in memory to a separate file in the current directory
    // and returns that file's whole text. The text is returned instead of the path because a
    // second call in the same test reuses the name, and the earlier text must survive for
    // comparison.
    std::string savedFile() {
        std::string path = (fs::current_path() / "saved.xml").string();
        config_->deRegisterCallBack(events_);
        config_->saveConfigFile(path);
        config_->registerCallBack(events_);
        std::ifstream in(path);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }

    // Where the sample was written, kept so that a test can read the original file again after
    // changing values in memory.
    fs::path file_;
    std::shared_ptr<XmlConfig> config_;
    // Shared with the store; the same pointer is needed to detach the recorder and to attach it
    // again.
    std::shared_ptr<RecordingCallback> events_;
};

// Each successful read sends one event carrying the path, in the order of the calls. The outputs
// start with values other than the expected ones, so a getter that returns true without writing
// would be noticed.
TEST_F(ConfigValues, ReadsTheKeysTheLibraryUses) {
    int level = -1;
    EXPECT_TRUE(config_->getIntValue("Log.LogLevel", level));
    EXPECT_EQ(level, 2);
    std::string directory;
    EXPECT_TRUE(config_->getStringValue("Log.OutPutDir", directory));
    EXPECT_EQ(directory, "Log/");
    int width = 0;
    EXPECT_TRUE(config_->getIntValue("Device.QuiloPlus.Depth.Width", width));
    EXPECT_EQ(width, 640);
    std::string format;
    EXPECT_TRUE(config_->getStringValue("Device.QuiloPlus.Depth.Format", format));
    EXPECT_EQ(format, "Y16");
    EXPECT_THAT(events_->take(),
                ElementsAre(readEvent("Log.LogLevel"), readEvent("Log.OutPutDir"),
                            readEvent("Device.QuiloPlus.Depth.Width"), readEvent("Device.QuiloPlus.Depth.Format")));
}

// Empty pieces between dots are skipped, so "..Log...LogLevel.." is looked up as Log, then
// LogLevel. The event still carries the path exactly as the caller wrote it, not the shortened
// form.
TEST_F(ConfigValues, IgnoresLeadingDoubledAndTrailingDots) {
    for (const std::string path : {".Log.LogLevel", "Log..LogLevel", "Log.LogLevel.", "..Log...LogLevel.."}) {
        SCOPED_TRACE(path);
        int level = -1;
        EXPECT_TRUE(config_->getIntValue(path, level));
        EXPECT_EQ(level, 2);
        EXPECT_THAT(events_->take(), ElementsAre(readEvent(path)));
    }
}

// Lookup fails before any conversion, so the reason is the same whichever getter asks, and the
// output keeps what it held.
TEST_F(ConfigValues, ReportsPathsThatNameNoValue) {
    struct Case {
        std::string path;
        std::string reason;
    };
    // The reason tells where the lookup stopped: no path at all, a path of dots only, an element
    // that is not found, or a last element that has no text of its own. A missing element is named
    // by its own piece and not by the full path, so "Log.LogLevel.Deeper" reports just Deeper.
    // Names are matched with case, which is why "log" is not found although "Log" is.
    const Case cases[] = {
        {"", "nodePathName: nodePath is empty!"},
        {"...", "nodePathName:... nodePath is not right!"},
        {"Log", "nodePathName:Log is not Text Node or has no message!"},
        {"Log.Missing", "node:Missing is not exist !"},
        {"Missing.LogLevel", "node:Missing is not exist !"},
        {"log.LogLevel", "node:log is not exist !"},
        {"Config.Log.LogLevel", "node:Config is not exist !"},  // the root is not part of a path
        {"Log.LogLevel.Deeper", "node:Deeper is not exist !"},
        {"Values.Empty", "nodePathName:Values.Empty is not Text Node or has no message!"},
        {"Values.Nested", "nodePathName:Values.Nested is not Text Node or has no message!"},
        {"Values.Commented", "nodePathName:Values.Commented is not Text Node or has no message!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("path '" + c.path + "'");
        // Both presets must survive the failed calls; they differ from anything the sample could
        // give by accident, such as 0 or an empty string.
        int value = -1;
        EXPECT_FALSE(config_->getIntValue(c.path, value));
        EXPECT_EQ(value, -1);
        std::string text = "preset";
        EXPECT_FALSE(config_->getStringValue(c.path, text));
        EXPECT_EQ(text, "preset");
        // One error comes from the int getter and one from the string getter. take() also empties
        // the recorder, so the next case starts from nothing.
        EXPECT_THAT(events_->take(), ElementsAre(errorEvent(c.reason), errorEvent(c.reason)));
    }
}

// Twelve getters are called once each on valid text, and each must send a read event and nothing
// else. One text can serve several kinds: Values.Half is read as float and as double, and
// Values.Grid in three shapes.
TEST_F(ConfigValues, ConvertsEachKindOfValue) {
    bool flag = false;
    EXPECT_TRUE(config_->getBooleanValue("Values.Flag", flag));
    EXPECT_TRUE(flag);
    // Spaces around a number are dropped before it is converted; a tab is not, as the failing
    // Values.Tabbed read shows.
    int spaced = 0;
    EXPECT_TRUE(config_->getIntValue("Values.Spaced", spaced));
    EXPECT_EQ(spaced, 12);
    float half = 0;
    EXPECT_TRUE(config_->getFloatValue("Values.Half", half));
    // Exact comparison is fine here because 0.5 has an exact binary form in both float and double.
    EXPECT_EQ(half, 0.5f);
    double halfDouble = 0;
    EXPECT_TRUE(config_->getDoubleValue("Values.Half", halfDouble));
    EXPECT_EQ(halfDouble, 0.5);
    std::string text;
    EXPECT_TRUE(config_->getStringValue("Values.Text", text));
    EXPECT_EQ(text, " spaced <a&b> ");  // entities decoded, spaces kept
    Ints ints{0};
    EXPECT_TRUE(config_->getIntArrayValue("Values.Ints", ints));
    EXPECT_THAT(ints, ElementsAre(0, 1, 2, 3));  // appended to what the list held
    std::vector<float> floats;
    EXPECT_TRUE(config_->getFloatArrayValue("Values.Floats", floats));
    EXPECT_THAT(floats, ElementsAre(0.5f, 10.0f));
    std::vector<double> doubles;
    EXPECT_TRUE(config_->getDoubleArrayValue("Values.Floats", doubles));
    EXPECT_THAT(doubles, ElementsAre(0.5, 10.0));
    // Elements are split at the comma alone, so the space after it stays part of the second
    // string.
    std::vector<std::string> strings;
    EXPECT_TRUE(config_->getStringArrayValue("Values.Strings", strings));
    EXPECT_THAT(strings, ElementsAre("a", " b"));
    // The text holds six numbers in one flat list, and the caller's row and column counts decide
    // how it is cut, row by row. 2 x 3, 3 x 2 and 6 x 1 all fit because each product is six.
    IntRows grid;
    EXPECT_TRUE(config_->getIntMatrixValue("Values.Grid", 2, 3, grid));
    EXPECT_EQ(grid, (IntRows{{1, 2, 3}, {4, 5, 6}}));
    std::vector<std::vector<float>> floatGrid;
    EXPECT_TRUE(config_->getFloatMatrixValue("Values.Grid", 3, 2, floatGrid));
    EXPECT_EQ(floatGrid, (std::vector<std::vector<float>>{{1, 2}, {3, 4}, {5, 6}}));
    std::vector<std::vector<double>> doubleGrid;
    EXPECT_TRUE(config_->getDoubleMatrixValue("Values.Grid", 6, 1, doubleGrid));
    EXPECT_EQ(doubleGrid.size(), 6u);
    const std::vector<ConfigEvent> events = events_->take();
    // A wrong count ends the test here; the loop below then only has to check the type of each
    // event.
    ASSERT_EQ(events.size(), 12u);
    for (const ConfigEvent& event : events) {
        EXPECT_EQ(event.type, XML_CONFIG_EVENT_READ);
    }
}

// Runs the text "abc" through every kind of getter. The element exists and has text, so the
// failure comes from the conversion, and the message names the text and the kind.
TEST_F(ConfigValues, ReportsTextThatDoesNotConvertWithItsKind) {
    // Each output starts with a value that is neither empty nor zero, so the checks at the end can
    // tell an output that was left alone from one that was overwritten. The boolean keeps its
    // true, while the three plain numbers become 0.
    bool flag = true;
    int number = -1;
    float single = -1;
    double real = -1;
    Ints ints{7};
    std::vector<float> floats{7};
    std::vector<double> doubles{7};
    std::vector<std::string> strings{"7"};
    IntRows intGrid{{7}};
    std::vector<std::vector<float>> floatGrid{{7}};
    std::vector<std::vector<double>> doubleGrid{{7}};
    // The lambdas capture the outputs by reference, so what the getters leave behind can be
    // inspected after the loop. The first member of each pair is the word expected in the error
    // message.
    const std::vector<std::pair<const char*, std::function<bool()>>> getters = {
        {"Boolean", [&] { return config_->getBooleanValue("Values.Word", flag); }},
        {"Int", [&] { return config_->getIntValue("Values.Word", number); }},
        {"Float", [&] { return config_->getFloatValue("Values.Word", single); }},
        {"Double", [&] { return config_->getDoubleValue("Values.Word", real); }},
        {"IntArray", [&] { return config_->getIntArrayValue("Values.Word", ints); }},
        {"FloatArray", [&] { return config_->getFloatArrayValue("Values.Word", floats); }},
        {"DoubleArray", [&] { return config_->getDoubleArrayValue("Values.Word", doubles); }},
        {"StringArray", [&] { return config_->getStringArrayValue("Values.Word", strings); }},
        {"IntMatrix", [&] { return config_->getIntMatrixValue("Values.Word", 1, 1, intGrid); }},
        {"FloatMatrix", [&] { return config_->getFloatMatrixValue("Values.Word", 1, 1, floatGrid); }},
        {"DoubleMatrix", [&] { return config_->getDoubleMatrixValue("Values.Word", 1, 1, doubleGrid); }},
    };
    for (const auto& [kind, get] : getters) {
        SCOPED_TRACE(kind);
        EXPECT_FALSE(get());
        // The blank after "failed!" is part of the message, and the comparison is exact.
        EXPECT_THAT(events_->take(), ElementsAre(errorEvent(std::string("text:abc convert ") + kind + " failed! ")));
    }
    // What the outputs hold afterwards: the number read from the start of the text, 0 for none;
    // lists and matrices without brackets are left alone.
    EXPECT_TRUE(flag);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(single, 0);
    EXPECT_EQ(real, 0);
    EXPECT_THAT(ints, ElementsAre(7));
    EXPECT_THAT(strings, ElementsAre("7"));
    EXPECT_EQ(intGrid, (IntRows{{7}}));
}

// A false result does not mean that the output is unchanged. Callers that need the old value after
// a failure have to keep a copy, and these cases pin down what is left for a number, a list and a
// matrix.
TEST_F(ConfigValues, LeavesTheDesignedPartialResultsAfterAFailure) {
    int number = -1;
    EXPECT_FALSE(config_->getIntValue("Values.Bad", number));
    // "12abc" starts with a number, so 12 is stored even though the rest of the text makes the
    // call fail.
    EXPECT_EQ(number, 12);
    EXPECT_FALSE(config_->getIntValue("Values.Tabbed", number));  // only spaces are trimmed
    // A failed element empties the whole list, including the 7 that was there before the call.
    // This differs from a successful read, which appends.
    Ints ints{7};
    EXPECT_FALSE(config_->getIntArrayValue("Values.Broken", ints));
    EXPECT_TRUE(ints.empty());
    // Rows are added one at a time. From "[1,2,x,4]" as 2 x 2, the row {1, 2} is complete and is
    // added behind {7}; the second row fails at x and is not added.
    IntRows grid{{7}};
    EXPECT_FALSE(config_->getIntMatrixValue("Values.Broken", 2, 2, grid));
    EXPECT_EQ(grid, (IntRows{{7}, {1, 2}}));
    // Here the size is wrong from the start: 3 x 3 needs nine numbers and the text has six. No row
    // is added, so the matrix stays as it was.
    IntRows wrongSize{{7}};
    EXPECT_FALSE(config_->getIntMatrixValue("Values.Grid", 3, 3, wrongSize));
    EXPECT_EQ(wrongSize, (IntRows{{7}}));
    EXPECT_THAT(events_->take(),
                ElementsAre(errorEvent("text:12abc convert Int failed! "), errorEvent("text:\t12 convert Int failed! "),
                            errorEvent("text:[1,2,x,4] convert IntArray failed! "),
                            errorEvent("text:[1,2,x,4] convert IntMatrix failed! "),
                            errorEvent("text:[1,2,3,4,5,6] convert IntMatrix failed! ")));
}

// All cases write to the same element one after another, so each also replaces the text of the
// case before it.
TEST_F(ConfigValues, WritesEachKindInItsTextForm) {
    // A setter is wrapped so that the loop can supply the path; text is what a string read must
    // return afterwards.
    struct Case {
        const char* name;
        std::function<bool(const std::string&)> set;
        const char* text;
    };
    // Numbers are written with six significant digits, and the exponent form takes over for very
    // large or small values. So 3.14159265 becomes 3.14159, 999999.5 rounds up to 1e+06, and
    // 0.0001 stays plain while 0.00001 turns into 1e-05.
    const Case cases[] = {
        {"bool true", [&](const std::string& p) { return config_->setBooleanValue(p, true); }, "1"},
        {"bool false", [&](const std::string& p) { return config_->setBooleanValue(p, false); }, "0"},
        {"int", [&](const std::string& p) { return config_->setIntValue(p, -42); }, "-42"},
        {"float", [&](const std::string& p) { return config_->setFloatValue(p, 0.1f); }, "0.1"},
        {"double pi", [&](const std::string& p) { return config_->setDoubleValue(p, 3.14159265); }, "3.14159"},
        {"double million", [&](const std::string& p) { return config_->setDoubleValue(p, 1e6); }, "1e+06"},
        {"double small", [&](const std::string& p) { return config_->setDoubleValue(p, 0.0001); }, "0.0001"},
        {"double smaller", [&](const std::string& p) { return config_->setDoubleValue(p, 0.00001); }, "1e-05"},
        {"double whole", [&](const std::string& p) { return config_->setDoubleValue(p, 250.0); }, "250"},
        {"double rounded", [&](const std::string& p) { return config_->setDoubleValue(p, 999999.5); }, "1e+06"},
        {"string", [&](const std::string& p) { return config_->setStringValue(p, " a<b "); }, " a<b "},
        {"int array",
         [&](const std::string& p) {
             // Lists are put in brackets and joined by a comma with no space.
             return config_->setIntArrayValue(p, {1, 2, 3});
         },
         "[1,2,3]"},
        {"float array",
         [&](const std::string& p) {
             return config_->setFloatArrayValue(p, {0.5f, 2.0f});
         },
         "[0.5,2]"},
        {"double array",
         [&](const std::string& p) {
             return config_->setDoubleArrayValue(p, {1e-7, -3});
         },
         "[1e-07,-3]"},
        {"string array",
         [&](const std::string& p) {
             // The space in the result belongs to the second string; the separator adds none.
             return config_->setStringArrayValue(p, {"a", " b"});
         },
         "[a, b]"},
        {"int matrix",
         [&](const std::string& p) {
             // A matrix is flattened row by row into the same form as a list. Its shape is not
             // stored, so whoever reads it has to know the row and column counts.
             return config_->setIntMatrixValue(p, {{1, 2}, {3, 4}});
         },
         "[1,2,3,4]"},
        {"float matrix",
         [&](const std::string& p) {
             return config_->setFloatMatrixValue(p, {{0.25f}, {4.0f}});
         },
         "[0.25,4]"},
        {"double matrix",
         [&](const std::string& p) {
             return config_->setDoubleMatrixValue(p, {{1.5, 2.5}});
         },
         "[1.5,2.5]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.set("Values.Word"));
        EXPECT_THAT(events_->take(), ElementsAre(writeEvent("Values.Word")));
        // Reading through textAt() keeps the recorder empty, so the next round sees only its own
        // write event.
        EXPECT_EQ(textAt("Values.Word"), c.text);
    }
}

// Goes through setter and getter for values whose text form loses something: the shape of a matrix
// and the later digits of a double.
TEST_F(ConfigValues, ReadsBackWhatItWrote) {
    ASSERT_TRUE(config_->setIntMatrixValue("Values.Grid", {{1, 2}, {3, 4}}));
    IntRows grid;
    EXPECT_TRUE(config_->getIntMatrixValue("Values.Grid", 2, 2, grid));
    EXPECT_EQ(grid, (IntRows{{1, 2}, {3, 4}}));
    // 3 x 2 asks for six numbers, but the matrix just written left only four.
    IntRows tooMany;
    EXPECT_FALSE(config_->getIntMatrixValue("Values.Grid", 3, 2, tooMany));
    ASSERT_TRUE(config_->setBooleanValue("Values.Flag", false));
    bool flag = true;
    EXPECT_TRUE(config_->getBooleanValue("Values.Flag", flag));
    EXPECT_FALSE(flag);
    ASSERT_TRUE(config_->setDoubleValue("Values.Half", 2.0 / 3.0));
    double third = 0;
    EXPECT_TRUE(config_->getDoubleValue("Values.Half", third));
    // The text holds six digits, so the value read back is 0.666667 and not the 2.0 / 3.0 that was
    // set.
    EXPECT_EQ(third, 0.666667);
    EXPECT_THAT(events_->take(),
                ElementsAre(writeEvent("Values.Grid"), readEvent("Values.Grid"),
                            errorEvent("text:[1,2,3,4] convert IntMatrix failed! "), writeEvent("Values.Flag"),
                            readEvent("Values.Flag"), writeEvent("Values.Half"), readEvent("Values.Half")));
}

// A setter replaces the text of an element that already has some. Every other target is refused
// with one error event, and the saved form of the configuration must be the same before and after.
TEST_F(ConfigValues, SettersNeverCreateElementsNorFillEmptyOnes) {
    const std::string before = savedFile();
    struct Case {
        const char* name;
        std::function<bool()> set;
        std::string reason;
    };
    // Some cases have two faults at once and so fix the order of the checks: an empty path is
    // reported before an empty text, and an empty text before a path of dots only. An empty list
    // or matrix counts as an empty value, so no "[]" is written.
    const Case cases[] = {
        {"empty path", [&] { return config_->setIntValue("", 1); }, "nodePathName: nodePath is empty!"},
        {"empty path and text", [&] { return config_->setStringValue("", ""); }, "nodePathName: nodePath is empty!"},
        {"empty string", [&] { return config_->setStringValue("Values.Word", ""); },
         "nodePathName:Values.Word setValue is empty!"},
        {"empty array", [&] { return config_->setIntArrayValue("Values.Ints", {}); },
         "nodePathName:Values.Ints setValue is empty!"},
        {"empty string array", [&] { return config_->setStringArrayValue("Values.Strings", {}); },
         "nodePathName:Values.Strings setValue is empty!"},
        {"matrix without rows", [&] { return config_->setDoubleMatrixValue("Values.Grid", {}); },
         "nodePathName:Values.Grid setValue is empty!"},
        {"empty text before dots", [&] { return config_->setStringValue("..", ""); },
         "nodePathName:.. setValue is empty!"},
        {"dots only", [&] { return config_->setIntValue("..", 1); }, "nodePathName:.. nodePath is not right!"},
        {"missing element", [&] { return config_->setIntValue("Log.Created", 1); }, "node:Created is not exist !"},
        {"empty element", [&] { return config_->setIntValue("Values.Empty", 1); },
         "nodePathName:Values.Empty is not Text Node!"},
        {"element with children", [&] { return config_->setIntValue("Values.Nested", 1); },
         "nodePathName:Values.Nested is not Text Node!"},
        {"comment first", [&] { return config_->setIntValue("Values.Commented", 1); },
         "nodePathName:Values.Commented is not Text Node!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.set());
        EXPECT_THAT(events_->take(), ElementsAre(errorEvent(c.reason)));
    }
    // Comparing the full saved text also catches an element created along the way, which the error
    // events alone would not show.
    EXPECT_EQ(savedFile(), before);
}

// A setter changes the store in memory only. The original file still has level 2 after the call,
// and level 3 appears in the copy written by savedFile().
TEST_F(ConfigValues, ChangesReachTheFileOnlyWhenSaved) {
    ASSERT_TRUE(config_->setIntValue("Log.LogLevel", 3));
    std::ifstream unchanged(file_);
    std::stringstream content;
    content << unchanged.rdbuf();
    EXPECT_NE(content.str().find("<LogLevel>2</LogLevel>"), std::string::npos);
    EXPECT_NE(savedFile().find("<LogLevel>3</LogLevel>"), std::string::npos);
}

}  // namespace
}  // namespace libkxsensor
