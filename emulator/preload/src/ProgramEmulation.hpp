#pragma once

// The emulated cameras of one program run under the emulator preload: its plan carried out.

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "kxemu/EmulationPlan.hpp"
#include "kxemu/Emulator.hpp"

namespace kxemu {

// Plugs the plan's first cameras in with their rates and start faults, then carries out its
// timed events on a thread of its own. A timed attach that fails ends the process (status 2)
// with a message, as a failed start does.
class ProgramEmulation {
public:
    // Raises what attaching raises; `needUsb` refuses to run without the umockdev preload.
    ProgramEmulation(EmulationPlan plan, bool needUsb);
    // Stops the timed events, then the emulator unplugs what is still attached.
    ~ProgramEmulation();
    ProgramEmulation(const ProgramEmulation&) = delete;
    ProgramEmulation& operator=(const ProgramEmulation&) = delete;

private:
    void attach(size_t index);
    void script(const ScriptedFault& fault);
    void runEvents();

    const EmulationPlan plan_;
    Emulator emulator_;
    std::vector<AttachedCamera*> cameras_;  // by plan index; null until attached
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread events_;
};

}  // namespace kxemu
