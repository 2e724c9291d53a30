#pragma once

// Constant tables read across the library. Internal linkage on purpose: each source file
// builds its own instance before any of its other statics, so no table is read before it
// exists, whatever the order in which source files are initialised.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <kavrix/KXTypes.h>

namespace libkxsensor {

// Results of USB operations; 0 to -12 equal libusb's results of the same meaning.
enum kx_usb_status : int32_t {
    KX_USB_STATUS_SUCCESS = 0,
    KX_USB_STATUS_IO = -1,
    KX_USB_STATUS_INVALID_PARAM = -2,
    KX_USB_STATUS_ACCESS = -3,
    KX_USB_STATUS_NO_DEVICE = -4,
    KX_USB_STATUS_NOT_FOUND = -5,
    KX_USB_STATUS_BUSY = -6,
    KX_USB_STATUS_TIMEOUT = -7,
    KX_USB_STATUS_OVERFLOW = -8,
    KX_USB_STATUS_PIPE = -9,
    KX_USB_STATUS_INTERRUPTED = -10,
    KX_USB_STATUS_NO_MEM = -11,
    KX_USB_STATUS_NOT_SUPPORTED = -12,
    KX_USB_STATUS_OTHER = -13,
};

static const std::map<int32_t, std::string> usbStatusNames = {
    {KX_USB_STATUS_SUCCESS, "KX_USB_STATUS_SUCCESS"},
    {KX_USB_STATUS_IO, "KX_USB_STATUS_IO"},
    {KX_USB_STATUS_INVALID_PARAM, "KX_USB_STATUS_INVALID_PARAM"},
    {KX_USB_STATUS_ACCESS, "KX_USB_STATUS_ACCESS"},
    {KX_USB_STATUS_NO_DEVICE, "KX_USB_STATUS_NO_DEVICE"},
    {KX_USB_STATUS_NOT_FOUND, "KX_USB_STATUS_NOT_FOUND"},
    {KX_USB_STATUS_BUSY, "KX_USB_STATUS_BUSY"},
    {KX_USB_STATUS_TIMEOUT, "KX_USB_STATUS_TIMEOUT"},
    {KX_USB_STATUS_OVERFLOW, "KX_USB_STATUS_OVERFLOW"},
    {KX_USB_STATUS_PIPE, "KX_USB_STATUS_PIPE"},
    {KX_USB_STATUS_INTERRUPTED, "KX_USB_STATUS_INTERRUPTED"},
    {KX_USB_STATUS_NO_MEM, "KX_USB_STATUS_NO_MEM"},
    {KX_USB_STATUS_NOT_SUPPORTED, "KX_USB_STATUS_NOT_SUPPORTED"},
    {KX_USB_STATUS_OTHER, "KX_USB_STATUS_OTHER"},
};

// USB specification release numbers in BCD, as a device descriptor carries them.
enum usbSpec : uint32_t {
    usb_undefined = 0,
    usb1_type = 0x0100,
    usb1_1_type = 0x0110,
    usb2_type = 0x0200,
    usb2_1_type = 0x0210,
    usb3_type = 0x0300,
    usb3_1_type = 0x0310,
    usb3_2_type = 0x0320,
};

static const std::map<uint32_t, std::string> usbSpecNames = {
    {usb_undefined, "Undefined"}, {usb1_type, "1.0"}, {usb1_1_type, "1.1"}, {usb2_type, "2.0"},
    {usb2_1_type, "2.1"},         {usb3_type, "3.0"}, {usb3_1_type, "3.1"}, {usb3_2_type, "3.2"},
};

// Packs a code of up to four characters, first character in the most significant byte,
// padded with blanks at the end: "Y8" packs to 0x59382020.
constexpr uint32_t packFourcc(std::string_view code) {
    uint32_t packed = 0;
    for (size_t i = 0; i < 4; ++i) {
        const char c = i < code.size() ? code[i] : ' ';
        packed = (packed << 8) | static_cast<uint8_t>(c);
    }
    return packed;
}

// Each format occurs at most once, so the map is also searched by value.
static const std::map<uint32_t, kx_format> fourccToFormat = {
    {packFourcc("YUY2"), KX_FORMAT_YUYV}, {packFourcc("UYVY"), KX_FORMAT_UYVY}, {packFourcc("NV12"), KX_FORMAT_NV12},
    {packFourcc("NV21"), KX_FORMAT_NV21}, {packFourcc("MJPG"), KX_FORMAT_MJPG}, {packFourcc("H264"), KX_FORMAT_H264},
    {packFourcc("H265"), KX_FORMAT_H265}, {packFourcc("Y16"), KX_FORMAT_Y16},   {packFourcc("Y8"), KX_FORMAT_Y8},
    {packFourcc("Y10"), KX_FORMAT_Y10},   {packFourcc("Y11"), KX_FORMAT_Y11},   {packFourcc("Y12"), KX_FORMAT_Y12},
    {packFourcc("GRAY"), KX_FORMAT_GRAY}, {packFourcc("HEVC"), KX_FORMAT_HEVC}, {packFourcc("I420"), KX_FORMAT_I420},
};

// The USB vendor id of the cameras.
constexpr uint16_t kKavrixVendorId = 0x3A7E;

// Product ids (vendor kKavrixVendorId) by the device class that serves them.
static const std::vector<uint16_t> quiloUvcPids = {0x0100, 0x0632, 0x0633, 0x0636, 0x0637, 0x0508,
                                                   0x0517, 0x0532, 0x0533, 0x0536, 0x0537};
static const std::vector<uint16_t> quiloUvc05xxPids = {0x0508, 0x0517, 0x0532, 0x0533, 0x0536, 0x0537};
static const std::vector<uint16_t> bootDevicePids = {0x0501, 0x0401};
static const std::vector<uint16_t> bellwickPids = {0x0630};
static const std::vector<uint16_t> quilo2Pids = {0x0660};
static const std::vector<uint16_t> tofDevicePids = {0x053E, 0x062E, 0x0635, 0x0638, 0x0668};

}  // namespace libkxsensor
