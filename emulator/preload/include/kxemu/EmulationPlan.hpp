#pragma once

// What the emulator preload does for a whole program, read from its environment:
//   KX_EMULATED_CAMERAS     the cameras plugged in before the program starts (see CameraSelection)
//   KX_EMULATED_FRAME_RATE  N: every video stream offers and runs at N frames per second;
//                           max: every stream sends its frames as fast as they are taken
//   KX_EMULATED_IMU_RATE    motion reports per second of every inertial unit (default 200)
//   KX_EMULATED_FAULTS      comma-separated name[:count][@seconds]: a fault scripted on every
//                           camera attached at that time (at the start without @)
//   KX_EMULATED_HOTPLUG     comma-separated attach:camera@seconds (camera as in
//                           KX_EMULATED_CAMERAS) and detach:index@seconds, where cameras are
//                           numbered from 0 in the order named, the KX_EMULATED_CAMERAS ones first
// Seconds count from the start of the program and may have a fraction.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "kxemu/CameraDescription.hpp"

namespace kxemu {

inline constexpr const char* kFrameRateVariable = "KX_EMULATED_FRAME_RATE";
inline constexpr const char* kMotionRateVariable = "KX_EMULATED_IMU_RATE";
inline constexpr const char* kFaultsVariable = "KX_EMULATED_FAULTS";
inline constexpr const char* kHotPlugVariable = "KX_EMULATED_HOTPLUG";
inline constexpr double kDefaultMotionRateHz = 200;

// The faults a whole program can meet; the count is what each one's description says.
enum class FaultKind {
    LostFrames,    // lost-frames:N     the next N reads of every video stream deliver no frame
    CommandError,  // command-error:N   the next N commands are refused by the camera
    CommandStall,  // command-stall:N   the next N commands stall unseen
    FlashErase,    // flash-erase:N     the next N flash erases fail
    FlashWrite,    // flash-write:K     the K-th flash program request fails
    FlashVerify,   // flash-verify:K    the K-th flash read answers with one bit flipped
    BulkRefused,   // bulk-refused:K    the K-th bulk packet (files, firmware images) is refused
    ImuStall,      // imu-stall:N       the next N motion report transfers stall
};

struct ScriptedFault {
    FaultKind kind = FaultKind::LostFrames;
    unsigned count = 1;
};

struct TimedEvent {
    enum class Action { Attach, Detach, Fault };
    std::chrono::milliseconds at{0};
    Action action = Action::Attach;
    size_t camera = 0;  // attach, detach: the index into EmulationPlan::cameras
    ScriptedFault fault;
};

struct EmulationPlan {
    // Those plugged in at the start first, then those a hot-plug event attaches, in order named;
    // with the frame rate applied to their media types.
    std::vector<CameraDescription> cameras;
    size_t attachedAtStart = 0;
    bool asFastAsTaken = false;
    double motionRateHz = kDefaultMotionRateHz;
    std::vector<ScriptedFault> startFaults;
    std::vector<TimedEvent> events;  // in time order (events at one time in the order named)
};

// Reads the variables through `variable` (null: not set). Raises std::invalid_argument naming
// the variable and the entry for a text it cannot take, a camera detached before it is attached
// or twice, or a camera index it does not have.
EmulationPlan makeEmulationPlan(const std::function<const char*(const char*)>& variable);

}  // namespace kxemu
