// The emulator preload's plan for a program: its environment variables parsed and checked.
#include "kxemu/EmulationPlan.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>

#include "SelectionText.hpp"
#include "kxemu/CameraSelection.hpp"

namespace kxemu {

namespace {

// Builds the whole plan from text before anything is plugged in, so that a mistake surfaces as
// std::invalid_argument and not halfway through a run. Camera texts from the start list and the
// hot-plug events are joined and parsed as one list, then the rates are applied. Faults and
// hot-plug events are gathered with their source text, sorted by time and replayed against a
// record of attached cameras. The launcher runs the same code on its request and the preload runs
// it on the real environment, so both accept the same texts.
constexpr double kLongestWaitSeconds = 24 * 3600;
constexpr unsigned kHighestFrameRate = 1000;

// Being noreturn, it lets callers dereference an optional right after the check that refuses an
// empty one.
[[noreturn]] void refuse(const char* variable, std::string_view entry, const std::string& why) {
    throw std::invalid_argument(std::string(variable) + ": " + why + " in \"" + std::string(entry) + "\"");
}

// The number must take up the whole text, so "1.5s" gives no value, and neither do "inf" and
// "nan". The copy is there because strtod needs a terminating NUL, which a view into a longer text
// lacks.
std::optional<double> decimal(std::string_view text) {
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (copy.empty() || end != copy.c_str() + copy.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Digits only, so signs and blanks give no value. The limit of nine digits caps the result at
// 999999999, which fits a 32-bit unsigned and keeps stoul from throwing.
std::optional<unsigned> count(std::string_view text) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    return static_cast<unsigned>(std::stoul(std::string(text)));
}

// "text@seconds" split into the text and the time (zero without '@').
std::pair<std::string_view, std::chrono::milliseconds> timed(const char* variable, std::string_view entry) {
    const size_t at = entry.rfind('@');
    if (at == std::string_view::npos) {
        return {entry, std::chrono::milliseconds(0)};
    }
    const std::optional<double> seconds = decimal(entry.substr(at + 1));
    if (!seconds || *seconds < 0 || *seconds > kLongestWaitSeconds) {
        refuse(variable, entry, "a time that is not a number of seconds from 0 to a day");
    }
    return {entry.substr(0, at), std::chrono::milliseconds(std::llround(*seconds * 1000))};
}

// The text is the entry without its time; the entry itself is passed along only for messages.
ScriptedFault parseFault(std::string_view entry, std::string_view text) {
    static const std::map<std::string_view, FaultKind> names{
        {"lost-frames", FaultKind::LostFrames},     {"command-error", FaultKind::CommandError},
        {"command-stall", FaultKind::CommandStall}, {"flash-erase", FaultKind::FlashErase},
        {"flash-write", FaultKind::FlashWrite},     {"flash-verify", FaultKind::FlashVerify},
        {"bulk-refused", FaultKind::BulkRefused},   {"imu-stall", FaultKind::ImuStall},
    };
    const std::vector<std::string_view> fields = splitAt(text, ':');
    const auto kind = names.find(fields[0]);
    if (kind == names.end()) {
        refuse(kFaultsVariable, entry, "an unknown fault");
    }
    ScriptedFault fault{.kind = kind->second, .count = 1};
    if (fields.size() > 2) {
        refuse(kFaultsVariable, entry, "more than name:count");
    }
    if (fields.size() == 2) {
        const std::optional<unsigned> n = count(fields[1]);
        // Zero is refused because some faults take the number as a position counted from 1, and
        // BulkRefused subtracts one from it.
        if (!n || *n == 0) {
            refuse(kFaultsVariable, entry, "a count that is not a positive number");
        }
        fault.count = *n;
    }
    return fault;
}

// Every media type at the rate; types that then say the same are listed once.
void applyFrameRate(CameraDescription& camera, uint32_t fps) {
    const auto atRate = [fps](std::vector<MediaType>& types) {
        std::vector<MediaType> kept;
        // Works on copies and keeps the first of each group: 640x480 at 30 and at 60 in one format
        // both become 640x480 at the new rate, and one is listed. Each stream's list is reduced by
        // itself, so two streams may still offer the same type.
        for (MediaType type : types) {
            type.fpsNumerator = fps;
            type.fpsDenominator = 1;
            type.minFpsNumerator = 0;
            type.minFpsDenominator = 1;
            bool listed = false;
            for (const MediaType& other : kept) {
                listed =
                    listed || (other.fourcc == type.fourcc && other.width == type.width && other.height == type.height);
            }
            if (!listed) {
                kept.push_back(type);
            }
        }
        types = std::move(kept);
    };
    for (UsbDeviceDescription& device : camera.devices) {
        for (UvcFunction& function : device.uvc) {
            atRate(function.mediaTypes);
            for (std::vector<MediaType>& stream : function.moreStreams) {
                atRate(stream);
            }
        }
    }
}

// The events and their texts run in parallel, one text per event at the same index. The texts are
// views into the variable's value, which must outlive this struct.
struct HotPlugEntries {
    std::vector<std::string> attachedCameras;  // the camera texts, in order named
    std::vector<TimedEvent> events;            // attach events carry their index among attachedCameras
    std::vector<std::string_view> entries;     // the text of each event, for messages
};

HotPlugEntries parseHotPlug(std::string_view text) {
    HotPlugEntries parsed;
    if (trimmed(text).empty()) {
        return parsed;
    }
    for (const std::string_view raw : splitAt(text, ',')) {
        const std::string_view entry = trimmed(raw);
        // The first colon ends the action, because a camera text may hold more of them:
        // "attach:quilo2::QII0042@5" leaves "quilo2::QII0042@5" as the rest.
        const size_t colon = entry.find(':');
        const std::string_view action = entry.substr(0, colon);
        if (colon == std::string_view::npos || (action != "attach" && action != "detach")) {
            refuse(kHotPlugVariable, entry, "an event that is not attach:camera@seconds or detach:index@seconds");
        }
        // Has to be checked here, since timed takes a missing time as zero and the event would
        // pass as one at the start.
        if (entry.find('@') == std::string_view::npos) {
            refuse(kHotPlugVariable, entry, "an event without @seconds");
        }
        const auto [operand, at] = timed(kHotPlugVariable, entry.substr(colon + 1));
        TimedEvent event{.at = at};
        if (action == "attach") {
            event.action = TimedEvent::Action::Attach;
            event.camera = parsed.attachedCameras.size();
            parsed.attachedCameras.emplace_back(operand);
        } else {
            const std::optional<unsigned> index = count(operand);
            if (!index) {
                refuse(kHotPlugVariable, entry, "a camera index that is not a number");
            }
            event.action = TimedEvent::Action::Detach;
            // Already counts over all cameras, unlike the index of an attach event, which is
            // shifted later. Its range is checked once the number of cameras is known.
            event.camera = *index;
        }
        parsed.events.push_back(event);
        parsed.entries.push_back(entry);
    }
    return parsed;
}

// A variable that is unset, empty or blank gives the same empty view, which the callers take as
// not asked for.
std::string_view valueOf(const std::function<const char*(const char*)>& variable, const char* name) {
    const char* value = variable(name);
    return value == nullptr ? std::string_view{} : trimmed(value);
}

}  // namespace

// The views taken from the variables are used until the end, so the strings that the callback
// returns must stay valid and unchanged throughout the call.
EmulationPlan makeEmulationPlan(const std::function<const char*(const char*)>& variable) {
    EmulationPlan plan;
    const std::string_view selected = valueOf(variable, kCameraSelectionVariable);
    HotPlugEntries hotPlug = parseHotPlug(valueOf(variable, kHotPlugVariable));

    // One list, so that the hot-plugged cameras continue the default serials and the ports.
    std::string all(selected);
    // With "quilo" at the start and "attach:quilo@5", the list reads "quilo,quilo" and the later
    // camera gets serial QL0002 and port 2. The limit on cameras thus counts both kinds together.
    for (const std::string& camera : hotPlug.attachedCameras) {
        all += (all.empty() ? "" : ",") + camera;
    }
    plan.cameras = parseCameraSelection(all);
    plan.attachedAtStart = plan.cameras.size() - hotPlug.attachedCameras.size();

    if (const std::string_view rate = valueOf(variable, kFrameRateVariable); rate == "max") {
        plan.asFastAsTaken = true;
    } else if (!rate.empty()) {
        const std::optional<unsigned> fps = count(rate);
        if (!fps || *fps == 0 || *fps > kHighestFrameRate) {
            refuse(kFrameRateVariable, rate, "a rate that is not max or 1 to 1000 frames per second");
        }
        // Covers the hot-plugged cameras as well, as they are already in the list.
        for (CameraDescription& camera : plan.cameras) {
            applyFrameRate(camera, *fps);
        }
    }
    if (const std::string_view rate = valueOf(variable, kMotionRateVariable); !rate.empty()) {
        const std::optional<double> hz = decimal(rate);
        if (!hz || *hz < 1 || *hz > 10000) {
            refuse(kMotionRateVariable, rate, "a rate that is not 1 to 10000 reports per second");
        }
        plan.motionRateHz = *hz;
    }

    std::vector<std::pair<TimedEvent, std::string_view>> events;
    if (const std::string_view faults = valueOf(variable, kFaultsVariable); !faults.empty()) {
        for (const std::string_view raw : splitAt(faults, ',')) {
            const std::string_view entry = trimmed(raw);
            const auto [text, at] = timed(kFaultsVariable, entry);
            const ScriptedFault fault = parseFault(entry, text);
            // A fault with "@0" is still a timed event: it is carried out by the event thread,
            // after the start cameras and the start faults are in place.
            if (entry.find('@') == std::string_view::npos) {
                plan.startFaults.push_back(fault);
            } else {
                events.push_back({TimedEvent{.at = at, .action = TimedEvent::Action::Fault, .fault = fault}, entry});
            }
        }
    }
    for (size_t i = 0; i < hotPlug.events.size(); ++i) {
        TimedEvent event = hotPlug.events[i];
        if (event.action == TimedEvent::Action::Attach) {
            event.camera += plan.attachedAtStart;
        }
        events.push_back({event, hotPlug.entries[i]});
    }
    // The sort compares times alone, and faults were added before hot-plug events. At equal times
    // a fault therefore comes first: it misses a camera attached at that moment and still reaches
    // one detached then.
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a.first.at < b.first.at; });

    // Each camera is attached once (at the start or by its event) and detached at most once after.
    std::vector<bool> attached(plan.cameras.size(), false);
    std::vector<bool> detached(plan.cameras.size(), false);
    std::fill_n(attached.begin(), plan.attachedAtStart, true);
    // Must follow the sort, since it replays the events in the order they will happen. With one
    // start camera, "attach:tof@5,detach:1@3" is refused: at second 3 camera 1 is not there yet.
    for (const auto& [event, entry] : events) {
        if (event.action == TimedEvent::Action::Attach) {
            attached[event.camera] = true;
        } else if (event.action == TimedEvent::Action::Detach) {
            // Comes before the lookups below, which do not check their index.
            if (event.camera >= plan.cameras.size()) {
                refuse(kHotPlugVariable, entry,
                       "a camera index past the " + std::to_string(plan.cameras.size()) + " cameras named");
            }
            if (!attached[event.camera] || detached[event.camera]) {
                refuse(kHotPlugVariable, entry, "a camera that is not attached at that time");
            }
            detached[event.camera] = true;
        }
        plan.events.push_back(event);
    }
    return plan;
}

}  // namespace kxemu
