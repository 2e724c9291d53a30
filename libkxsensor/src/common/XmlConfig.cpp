// The XML configuration store: the default-file search, load and save, typed values and callbacks.
#include <kavrix/XmlConfig.hpp>

#include <charconv>
#include <cstdio>

#include <tinyxml2.h>

#include "common/PathUtils.hpp"
#include "common/StringConversion.hpp"

namespace libkxsensor {

// Holds one XML document in memory and serves typed reads and writes of its elements, addressed by
// dotted paths. Getters hand a converter to readValue, which fetches the text through
// getTextOfLeafNode and findLeaf; setters format their value and go through writeValue and
// setTextOfLeafNode. Results are announced to the registered callbacks by invoke. Setters change
// only the document in memory, and a save call is needed to write it out. rootElement_ points into
// doc_, so the two must be replaced together under mutex_.
tinyxml2::XMLDocument* XmlConfig::doc_ = nullptr;
// Has to be recursive: methods that hold it call invoke, which locks it again, and a callback may
// call back into the store on the same thread.
std::recursive_mutex XmlConfig::mutex_;
std::shared_ptr<XmlConfig> XmlConfig::instancePtr_;

namespace {

constexpr const char* kConfigFileName = "KavrixSDKConfig_v1.0.xml";
constexpr const char* kSeparator = "/";
constexpr const char* kParentDirectory = "../";
constexpr const char* kNotLoaded = "Default configuration file do not exist,or load failed!";

using Lock = std::lock_guard<std::recursive_mutex>;

// Entities are translated and white space in text is kept. The default search and loadConfigFile
// both build their document here, so a file reads the same whichever way it is loaded.
std::unique_ptr<tinyxml2::XMLDocument> newDocument() {
    return std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
}

// Text forms of the values: floating point as printf's "%g" would write it, in any locale.
std::string textOf(double value) {
    char buffer[32];
    // Six significant digits are kept, so 1234567.0 becomes 1.23457e+06 and reads back as 1234570.
    // The longest results, such as -1.23457e-308, fit the buffer easily, so the conversion cannot
    // run out of room.
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, written.ptr);
}
// Widening 0.1f gives 0.10000000149..., which six digits bring back to 0.1.
std::string textOf(float value) { return textOf(static_cast<double>(value)); }
std::string textOf(int value) { return std::to_string(value); }
std::string textOf(bool value) { return value ? "1" : "0"; }
std::string textOf(const std::string& value) { return value; }

// "[a,b,c]"; no values give the empty text.
template <typename T>
std::string listText(const std::vector<T>& values) {
    // setTextOfLeafNode refuses empty text, so storing an empty list fails and leaves the old text
    // in place.
    if (values.empty()) {
        return {};
    }
    std::string text = "[";
    for (const T& value : values) {
        text += textOf(value);
        text += ',';
    }
    // The loop leaves a comma at the end, and the bracket takes its place: "[1,2," becomes
    // "[1,2]".
    text.back() = ']';
    return text;
}

// All values row after row, as one list.
template <typename T>
std::string matrixText(const std::vector<std::vector<T>>& rows) {
    // Row lengths are not recorded in the text; whoever reads the matrix back has to supply its
    // dimensions.
    std::vector<T> values;
    for (const std::vector<T>& row : rows) {
        values.insert(values.end(), row.begin(), row.end());
    }
    return listText(values);
}

}  // namespace

std::shared_ptr<XmlConfig> XmlConfig::getInstance() {
    static std::once_flag created;
    // Concurrent first callers wait until the construction is complete. If the constructor throws,
    // the flag stays unset and the next call tries again.
    std::call_once(created, [] {
        const Lock lock(mutex_);
        instancePtr_ = std::make_shared<XmlConfig>(NullStruction{});
    });
    return instancePtr_;
}

