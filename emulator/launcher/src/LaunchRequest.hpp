#pragma once

// What kavrix-emulate was asked to do: the emulator preload's variables and the program to run.

#include <map>
#include <string>
#include <vector>

namespace kxemu {

struct LaunchRequest {
    bool help = false;
    std::map<std::string, std::string> variables;  // the emulator preload's environment
    std::vector<std::string> program;              // the program and its arguments
};

// Reads the launcher's arguments (without its own name). Raises std::invalid_argument for an
// unknown option, an option without its value, or no program.
LaunchRequest parseLaunchArguments(const std::vector<std::string>& arguments);

}  // namespace kxemu
