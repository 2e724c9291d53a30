// The USB descriptors of emulated cameras and hubs: UVC, vendor and HID functions.
#include "UsbDescriptors.hpp"

#include <map>

namespace kxemu::usb {

namespace {

// USB descriptors store 16-bit values low byte first, so 0x1234 is written as low 0x34, then high
// 0x12.
uint8_t low(unsigned value) { return static_cast<uint8_t>(value & 0xFF); }
uint8_t high(unsigned value) { return static_cast<uint8_t>((value >> 8) & 0xFF); }

bool isSuperSpeed(uint16_t bcdUsb) { return bcdUsb >= 0x0300; }

void append(Bytes& to, const Bytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

Bytes deviceDescriptor(uint16_t bcdUsb, uint8_t cls, uint8_t subclass, uint8_t protocol, uint16_t vid, uint16_t pid,
                       uint8_t serialIndex) {
    // SuperSpeed gives the control packet size as an exponent, 9 for 512 bytes, while the older
    // speeds give it directly as 64. String indexes 1 and 2 rely on the order in which the strings
    // vectors are filled below.
    return {18,          0x01,      low(bcdUsb), high(bcdUsb),
            cls,         subclass,  protocol,    static_cast<uint8_t>(isSuperSpeed(bcdUsb) ? 9 : 64),
            low(vid),    high(vid), low(pid),    high(pid),
            0x00,        0x01,      1,           2,
            serialIndex, 1};
}

// The endpoints count must match the number of endpoint descriptors the caller appends after this
// one.
Bytes interfaceDescriptor(uint8_t number, uint8_t alternate, uint8_t endpoints, uint8_t cls, uint8_t subclass) {
    return {9, 0x04, number, alternate, endpoints, cls, subclass, 0, 0};
}

Bytes endpointDescriptor(uint8_t address, uint8_t attributes, uint16_t maxPacket, uint8_t interval, uint16_t bcdUsb) {
    Bytes bytes = {7, 0x05, address, attributes, low(maxPacket), high(maxPacket), interval};
    if (isSuperSpeed(bcdUsb)) {
        // SuperSpeed endpoints need a companion descriptor right after them. Its last two bytes
        // are the bytes per interval, filled for interrupt endpoints (attributes 3) alone: a
        // packet size of 64 gives 64, 0.
        append(bytes, {6, 0x30, 0, 0, low(attributes == 3 ? maxPacket : 0), high(attributes == 3 ? maxPacket : 0)});
    }
    return bytes;
}

// Video control and streaming interfaces with their association and class headers.
Bytes uvcFunction(const UvcFunction& function, uint8_t streamingEndpoint, uint16_t bcdUsb) {
    // A UVC function takes two consecutive interface numbers: with mi 2, control is 2 and
    // streaming is 3. The number after mi must therefore stay free of other functions.
    const uint8_t control = function.mi;
    const uint8_t streaming = static_cast<uint8_t>(function.mi + 1);
    Bytes bytes = {8, 0x0B, control, 2, 0x0E, 0x03, 0, 0};
    append(bytes, interfaceDescriptor(control, 0, 0, 0x0E, 1));
    append(bytes, {13, 0x24, 0x01, 0x10, 0x01, 13, 0, 0x00, 0x6C, 0xDC, 0x02, 1, streaming});
    // Alternate setting 0 has no endpoint, so the idle interface reserves no bandwidth; setting 1
    // below carries the isochronous endpoint.
    append(bytes, interfaceDescriptor(streaming, 0, 0, 0x0E, 2));
    append(bytes, {14, 0x24, 0x01, 0, 14, 0, streamingEndpoint, 0, 0, 0, 0, 0, 0, 0});
    append(bytes, interfaceDescriptor(streaming, 1, 1, 0x0E, 2));
    append(bytes, endpointDescriptor(streamingEndpoint, 0x05, 1024, 1, bcdUsb));
    return bytes;
}

Bytes vendorFunction(const VendorFunction& function, uint16_t bcdUsb) {
    Bytes bytes = interfaceDescriptor(function.mi, 0, 1, 0xFF, 0);
    append(bytes, endpointDescriptor(function.bulkOutEndpoint, 0x02, isSuperSpeed(bcdUsb) ? 1024 : 512, 0, bcdUsb));
    return bytes;
}

Bytes hidReportDescriptor(uint16_t reportLength) {
    // The report count is a one-byte item, so it can express lengths up to 255; a length of 64 is
    // written as 0x95 0x40.
    return {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x09, 0x02,
            0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, low(reportLength),
            0x81, 0x02, 0xC0};
}

// The HID header states the size of the report descriptor, so the caller passes the real size: the
// 21 bytes built above become 0x15, 0x00.
Bytes hidFunction(const HidFunction& function, size_t reportDescriptorLength, uint16_t bcdUsb) {
    Bytes bytes = interfaceDescriptor(function.mi, 0, 1, 0x03, 0);
    append(bytes, {9, 0x21, 0x11, 0x01, 0, 1, 0x22, low(reportDescriptorLength), high(reportDescriptorLength)});
    append(bytes, endpointDescriptor(function.interruptInEndpoint, 0x03, 64, 1, bcdUsb));
    return bytes;
}

// The total length covers this header and the whole body, so it is filled in last. A lone
// high-speed HID function has 25 bytes, which makes 34 with the header: 0x22, 0x00.
Bytes configuration(uint8_t interfaceCount, const Bytes& body) {
    Bytes bytes = {9, 0x02, 0, 0, interfaceCount, 1, 0, 0x80, 0x70};
    append(bytes, body);
    const size_t total = bytes.size();
    bytes[2] = low(static_cast<unsigned>(total));
    bytes[3] = high(static_cast<unsigned>(total));
    return bytes;
}

}  // namespace

DeviceDescriptors cameraDescriptors(const UsbDeviceDescription& device, const std::string& product) {
    DeviceDescriptors descriptors;
    // Several interfaces need the class triple 0xEF, 0x02, 0x01, which tells the host to look for
    // interface associations. With a single interface the class is 0 and the interface declares
    // its own.
    const bool composite = device.interfaceCount() > 1;
    const uint8_t serialIndex = device.serial.empty() ? 0 : kSerialStringIndex;
    descriptors.device = composite
                             ? deviceDescriptor(device.bcdUsb, 0xEF, 0x02, 0x01, device.vid, device.pid, serialIndex)
                             : deviceDescriptor(device.bcdUsb, 0, 0, 0, device.vid, device.pid, serialIndex);
    // The map sorts by interface number, so the body is in ascending order although UVC, vendor
    // and HID functions are built one kind after another.
    std::map<uint8_t, Bytes> functions;  // by first interface number
    uint8_t streamingEndpoint = 0x81;
    for (const UvcFunction& function : device.uvc) {
        // Streaming endpoints count up from 0x81 and step over the HID endpoint, since two
        // endpoints cannot share an address. With HID on 0x82, two UVC functions get 0x81 and
        // 0x83.
        if (device.hid && streamingEndpoint == device.hid->interruptInEndpoint) {
            ++streamingEndpoint;
        }
        functions[function.mi] = uvcFunction(function, streamingEndpoint++, device.bcdUsb);
    }
    if (device.vendor) {
        functions[device.vendor->mi] = vendorFunction(*device.vendor, device.bcdUsb);
    }
    if (device.hid) {
        // The report descriptor has to exist before hidFunction runs, which needs its size.
        descriptors.hidReport = hidReportDescriptor(device.hid->reportLength);
        functions[device.hid->mi] = hidFunction(*device.hid, descriptors.hidReport.size(), device.bcdUsb);
    }
    Bytes body;
    for (const auto& [mi, bytes] : functions) {
        append(body, bytes);
    }
    descriptors.configuration = configuration(static_cast<uint8_t>(device.interfaceCount()), body);
    // The position in this list plus one is the string index used in the device descriptor. The
    // serial number comes third and is left out when empty, with its index then set to 0.
    descriptors.strings = {"Kavrix", product};
    if (!device.serial.empty()) {
        descriptors.strings.push_back(device.serial);
    }
    return descriptors;
}

// A hub has one interface with a single interrupt endpoint, no serial number and an empty
// hidReport. Its protocol byte differs between SuperSpeed and the older speeds.
DeviceDescriptors hubDescriptors(uint16_t vid, uint16_t pid, uint16_t bcdUsb) {
    DeviceDescriptors descriptors;
    descriptors.device = deviceDescriptor(bcdUsb, 0x09, 0, isSuperSpeed(bcdUsb) ? 3 : 1, vid, pid, 0);
    Bytes body = interfaceDescriptor(0, 0, 1, 0x09, 0);
    append(body, endpointDescriptor(0x81, 0x03, 2, 12, bcdUsb));
    descriptors.configuration = configuration(1, body);
    descriptors.strings = {"Kavrix", "Hub"};
    return descriptors;
}

std::optional<Bytes> stringDescriptor(const DeviceDescriptors& descriptors, uint8_t index) {
    // Index 0 is not a text but the list of supported languages, here US English alone. Texts
    // start at index 1, hence the index - 1 below.
    if (index == 0) {
        return Bytes{4, 0x03, 0x09, 0x04};
    }
    if (index > descriptors.strings.size()) {
        return std::nullopt;
    }
    const std::string& text = descriptors.strings[index - 1];
    // Each character becomes two bytes with a zero high byte, which is valid UTF-16 for ASCII
    // text. "Hub" gives 8 bytes in all. The length is a single byte, so a text can have at most
    // 126 characters.
    Bytes bytes = {static_cast<uint8_t>(2 + 2 * text.size()), 0x03};
    for (char c : text) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(0);
    }
    return bytes;
}

}  // namespace kxemu::usb
