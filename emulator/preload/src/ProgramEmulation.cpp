// The emulated cameras of one program run under the emulator preload: its plan carried out.
#include "ProgramEmulation.hpp"

#include <cstdio>
#include <exception>
#include <stdexcept>

#include <unistd.h>

#include "kxemu/FlashFaults.hpp"
#include "platform/winapi/base/ErrorCodes.hpp"

namespace kxemu {

namespace {

// Carries out a finished plan: the constructor plugs in the start cameras, scripts the start
// faults and then starts a thread for the timed events if there are any. That thread uses the same
// attach and script steps as the constructor. The camera table needs no lock, because the
// constructor is done with it before the thread starts and afterwards only the thread uses it. The
// mutex guards just the stop flag, which the destructor sets to end the thread's wait before
// joining it.
constexpr uint16_t kScriptedRefusal = 0x8010;

// What the count means depends on the fault: for some it is how many times to fail, for
// FlashWrite, FlashVerify and BulkRefused it is which request, read or packet fails.
void scriptOn(AttachedCamera& camera, const ScriptedFault& fault) {
    ProtocolEngine& engine = *camera.engine();
    const size_t devices = camera.description().devices.size();
    switch (fault.kind) {
    case FaultKind::LostFrames:
        for (size_t d = 0; d < devices; ++d) {
            for (const UvcFunction& function : camera.description().devices[d].uvc) {
                if (const auto uvc = camera.uvcFunction(function.mi, d)) {
                    uvc->failSamples(0, E_FAIL, fault.count);
                }
            }
        }
        break;
    case FaultKind::CommandError:
        engine.script(
            ProtocolFault{.times = fault.count, .errorCode = kScriptedRefusal, .errorText = "scripted fault"});
        break;
    case FaultKind::CommandStall: engine.script(ProtocolFault{.times = fault.count, .stallRequest = true}); break;
    case FaultKind::FlashErase: {
        ProtocolFault erase = eraseFails();
        erase.times = fault.count;
        engine.script(erase);
        break;
    }
    case FaultKind::FlashWrite: engine.script(flashChunkFails(fault.count)); break;
    case FaultKind::FlashVerify: engine.script(readBackFlipsBit(0, fault.count)); break;
    // refusePacket takes the number of packets to let through first, so bulk-refused:1 skips none
    // and hits the next packet. The parser's refusal of zero keeps the subtraction from wrapping.
    case FaultKind::BulkRefused: camera.bulkReceiver()->refusePacket(fault.count - 1); break;
    case FaultKind::ImuStall:
        for (size_t d = 0; d < devices; ++d) {
            EmulatedUsbDevice* usb = camera.usbDevice(d);
            if (usb != nullptr && usb->description().hid) {
                usb->injectFault(UsbTransfer::Interrupt, UsbFault::Stall, fault.count);
            }
        }
        break;
    }
}

}  // namespace

// The table is sized from plan_, not from the parameter, which has been moved from by then; plan_
// must stay declared before cameras_.
ProgramEmulation::ProgramEmulation(EmulationPlan plan, bool needUsb)
    : plan_(std::move(plan)), cameras_(plan_.cameras.size(), nullptr) {
    if (needUsb && !emulator_.usbActive()) {
        throw std::runtime_error("the umockdev preload is not loaded; the cameras would have no USB side");
    }
    if (!emulator_.usbActive()) {
        std::fprintf(stderr, "kxemu preload: the umockdev preload is not loaded; the cameras have no USB side\n");
    }
    for (size_t i = 0; i < plan_.attachedAtStart; ++i) {
        attach(i);
    }
    // Runs after all start cameras are attached, so that each fault reaches every one of them.
    for (const ScriptedFault& fault : plan_.startFaults) {
        script(fault);
    }
    // Started last, when no later step of the constructor can throw and leave a running thread
    // behind.
    if (!plan_.events.empty()) {
        events_ = std::thread([this] { runEvents(); });
    }
}

ProgramEmulation::~ProgramEmulation() {
    {
        // Setting the flag under the mutex keeps the wake-up from falling between the thread's
        // check of the flag and its sleep, where it would be lost.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (events_.joinable()) {
        // Waits for an event already under way. The thread uses the emulator and the table, so it
        // must have ended before the members are destroyed.
        events_.join();
    }
}

void ProgramEmulation::attach(size_t index) {
    AttachedCamera& camera = emulator_.attach(plan_.cameras[index]);
    cameras_[index] = &camera;
    for (size_t d = 0; d < camera.description().devices.size(); ++d) {
        const UsbDeviceDescription& device = camera.description().devices[d];
        if (plan_.asFastAsTaken) {
            for (const UvcFunction& function : device.uvc) {
                if (const auto uvc = camera.uvcFunction(function.mi, d)) {
                    uvc->setPacing(FramePacing::AsFastAsTaken);
                }
            }
        }
        if (EmulatedUsbDevice* usb = camera.usbDevice(d); usb != nullptr && device.hid) {
            usb->startMotionReports({.rateHz = plan_.motionRateHz});
        }
    }
}

void ProgramEmulation::script(const ScriptedFault& fault) {
    for (AttachedCamera* camera : cameras_) {
        // Null means not plugged in yet; a camera that was unplugged keeps its pointer and is left
        // out by attached().
        if (camera != nullptr && camera->attached()) {
            scriptOn(*camera, fault);
        }
    }
}

void ProgramEmulation::runEvents() {
    const auto start = std::chrono::steady_clock::now();
    for (const TimedEvent& event : plan_.events) {
        {
            std::unique_lock lock(mutex_);
            // True means stopping, false means the event's time has come. The lock is released
            // before the event is carried out, so the destructor can set the flag meanwhile.
            if (wake_.wait_until(lock, start + event.at, [this] { return stopping_; })) {
                return;
            }
        }
        try {
            switch (event.action) {
            case TimedEvent::Action::Attach: attach(event.camera); break;
            case TimedEvent::Action::Detach: emulator_.detach(*cameras_[event.camera]); break;
            case TimedEvent::Action::Fault: script(event.fault); break;
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kxemu preload: %s\n", e.what());
            // An exception leaving the thread would call std::terminate. A plain exit would run
            // the handler that deletes this object, whose destructor would then try to join this
            // very thread.
            _exit(2);
        }
    }
}

}  // namespace kxemu
