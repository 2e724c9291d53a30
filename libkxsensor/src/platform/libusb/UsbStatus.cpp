// The mapping of libusb results to the library's USB status codes.
#include "platform/libusb/UsbStatus.hpp"

namespace libkxsensor::pal {

kx_usb_status libusbErrorToUsbStatus(int32_t result) {
    if (result <= 0 && result >= KX_USB_STATUS_NOT_SUPPORTED) {
        return static_cast<kx_usb_status>(result);
    }
    return KX_USB_STATUS_OTHER;
}

const std::string& usbStatusName(kx_usb_status status) { return usbStatusNames.at(status); }

}  // namespace libkxsensor::pal
