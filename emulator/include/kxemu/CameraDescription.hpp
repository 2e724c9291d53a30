#pragma once

// What an emulated camera is: its USB devices and interfaces, its streams and controls. One
// description drives every side of the emulation (the Windows device host, the umockdev test
// bed for libusb, the protocol engine), so all sides show the same camera.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kxemu/CommandState.hpp"
#include "platform/devicenames/DeviceNames.hpp"

namespace kxemu {

using devicenames::UsbLocation;

inline constexpr uint16_t kKavrixVendorId = 0x3A7E;

enum class UvcRole { Depth, Ir, Color };

// A four-character code, first character in the most significant byte, blank-padded.
constexpr uint32_t fourccCode(std::string_view text) {
    uint32_t code = 0;
    for (size_t i = 0; i < 4; ++i) {
        code = code << 8 | static_cast<uint8_t>(i < text.size() ? text[i] : ' ');
    }
    return code;
}

// One native media type of a UVC stream; the frame rate is a fraction. Its range of rates runs
// from the minimum rate (the rate itself unless set) to the rate.
struct MediaType {
    uint32_t fourcc = 0;  // first character in the most significant byte; a Direct3D format number in the top byte
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t fpsNumerator = 30;
    uint32_t fpsDenominator = 1;
    uint32_t minFpsNumerator = 0;  // 0: the rate itself
    uint32_t minFpsDenominator = 1;
};

// A control of a UVC function's camera terminal or processing unit, by its DirectShow property
// number; exposure is a base-2 logarithm of seconds.
enum class UvcControlUnit { CameraTerminal, ProcessingUnit };

struct UvcControl {
    UvcControlUnit unit = UvcControlUnit::ProcessingUnit;
    int32_t property = 0;
    int32_t min = 0;
    int32_t max = 0;
    int32_t step = 1;
    int32_t def = 0;
    bool autoCapable = false;
    bool startsAuto = false;
};

// The capture-source categories a UVC function is listed under (a plain video-capture listing
// shows video cameras only).
enum class UvcListing { VideoCamera, SensorCamera, Both };

// A UVC function: its video-control interface is `mi`, its video-streaming interface `mi + 1`.
struct UvcFunction {
    uint8_t mi = 0;
    UvcRole role = UvcRole::Depth;
    bool carriesExtensionUnit = false;  // the vendor unit that carries the command protocol
    std::vector<MediaType> mediaTypes;  // of the source's first stream
    UvcListing listing = UvcListing::VideoCamera;
    std::vector<std::vector<MediaType>> moreStreams;  // media types of the source's further streams
    uint32_t timestampFrequency = 1000;               // ticks per second of the clock that stamps frames
    std::vector<UvcControl> controls;
};

// The controls a function of the role offers: exposure, gain and exposure priority on depth and
// IR, the full camera-terminal and processing-unit set on colour.
std::vector<UvcControl> defaultUvcControls(UvcRole role);

// The vendor-specific interface (class 0xFF): control transfers and a bulk OUT endpoint.
struct VendorFunction {
    uint8_t mi = 0;
    uint8_t bulkOutEndpoint = 0x01;
};

// The inertial unit: a HID interface with an interrupt IN endpoint, one report per transfer.
struct HidFunction {
    uint8_t mi = 0;
    uint8_t interruptInEndpoint = 0x82;
    uint16_t reportLength = 32;
};

struct UsbDeviceDescription {
    uint16_t vid = kKavrixVendorId;
    uint16_t pid = 0;
    std::string serial;  // empty: the device has no serial string
    uint16_t bcdUsb = 0x0300;
    UsbLocation location;
    std::vector<UvcFunction> uvc;
    std::optional<VendorFunction> vendor;
    std::optional<HidFunction> hid;

    // Number of USB interfaces: two per UVC function, one each for vendor and HID.
    size_t interfaceCount() const;
};

// A hub that belongs to the camera (the Quilo family's internal hub).
struct HubDescription {
    uint16_t vid = 0x05E3;
    uint16_t pid = 0x0610;
    uint16_t bcdUsb = 0x0300;
    UsbLocation location;
    uint8_t portCount = 4;
};

struct CameraDescription {
    std::string name;
    std::vector<HubDescription> hubs;
    std::vector<UsbDeviceDescription> devices;
    CommandState command;  // what its depth processor keeps, for the protocol engine
};

// Ready descriptions, one per family, placed at `location` (for the Quilo family the location
// of its internal hub, with the main part on port 1 and the colour part on port 2). Both Quilo
// families also keep camera parameters (1001) and a device state (1025); the Quilo family its
// extension parameters (1005) and a temperature-compensation block (raw data 4015), the Quilo2
// family its depth unit (property 75, code 1). The time-of-flight family keeps camera parameters
// and a device state too.
CameraDescription quiloCamera(const UsbLocation& location, const std::string& serial = "QL0001", uint16_t pid = 0x0636,
                              uint16_t colorPid = 0x0536);
CameraDescription quilo2Camera(const UsbLocation& location, const std::string& serial = "QII0001");
CameraDescription tofCamera(const UsbLocation& location, const std::string& serial = "TOF0001", uint16_t pid = 0x0668,
                            bool withVendorInterface = true);
CameraDescription bellwickCamera(const UsbLocation& location, const std::string& serial = "BW0001",
                                 bool withHid = false);
CameraDescription bootCamera(const UsbLocation& location, uint16_t pid = 0x0501);

}  // namespace kxemu