XmlConfig::XmlConfig(NullStruction) : loaded_(false), callBackCounter_(0), rootElement_(nullptr) {
    // The document must exist before the search, because loadDefaultConfigPath parses straight
    // into doc_.
    doc_ = newDocument().release();
    loaded_ = loadDefaultConfigPath();
}

XmlConfig::~XmlConfig() {
    // The elements belong to the document, so rootElement_ and any pointer taken from
    // getRootElement die with it.
    delete doc_;
    doc_ = nullptr;
}

bool XmlConfig::loadDefaultConfigPath() {
    const std::string workingDirectory = currentDirectory();
    if (workingDirectory.empty()) {
        return false;
    }
    const std::string here = workingDirectory + kSeparator;
    const std::string parent = here + kParentDirectory;
    // Order is priority. From /opt/app the search tries /opt/app itself, then /opt, /opt/Data,
    // /opt/data, /opt/config and /opt/Config, and last /opt/app/sdcard/Kavrix.
    configPathVec_ = {
        fullPath(here + kConfigFileName),
        fullPath(parent + kConfigFileName),
        fullPath(parent + "Data" + kSeparator + kConfigFileName),
        fullPath(parent + "data" + kSeparator + kConfigFileName),
        fullPath(parent + "config" + kSeparator + kConfigFileName),
        fullPath(parent + "Config" + kSeparator + kConfigFileName),
        fullPath(here + "sdcard" + kSeparator + "Kavrix" + kSeparator + kConfigFileName),
    };
    for (const std::string& candidate : configPathVec_) {
        // A candidate that exists but does not parse is passed over, and the next one is tried.
        // LoadFile clears the document first, so nothing of a failed attempt remains.
        if (fileExists(candidate) && doc_->LoadFile(candidate.c_str()) == tinyxml2::XML_SUCCESS &&
            doc_->RootElement() != nullptr) {
            rootElement_ = doc_->RootElement();
            defaultConfig_ = candidate;
            std::printf("defaultConfig_==%s\n", candidate.c_str());
            return true;
        }
    }
    return false;
}

bool XmlConfig::loadConfigFile(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    const Lock lock(mutex_);
    if (!fileExists(path)) {
        return false;
    }
    // Parsing into a separate document keeps the current configuration intact when the new file is
    // missing or malformed. Such a failure is reported by the result alone, with no event.
    std::unique_ptr<tinyxml2::XMLDocument> document = newDocument();
    if (document->LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS || document->RootElement() == nullptr) {
        return false;
    }
    // This frees every element of the old document, so pointers obtained earlier from
    // getRootElement must not be used after a successful load.
    delete doc_;
    doc_ = document.release();
    // The root is set before loaded_ turns true, because findLeaf dereferences it without a null
    // check and relies on its callers having tested loaded_.
    rootElement_ = doc_->RootElement();
    defaultConfig_ = path;
    loaded_ = true;
    return true;
}

bool XmlConfig::loadConfigFile(const std::wstring& path) { return loadConfigFile(wideToUtf8(path)); }

bool XmlConfig::saveConfigFile(std::string& path) {
    if (!loaded_) {
        invoke(XML_CONFIG_EVENT_ERROR, kNotLoaded);
        return false;
    }
    const Lock lock(mutex_);
    // Saving elsewhere does not change defaultConfig_, so a later save without a path still goes
    // to the file that was loaded.
    return saveTo(path);
}

bool XmlConfig::saveConfigFile(std::wstring& path) {
    std::string utf8 = wideToUtf8(path);
    return saveConfigFile(utf8);
}

bool XmlConfig::saveConfigFile() {
    if (!loaded_) {
        invoke(XML_CONFIG_EVENT_ERROR, kNotLoaded);
        return false;
    }
    const Lock lock(mutex_);
    // The target is the file loaded last: the default found at construction, or whatever
    // loadConfigFile has since put in its place.
    return saveTo(defaultConfig_);
}

