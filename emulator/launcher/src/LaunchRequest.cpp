// The arguments of kavrix-emulate turned into the emulator preload's variables and a program.
#include "LaunchRequest.hpp"

#include <stdexcept>

#include "kxemu/CameraSelection.hpp"
#include "kxemu/EmulationPlan.hpp"

namespace kxemu {

namespace {

struct Option {
    const char* name;
    const char* variable;
    const char* prefix;  // put before the value in the variable
    bool repeats;        // values are joined with commas
};

const Option kOptions[] = {
    {"--camera", kCameraSelectionVariable, "", true}, {"--fps", kFrameRateVariable, "", false},
    {"--imu-rate", kMotionRateVariable, "", false},   {"--fault", kFaultsVariable, "", true},
    {"--attach", kHotPlugVariable, "attach:", true},  {"--detach", kHotPlugVariable, "detach:", true},
};

const Option* optionNamed(const std::string& name) {
    for (const Option& option : kOptions) {
        if (name == option.name) {
            return &option;
        }
    }
    return nullptr;
}

}  // namespace

LaunchRequest parseLaunchArguments(const std::vector<std::string>& arguments) {
    LaunchRequest request;
    size_t i = 0;
    while (i < arguments.size()) {
        const std::string& argument = arguments[i];
        if (argument == "--") {
            ++i;
            break;
        }
        if (argument == "-h" || argument == "--help") {
            request.help = true;
            return request;
        }
        if (!argument.starts_with("-")) {
            break;
        }
        const size_t equals = argument.find('=');
        const Option* option = optionNamed(argument.substr(0, equals));
        if (option == nullptr) {
            throw std::invalid_argument("unknown option " + argument);
        }
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            throw std::invalid_argument(std::string(option->name) + " needs a value");
        }
        std::string& variable = request.variables[option->variable];
        if (!variable.empty() && !option->repeats) {
            throw std::invalid_argument(std::string(option->name) + " given twice");
        }
        variable += (variable.empty() ? "" : ",") + std::string(option->prefix) + value;
        ++i;
    }
    request.program.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
    if (request.program.empty()) {
        throw std::invalid_argument("no program to run");
    }
    return request;
}

}  // namespace kxemu
