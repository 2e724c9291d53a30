// The emulator's preload library: loaded into an unchanged program beside the umockdev preload,
// it plugs the cameras that KX_EMULATED_CAMERAS names in on every side before the program runs,
// carries out the rest of the plan its environment gives (EmulationPlan.hpp) while it runs, and
// unplugs the cameras when it exits. The program lets go of the SDK's contexts before it exits.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include <unistd.h>

#include "ProgramEmulation.hpp"
#include "kxemu/EmulationPlan.hpp"

namespace {

// Set by the launcher: without the umockdev preload the program is refused.
constexpr const char* kNeedUsbVariable = "KX_EMULATED_NEED_USB";

kxemu::ProgramEmulation* processEmulation = nullptr;

// Registered once the cameras are in, so it runs before the exit handlers of everything that was
// already there when the program started (the stand-in's device host among them).
void unplugCameras() {
    delete processEmulation;
    processEmulation = nullptr;
}

[[noreturn]] void refuseToRun(const char* why) {
    std::fprintf(stderr, "kxemu preload: %s\n", why);
    _exit(2);
}

// Runs before the initialisers of the objects linked after this one into the library, so the
// emulator code it calls keeps its statics function-local.
__attribute__((constructor)) void plugSelectedCameras() {
    try {
        const char* needUsb = std::getenv(kNeedUsbVariable);
        processEmulation =
            new kxemu::ProgramEmulation(kxemu::makeEmulationPlan(std::getenv), needUsb != nullptr && needUsb[0] == '1');
    } catch (const std::exception& e) {
        refuseToRun(e.what());
    }
    std::atexit(unplugCameras);
}

}  // namespace