// A write or close that fails (a full disk) counts as a failed save.
bool XmlConfig::saveTo(const std::string& path) {
    bool saved = false;
    if (std::FILE* file = std::fopen(path.c_str(), "w")) {
        // The false asks for indented rather than compact output. ferror is tested as well, to
        // catch write errors that the stream has recorded.
        saved = doc_->SaveFile(file, false) == tinyxml2::XML_SUCCESS && std::ferror(file) == 0;
        // fclose stands first so that the file is closed even when writing has failed. Buffered
        // data may reach the disk only here, so its result counts too.
        saved = std::fclose(file) == 0 && saved;
    }
    if (saved) {
        invoke(XML_CONFIG_EVENT_SAVE, path);
    } else {
        invoke(XML_CONFIG_EVENT_ERROR, "savePath:" + path + " fail to save!");
    }
    return saved;
}

int XmlConfig::registerCallBack(std::shared_ptr<ICallback> callback) {
    const Lock lock(mutex_);
    if (!callback) {
        return -1;
    }
    // Duplicates are recognised by pointer, so two equal but separate callback objects can both be
    // registered.
    for (const std::shared_ptr<ICallback>& registered : callBackVec_) {
        if (registered == callback) {
            return -1;
        }
    }
    callBackVec_.push_back(std::move(callback));
    // The number counts successful registrations and is never lowered: a callback that gets 1, is
    // removed and registers again gets at least 2.
    return ++callBackCounter_;
}

void XmlConfig::deRegisterCallBack(std::shared_ptr<ICallback> callback) {
    const Lock lock(mutex_);
    std::erase(callBackVec_, callback);
}

void XmlConfig::clear() {
    const Lock lock(mutex_);
    // Only the callbacks go; the document and the registration counter stay as they are.
    callBackVec_.clear();
}

bool XmlConfig::isLoadDefaultConfigFileSuccessful() const { return loaded_; }

// Null until a file has been loaded. The element still belongs to the store, so the caller must
// not delete it.
tinyxml2::XMLElement* XmlConfig::getRootElement() const { return rootElement_; }

// Callbacks see a copy of the list, so one may register, deregister or clear from notify.
void XmlConfig::invoke(EventType type, const std::string& message) {
    // The lock is held while callbacks run, so other threads that need it wait. A callback that
    // itself waits for such a thread would deadlock.
    const Lock lock(mutex_);
    // The copied shared pointers also keep each callback alive until the loop ends, even if notify
    // removes it from the list.
    const std::vector<std::shared_ptr<ICallback>> callbacks = callBackVec_;
    for (const std::shared_ptr<ICallback>& callback : callbacks) {
        callback->notify(type, message);
    }
    std::printf("callBackVec_.size()====>%zu\n", callBackVec_.size());
}

tinyxml2::XMLElement* XmlConfig::findLeaf(const std::string& path) {
    if (path.empty()) {
        invoke(XML_CONFIG_EVENT_ERROR, "nodePathName:" + path + " nodePath is empty!");
        return nullptr;
    }
    // Empty steps vanish, so A..B means the same as A.B, and a path made only of dots gives no
    // names and is refused below.
    const std::vector<std::string> names = split(path, std::string("."));
    if (names.empty()) {
        invoke(XML_CONFIG_EVENT_ERROR, "nodePathName:" + path + " nodePath is not right!");
        return nullptr;
    }
    // The root's own name is not part of a path: Device.Width looks for Device directly under the
    // root, then for Width inside it.
    tinyxml2::XMLElement* element = rootElement_;
    for (const std::string& name : names) {
        // Takes the first child of that name; later siblings with the same name cannot be reached
        // by a path.
        element = element->FirstChildElement(name.c_str());
        if (element == nullptr) {
            invoke(XML_CONFIG_EVENT_ERROR, "node:" + name + " is not exist !");
            return nullptr;
        }
    }
    return element;
}

