// kavrix-emulate: runs an unchanged program against emulated cameras, under the umockdev preload
// and the emulator's preload library, with the cameras, rates, faults and hot-plug events asked for.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include <unistd.h>

#include "LaunchRequest.hpp"
#include "kxemu/CameraSelection.hpp"
#include "kxemu/EmulationPlan.hpp"

namespace {

// Turns the command line into environment variables and then replaces itself with the requested
// program, so the emulation itself happens in the libraries preloaded into that program. The
// options become a LaunchRequest, which is checked by building a plan whose result is dropped, and
// both libraries are probed before the environment is touched. Only then are the variables and
// LD_PRELOAD set and execvp called. A request refused on the way ends with status 2 and a message
// before the program runs.
constexpr int kUsageError = 2;
constexpr int kCannotRun = 127;

constexpr const char* kUsage =
    R"(usage: kavrix-emulate [options] [--] program [arguments...]
Runs the program against emulated Kavrix cameras.
  --camera FAMILY[:PID[:SERIAL]]  plug a camera in before the program starts (repeatable);
                                  families quilo, quilo2, tof, bellwick, boot; PID in hexadecimal
  --fps N|max                     every video stream at N frames per second, or as fast as taken
  --imu-rate HZ                   motion reports per second of every inertial unit (default 200)
  --fault NAME[:COUNT][@SECONDS]  script a fault on every camera attached then (repeatable):
                                  lost-frames:N, command-error:N, command-stall:N, flash-erase:N,
                                  flash-write:K, flash-verify:K, bulk-refused:K, imu-stall:N
  --attach CAMERA@SECONDS         plug a further camera in while the program runs
  --detach INDEX@SECONDS          unplug a camera (numbered from 0 in the order named, the
                                  --camera ones first) while the program runs
  -h, --help                      this text
)";

// Every variable the emulator preload reads; those not asked for are cleared.
constexpr const char* kPreloadVariables[] = {kxemu::kCameraSelectionVariable, kxemu::kFrameRateVariable,
                                             kxemu::kMotionRateVariable, kxemu::kFaultsVariable,
                                             kxemu::kHotPlugVariable};

int refuse(const std::string& why) {
    std::fprintf(stderr, "kavrix-emulate: %s\n(kavrix-emulate --help tells the options)\n", why.c_str());
    return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
    kxemu::LaunchRequest request;
    try {
        request = kxemu::parseLaunchArguments(std::vector<std::string>(argv + 1, argv + argc));
        if (request.help) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // A trial run of the parser the preload uses, for its exceptions alone: a bad rate or
        // fault is reported here as a usage error and not inside the started program. The lambda
        // answers null for a variable not asked for, as the cleared environment will.
        kxemu::makeEmulationPlan([&request](const char* name) -> const char* {
            const auto value = request.variables.find(name);
            return value == request.variables.end() ? nullptr : value->second.c_str();
        });
    } catch (const std::exception& e) {
        return refuse(e.what());
    }
    // The dynamic loader only warns about a preload library it cannot open and carries on, so
    // without this check the program would start with no emulated cameras.
    for (const char* library : {KX_UMOCKDEV_PRELOAD, KX_EMULATOR_PRELOAD}) {
        if (access(library, R_OK) != 0) {
            return refuse(std::string("cannot read the preload library ") + library + ": " + std::strerror(errno));
        }
    }

    for (const char* variable : kPreloadVariables) {
        const auto value = request.variables.find(variable);
        if (value == request.variables.end()) {
            unsetenv(variable);
        } else {
            setenv(variable, value->second.c_str(), 1);
        }
    }
    // Makes the preload end the program when umockdev is not active, where it would otherwise warn
    // and go on.
    setenv("KX_EMULATED_NEED_USB", "1", 1);
    std::string preload = std::string(KX_UMOCKDEV_PRELOAD) + ":" + KX_EMULATOR_PRELOAD;
    // Libraries the caller already preloads are kept, but behind these two, which therefore come
    // first in symbol lookup.
    if (const char* earlier = std::getenv("LD_PRELOAD"); earlier != nullptr && earlier[0] != '\0') {
        preload += std::string(":") + earlier;
    }
    setenv("LD_PRELOAD", preload.c_str(), 1);

    std::vector<char*> program;
    // The pointers lead into request.program, which must stay unchanged until execvp has taken
    // them.
    for (std::string& argument : request.program) {
        program.push_back(argument.data());
    }
    program.push_back(nullptr);
    execvp(program[0], program.data());
    std::fprintf(stderr, "kavrix-emulate: cannot run %s: %s\n", program[0], std::strerror(errno));
    return kCannotRun;
}
