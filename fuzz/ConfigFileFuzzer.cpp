// Configuration files: loading any bytes, then reading, writing and saving every value the
// document offers two levels below its root.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzEnvironment.hpp"

#include <tinyxml2.h>
#include <kavrix/XmlConfig.hpp>

using namespace libkxsensor;

namespace {

// Both paths are set once in LLVMFuzzerInitialize(), which libFuzzer calls before the first input,
// and are reused by every run.
std::string configPath;
std::string savedPath;

// Lists each child before its own children, so a root holding a with b inside gives "a" and "a.b".
// Both loops stop at 32 paths, which bounds the work on a large document. The root must not be
// null.
std::vector<std::string> pathsBelow(const tinyxml2::XMLElement* root) {
    std::vector<std::string> paths;
    for (const tinyxml2::XMLElement* first = root->FirstChildElement(); first != nullptr && paths.size() < 32;
         first = first->NextSiblingElement()) {
        paths.emplace_back(first->Name());
        for (const tinyxml2::XMLElement* second = first->FirstChildElement(); second != nullptr && paths.size() < 32;
             second = second->NextSiblingElement()) {
            paths.push_back(std::string(first->Name()) + "." + second->Name());
        }
    }
    return paths;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    configPath = (fuzzTemporaryFolder() / "config.xml").string();
    savedPath = (fuzzTemporaryFolder() / "config.saved.xml").string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (FILE* file = std::fopen(configPath.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    const std::shared_ptr<XmlConfig> config = XmlConfig::getInstance();
    // A refused file ends the run here, before pathsBelow() dereferences the root element.
    if (!config->loadConfigFile(configPath)) {
        return 0;
    }
    // The paths are copied strings, not element pointers, so the setters below can change the
    // document while the loop runs.
    for (const std::string& path : pathsBelow(config->getRootElement())) {
        std::string text;
        int number = 0;
        double real = 0;
        std::vector<float> floats;
        std::vector<std::string> strings;
        std::vector<std::vector<int>> grid;
        // Every path is read as every type, whatever its text holds. Results are ignored, and the
        // variables keep usable defaults for the setters.
        config->getStringValue(path, text);
        config->getIntValue(path, number);
        config->getDoubleValue(path, real);
        config->getFloatArrayValue(path, floats);
        config->getStringArrayValue(path, strings);
        config->getIntMatrixValue(path, 2, 2, grid);
        config->setStringValue(path, text);
        config->setDoubleValue(path, real);
    }
    config->saveConfigFile(savedPath);
    // Loading the saved file puts the writer's own output through the parser.
    config->loadConfigFile(savedPath);
    return 0;
}