bool XmlConfig::getTextOfLeafNode(const std::string& path, std::string& text) {
    const Lock lock(mutex_);
    tinyxml2::XMLElement* leaf = findLeaf(path);
    if (leaf == nullptr) {
        return false;
    }
    // The first child itself must be text. An empty element fails, and so does one that starts
    // with a child element or a comment.
    if (leaf->FirstChild() == nullptr || leaf->FirstChild()->ToText() == nullptr) {
        invoke(XML_CONFIG_EVENT_ERROR, "nodePathName:" + path + " is not Text Node or has no message!");
        return false;
    }
    // The check above guarantees a text node, so GetText does not return null here.
    text = leaf->GetText();
    return true;
}

bool XmlConfig::setTextOfLeafNode(const std::string& path, const std::string& text) {
    const Lock lock(mutex_);
    // An empty path is let through on purpose of the message: findLeaf then reports the path
    // rather than the value.
    if (!path.empty() && text.empty()) {
        invoke(XML_CONFIG_EVENT_ERROR, "nodePathName:" + path + " setValue is empty!");
        return false;
    }
    tinyxml2::XMLElement* leaf = findLeaf(path);
    if (leaf == nullptr) {
        return false;
    }
    // Only existing text can be replaced. Without this check SetText would insert a new text node
    // into an element that is empty or holds other elements.
    if (leaf->FirstChild() == nullptr || leaf->FirstChild()->ToText() == nullptr) {
        invoke(XML_CONFIG_EVENT_ERROR, "nodePathName:" + path + " is not Text Node!");
        return false;
    }
    leaf->SetText(text.c_str());
    return true;
}

// Each call raises exactly one event, an error or a read, because the lookup helpers announce
// their own failures and this method adds nothing to them. convert works on a copy of the text,
// after getTextOfLeafNode has released its lock.
template <typename Convert>
bool XmlConfig::readValue(const std::string& path, const char* kind, Convert convert) {
    if (!loaded_) {
        invoke(XML_CONFIG_EVENT_ERROR, kNotLoaded);
        return false;
    }
    std::string text;
    if (!getTextOfLeafNode(path, text)) {
        return false;
    }
    if (!convert(text)) {
        invoke(XML_CONFIG_EVENT_ERROR, "text:" + text + " convert " + kind + " failed! ");
        return false;
    }
    invoke(XML_CONFIG_EVENT_READ, path);
    return true;
}

// As with reading, one event per call: setTextOfLeafNode has already reported its failure when it
// returns false. The write event means the document in memory has changed, not the file.
bool XmlConfig::writeValue(const std::string& path, const std::string& text) {
    if (!loaded_) {
        invoke(XML_CONFIG_EVENT_ERROR, kNotLoaded);
        return false;
    }
    if (!setTextOfLeafNode(path, text)) {
        return false;
    }
    invoke(XML_CONFIG_EVENT_WRITE, path);
    return true;
}

bool XmlConfig::getBooleanValue(const std::string& path, bool& value) {
    return readValue(path, "Boolean", [&](const std::string& text) { return toBool(text, value); });
}

// A failed conversion can still change value: the text 12a returns false and leaves 12 there.
bool XmlConfig::getIntValue(const std::string& path, int& value) {
    return readValue(path, "Int", [&](const std::string& text) { return toInt(text, value); });
}

bool XmlConfig::getFloatValue(const std::string& path, float& value) {
    return readValue(path, "Float", [&](const std::string& text) { return toFloat(text, value); });
}

bool XmlConfig::getDoubleValue(const std::string& path, double& value) {
    return readValue(path, "Double", [&](const std::string& text) { return toDouble(text, value); });
}

bool XmlConfig::getStringValue(const std::string& path, std::string& value) {
    return readValue(path, "String", [&](const std::string& text) {
        value = text;
        return true;
    });
}

