// The library's XML configuration store: one process-wide document, found and loaded on first
// use, with typed values on dotted element paths such as "Log.LogLevel". No operation throws:
// each returns its result and reports what happened to the registered callbacks.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <kavrix/KXExport.h>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

namespace libkxsensor {

enum EventType {
    XML_CONFIG_EVENT_READ = 1,   // a getter delivered a value; message: the dotted path
    XML_CONFIG_EVENT_WRITE = 2,  // a setter stored a value; message: the dotted path
    XML_CONFIG_EVENT_SAVE = 3,   // the document was saved; message: the path saved to
    XML_CONFIG_EVENT_ERROR = 4   // a read, write or save failed; message: the reason
};

// Implemented by the application. Events arrive on the thread of the operation, while the store
// is locked; a callback may use the store and change the callback list.
class KX_API ICallback {
public:
    virtual ~ICallback() = default;
    virtual void notify(EventType type, std::string message) = 0;
};

class KX_API XmlConfig {
public:
    // The construction tag; only the store makes one, so the process keeps its one document.
    struct NullStruction {
    private:
        NullStruction() {}
        friend class XmlConfig;
    };

    // The process's one store; the first call searches and loads "KavrixSDKConfig_v1.0.xml".
    static std::shared_ptr<XmlConfig> getInstance();

    // Public for the shared-pointer factory; only getInstance has the tag to call it with.
    explicit XmlConfig(NullStruction);
    ~XmlConfig();
    XmlConfig(const XmlConfig&) = delete;
    XmlConfig& operator=(const XmlConfig&) = delete;

    // A file that exists, parses and has a root element replaces the document; otherwise
    // nothing changes. Loading sends no event.
    bool loadConfigFile(const std::string& path);
    bool loadConfigFile(const std::wstring& path);

    // Writes the document to the path (or to the file in use); the file in use stays the same.
    bool saveConfigFile(std::string& path);
    bool saveConfigFile(std::wstring& path);
    bool saveConfigFile();

    // The number of registrations so far, or -1 for a null or already registered callback.
    int registerCallBack(std::shared_ptr<ICallback> callback);
    void deRegisterCallBack(std::shared_ptr<ICallback> callback);
    void clear();

    bool isLoadDefaultConfigFileSuccessful() const;
    // The loaded document's root element (null while nothing is loaded); replaced by the next load.
    tinyxml2::XMLElement* getRootElement() const;

    bool getBooleanValue(const std::string& path, bool& value);
    bool getIntValue(const std::string& path, int& value);
    bool getFloatValue(const std::string& path, float& value);
    bool getDoubleValue(const std::string& path, double& value);
    bool getStringValue(const std::string& path, std::string& value);
    bool getIntArrayValue(const std::string& path, std::vector<int>& values);
    bool getFloatArrayValue(const std::string& path, std::vector<float>& values);
    bool getDoubleArrayValue(const std::string& path, std::vector<double>& values);
    bool getStringArrayValue(const std::string& path, std::vector<std::string>& values);
    bool getIntMatrixValue(const std::string& path, int rows, int cols, std::vector<std::vector<int>>& values);
    bool getFloatMatrixValue(const std::string& path, int rows, int cols, std::vector<std::vector<float>>& values);
    bool getDoubleMatrixValue(const std::string& path, int rows, int cols, std::vector<std::vector<double>>& values);

    bool setBooleanValue(const std::string& path, const bool& value);
    bool setIntValue(const std::string& path, const int& value);
    bool setFloatValue(const std::string& path, const float& value);
    bool setDoubleValue(const std::string& path, const double& value);
    bool setStringValue(const std::string& path, const std::string& value);
    bool setIntArrayValue(const std::string& path, const std::vector<int>& values);
    bool setFloatArrayValue(const std::string& path, const std::vector<float>& values);
    bool setDoubleArrayValue(const std::string& path, const std::vector<double>& values);
    bool setStringArrayValue(const std::string& path, const std::vector<std::string>& values);
    bool setIntMatrixValue(const std::string& path, const std::vector<std::vector<int>>& values);
    bool setFloatMatrixValue(const std::string& path, const std::vector<std::vector<float>>& values);
    bool setDoubleMatrixValue(const std::string& path, const std::vector<std::vector<double>>& values);

protected:
    bool loadDefaultConfigPath();
    void invoke(EventType type, const std::string& message);

private:
    bool getTextOfLeafNode(const std::string& path, std::string& text);
    bool setTextOfLeafNode(const std::string& path, const std::string& text);
    // The walk of a dotted path below the root element; reports a missing element.
    tinyxml2::XMLElement* findLeaf(const std::string& path);
    // A typed getter: the text at the path through convert, which fills the caller's output.
    template <typename Convert>
    bool readValue(const std::string& path, const char* kind, Convert convert);
    // A typed setter: the value's text form stored at the path.
    bool writeValue(const std::string& path, const std::string& text);
    bool saveTo(const std::string& path);

    std::atomic<bool> loaded_;
    std::string defaultConfig_;
    std::vector<std::string> configPathVec_;
    std::vector<std::shared_ptr<ICallback>> callBackVec_;
    int callBackCounter_;
    tinyxml2::XMLElement* rootElement_;

    static tinyxml2::XMLDocument* doc_;
    static std::recursive_mutex mutex_;
    static std::shared_ptr<XmlConfig> instancePtr_;
};

}  // namespace libkxsensor
