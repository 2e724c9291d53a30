#pragma once

// One emulated USB device behind umockdev's usbfs emulation.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "kxemu/CameraDescription.hpp"
#include "kxemu/InterfaceClaims.hpp"
#include "kxemu/MotionClock.hpp"
#include "kxemu/MotionReport.hpp"
#include "kxemu/UrbQueue.hpp"
#include "kxemu/VendorControlEndpoint.hpp"

using UMockdevIoctlBase = struct _UMockdevIoctlBase;
using UMockdevIoctlClient = struct _UMockdevIoctlClient;

namespace kxemu {

namespace usb {
struct DeviceDescriptors;
}

enum class UsbTransfer { Control, Bulk, Interrupt };

enum class UsbFault {
    Stall,         // the transfer ends with a stall
    IoError,       // the transfer ends with a protocol error
    Overflow,      // the device sends more than was asked for
    NoResponse,    // the device never answers: the host's time-out or cancel ends the transfer
    RefuseSubmit,  // the host controller refuses to queue the transfer (the device is going away)
};

struct UsbTraffic {
    uint64_t controlTransfers = 0;
    uint64_t bulkTransfers = 0;
    uint64_t bulkBytes = 0;
    uint64_t interruptReports = 0;  // reports delivered to the host
    uint64_t droppedReports = 0;    // motion reports that found no request waiting
    uint64_t cancelled = 0;
    uint64_t clearHalts = 0;
};

// One emulated USB device (a camera's USB device or a hub) behind umockdev's usbfs emulation.
// The ioctl handler runs on umockdev's worker thread; every operation here is thread-safe.
class EmulatedUsbDevice {
public:
    EmulatedUsbDevice(const UsbDeviceDescription& description, uint8_t address,
                      std::shared_ptr<const usb::DeviceDescriptors> descriptors);
    ~EmulatedUsbDevice();
    EmulatedUsbDevice(const EmulatedUsbDevice&) = delete;
    EmulatedUsbDevice& operator=(const EmulatedUsbDevice&) = delete;

    const UsbDeviceDescription& description() const { return description_; }
    uint8_t address() const { return address_; }
    std::string devNode() const;
    std::string sysfsPath() const;
    bool attached() const;

    // Vendor control transfers (0x40/0xC0, request 0) go here; without one they stall.
    void setVendorEndpoint(std::shared_ptr<VendorControlEndpoint> endpoint);
    // Everything received on the bulk OUT endpoint, unless a sink takes it instead; a transfer
    // the sink refuses (false) stalls.
    std::vector<uint8_t> bulkData() const;
    void setBulkSink(std::function<bool(const uint8_t* data, size_t length)> sink);

    // Queues one report; it completes the next interrupt IN request.
    void sendHidReport(std::vector<uint8_t> report);
    // Motion reports at the rate, from index 0; a report that finds no request waiting is dropped.
    // Nothing starts on an unplugged device.
    void startMotionReports(const MotionReportSettings& settings = {});
    void stopMotionReports();

    // The next `count` transfers of the kind (0: all until cleared) suffer the fault.
    void injectFault(UsbTransfer transfer, UsbFault fault, unsigned count = 1);
    void clearFaults();
    // Replaces the bytes of a string descriptor.
    void setStringDescriptor(uint8_t index, std::vector<uint8_t> bytes);
    // While set, opening the device node fails (libusb reports an I/O error).
    void refuseOpen(bool refuse);

    bool kernelDriverBound(uint8_t interfaceNumber) const;
    std::set<uint8_t> claimedInterfaces() const;
    UsbTraffic traffic() const;
    size_t pendingInterruptRequests() const;

    // Used by the test bed.
    const usb::DeviceDescriptors& descriptors() const { return *descriptors_; }
    bool install(UMockdevIoctlBase* handler, const std::string& rootDirectory);
    // Pending transfers end as on a vanished device, new ones are refused, the motion reports
    // stop and what the camera answered with (vendor endpoint, bulk sink, reports) goes.
    void unplug();
    // Whether a client still holds the device node open.
    bool inUse() const;

private:
    struct FaultPlan {
        UsbFault fault;
        unsigned remaining;  // 0: until cleared
    };

    static int onIoctl(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, void* self);
    static void onClientConnected(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, void* self);
    void releaseAll();
    void handleIoctl(UMockdevIoctlClient* client);
    void submitUrb(UMockdevIoctlClient* client);
    void reapUrb(UMockdevIoctlClient* client);
    void discardUrb(UMockdevIoctlClient* client);
    // The status of the control transfer; its data stage is answered in `data`.
    int answerControl(const uint8_t* setup, uint8_t* data, int capacity, int& actual);
    bool takeFault(UsbTransfer transfer, UsbFault& fault);
    void deliverReports();
    void onMotionReportDue(std::vector<uint8_t> report);
    void purgeClosedClients();

    const UsbDeviceDescription description_;
    const uint8_t address_;
    const std::shared_ptr<const usb::DeviceDescriptors> descriptors_;

    mutable std::mutex mutex_;
    std::string root_;
    bool unplugged_ = false;
    bool refuseOpen_ = false;
    UrbQueue urbs_;
    std::deque<std::vector<uint8_t>> reports_;  // HID reports not yet asked for
    std::map<UsbTransfer, FaultPlan> faults_;
    std::map<uint8_t, std::vector<uint8_t>> stringOverrides_;
    InterfaceClaims claims_;
    std::vector<UMockdevIoctlClient*> clients_;  // every client that connected, referenced
    std::shared_ptr<VendorControlEndpoint> vendorEndpoint_;
    std::vector<uint8_t> bulkData_;
    std::function<bool(const uint8_t*, size_t)> bulkSink_;
    UsbTraffic traffic_;

    MotionClock motionClock_;  // its reports take mutex_
};

}  // namespace kxemu