// Values are added to what the vector already holds, so reading [1,2] twice into the same vector
// gives 1, 2, 1, 2. Pass an empty one for a fresh result.
bool XmlConfig::getIntArrayValue(const std::string& path, std::vector<int>& values) {
    return readValue(path, "IntArray", [&](const std::string& text) { return toIntArray(text, values); });
}

bool XmlConfig::getFloatArrayValue(const std::string& path, std::vector<float>& values) {
    return readValue(path, "FloatArray", [&](const std::string& text) { return toFloatArray(text, values); });
}

bool XmlConfig::getDoubleArrayValue(const std::string& path, std::vector<double>& values) {
    return readValue(path, "DoubleArray", [&](const std::string& text) { return toDoubleArray(text, values); });
}

bool XmlConfig::getStringArrayValue(const std::string& path, std::vector<std::string>& values) {
    return readValue(path, "StringArray", [&](const std::string& text) { return toStringArray(text, values); });
}

// rows x cols must equal the number of values. For [1,2,3,4], 2 and 2 append two rows, while 3 and
// 2 fail and leave values unchanged.
bool XmlConfig::getIntMatrixValue(const std::string& path, int rows, int cols, std::vector<std::vector<int>>& values) {
    return readValue(path, "IntMatrix", [&](const std::string& text) { return toIntMatrix(text, rows, cols, values); });
}

bool XmlConfig::getFloatMatrixValue(const std::string& path, int rows, int cols,
                                    std::vector<std::vector<float>>& values) {
    return readValue(path, "FloatMatrix",
                     [&](const std::string& text) { return toFloatMatrix(text, rows, cols, values); });
}

bool XmlConfig::getDoubleMatrixValue(const std::string& path, int rows, int cols,
                                     std::vector<std::vector<double>>& values) {
    return readValue(path, "DoubleMatrix",
                     [&](const std::string& text) { return toDoubleMatrix(text, rows, cols, values); });
}

// Stored as 1 or 0 whatever word the file held before; toBool reads both forms.
bool XmlConfig::setBooleanValue(const std::string& path, const bool& value) { return writeValue(path, textOf(value)); }

bool XmlConfig::setIntValue(const std::string& path, const int& value) { return writeValue(path, textOf(value)); }

bool XmlConfig::setFloatValue(const std::string& path, const float& value) { return writeValue(path, textOf(value)); }

bool XmlConfig::setDoubleValue(const std::string& path, const double& value) { return writeValue(path, textOf(value)); }

// An empty value is refused by setTextOfLeafNode, so a setting cannot be blanked this way.
bool XmlConfig::setStringValue(const std::string& path, const std::string& value) { return writeValue(path, value); }

bool XmlConfig::setIntArrayValue(const std::string& path, const std::vector<int>& values) {
    return writeValue(path, listText(values));
}

bool XmlConfig::setFloatArrayValue(const std::string& path, const std::vector<float>& values) {
    return writeValue(path, listText(values));
}

bool XmlConfig::setDoubleArrayValue(const std::string& path, const std::vector<double>& values) {
    return writeValue(path, listText(values));
}

bool XmlConfig::setStringArrayValue(const std::string& path, const std::vector<std::string>& values) {
    return writeValue(path, listText(values));
}

// Two rows of three are stored as [1,2,3,4,5,6], which reads back equally well as 2 x 3 or 3 x 2.
bool XmlConfig::setIntMatrixValue(const std::string& path, const std::vector<std::vector<int>>& values) {
    return writeValue(path, matrixText(values));
}

bool XmlConfig::setFloatMatrixValue(const std::string& path, const std::vector<std::vector<float>>& values) {
    return writeValue(path, matrixText(values));
}

// Elements are rounded to six significant digits like single values: 0.123456789 is stored as
// 0.123457.
bool XmlConfig::setDoubleMatrixValue(const std::string& path, const std::vector<std::vector<double>>& values) {
    return writeValue(path, matrixText(values));
}

}  // namespace libkxsensor
