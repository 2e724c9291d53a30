// The emulator's preload library: loaded into an unchanged program beside the umockdev preload,
// it plugs the cameras that KX_EMULATED_CAMERAS names in on every side before the program runs,
// and unplugs them when it exits. The program lets go of the SDK's contexts before it exits.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include <unistd.h>

#include "kxemu/CameraSelection.hpp"
#include "kxemu/Emulator.hpp"

namespace {

kxemu::Emulator* processEmulator = nullptr;

// Registered once the cameras are in, so it runs before the exit handlers of everything that was
// already there when the program started (the stand-in's device host among them).
void unplugCameras() {
    delete processEmulator;
    processEmulator = nullptr;
}

[[noreturn]] void refuseToRun(const char* why) {
    std::fprintf(stderr, "kxemu preload: %s\n", why);
    _exit(2);
}

// Runs before the initialisers of the objects linked after this one into the library, so the
// emulator code it calls keeps its statics function-local.
__attribute__((constructor)) void plugSelectedCameras() {
    const char* selection = std::getenv(kxemu::kCameraSelectionVariable);
    try {
        const std::vector<kxemu::CameraDescription> cameras =
            kxemu::parseCameraSelection(selection == nullptr ? "" : selection);
        processEmulator = new kxemu::Emulator();
        if (!processEmulator->usbActive()) {
            std::fprintf(stderr, "kxemu preload: the umockdev preload is not loaded; the cameras have no USB side\n");
        }
        for (const kxemu::CameraDescription& camera : cameras) {
            processEmulator->attach(camera);
        }
    } catch (const std::exception& e) {
        refuseToRun(e.what());
    }
    std::atexit(unplugCameras);
}

}  // namespace
