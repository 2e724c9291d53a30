// The usbfs ioctl handler of an emulated USB device: submissions, control answers and faults.
#include "kxemu/EmulatedUsbDevice.hpp"

#include <umockdev.h>

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "SysfsRecord.hpp"
#include "UsbDescriptors.hpp"
#include "UsbfsIoctl.hpp"

namespace kxemu {

namespace {

// Plays the kernel's usbfs side for one device. Ioctls arrive through onIoctl in handleIoctl,
// which takes mutex_, forgets closed clients and routes the request: transfers to submitUrb,
// interface claims to claims_. A submitted URB is either finished at once or parked in urbs_, and
// the client collects its result with a later reap. Faults, reports and endpoints are set from
// other threads under the same mutex_, so they take effect between ioctls. The motion clock's
// thread takes that mutex too, which is why the clock is stopped only while mutex_ is free.
constexpr uint32_t kCapabilities = USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_BULK_CONTINUATION |
                                   USBDEVFS_CAP_NO_PACKET_SIZE_LIM | USBDEVFS_CAP_BULK_SCATTER_GATHER |
                                   USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
constexpr size_t kSetupLength = 8;

// Little-endian, as USB sends it: the bytes 0x12 0x01 give 0x0112.
uint16_t word(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

// Negative errno values, as usbfs reports them in a URB's status. NoResponse and RefuseSubmit do
// not get here, as submitUrb handles them earlier.
int urbStatusOf(UsbFault fault) {
    switch (fault) {
    case UsbFault::Stall: return -EPIPE;
    case UsbFault::IoError: return -EPROTO;
    case UsbFault::Overflow: return -EOVERFLOW;
    default: return 0;
    }
}

}  // namespace

// claims_ reads the member description_, which is declared before it and so is already built.
EmulatedUsbDevice::EmulatedUsbDevice(const UsbDeviceDescription& description, uint8_t address,
                                     std::shared_ptr<const usb::DeviceDescriptors> descriptors)
    : description_(description),
      address_(address),
      descriptors_(std::move(descriptors)),
      claims_(description_.hid ? std::optional<uint8_t>(description_.hid->mi) : std::nullopt) {}

// The clock goes first: its callback uses this object and its queues until stop returns.
EmulatedUsbDevice::~EmulatedUsbDevice() {
    stopMotionReports();
    releaseAll();
}

std::string EmulatedUsbDevice::devNode() const { return usb::devNodePath(description_.location.bus, address_); }

std::string EmulatedUsbDevice::sysfsPath() const { return usb::sysfsPath(description_.location); }

bool EmulatedUsbDevice::attached() const {
    std::lock_guard lock(mutex_);
    return !unplugged_;
}

// The signals carry a bare pointer to this device, so it must outlive the handler's last signal.
// The result tells whether the FIFO for the device node was made.
bool EmulatedUsbDevice::install(UMockdevIoctlBase* handler, const std::string& rootDirectory) {
    g_signal_connect(handler, "handle-ioctl", G_CALLBACK(onIoctl), this);
    g_signal_connect(handler, "client-connected", G_CALLBACK(onClientConnected), this);
    std::lock_guard lock(mutex_);
    root_ = rootDirectory;
    return urbs_.createPollNode(root_ + devNode());
}

void EmulatedUsbDevice::setVendorEndpoint(std::shared_ptr<VendorControlEndpoint> endpoint) {
    std::lock_guard lock(mutex_);
    vendorEndpoint_ = std::move(endpoint);
}

std::vector<uint8_t> EmulatedUsbDevice::bulkData() const {
    std::lock_guard lock(mutex_);
    return bulkData_;
}

void EmulatedUsbDevice::setBulkSink(std::function<bool(const uint8_t*, size_t)> sink) {
    std::lock_guard lock(mutex_);
    bulkSink_ = std::move(sink);
}

// Unlike a motion report, this one stays queued when no request waits, and a later interrupt
// request takes it.
void EmulatedUsbDevice::sendHidReport(std::vector<uint8_t> report) {
    std::lock_guard lock(mutex_);
    reports_.push_back(std::move(report));
    deliverReports();
}

void EmulatedUsbDevice::startMotionReports(const MotionReportSettings& settings) {
    stopMotionReports();
    if (!attached()) {
        return;
    }
    motionClock_.start(settings, [this](std::vector<uint8_t> report) { onMotionReportDue(std::move(report)); });
}

// Must be called without mutex_ held: stop waits for a report being handed over, and that callback
// needs mutex_ to finish.
void EmulatedUsbDevice::stopMotionReports() { motionClock_.stop(); }

void EmulatedUsbDevice::onMotionReportDue(std::vector<uint8_t> report) {
    std::lock_guard lock(mutex_);
    if (urbs_.reportRequests() == 0) {
        ++traffic_.droppedReports;
        return;
    }
    // deliverReports leaves no report queued while a request waits, so with a request waiting this
    // report is the only one and goes out now.
    reports_.push_back(std::move(report));
    deliverReports();
}

// Each kind of transfer has one plan; a new fault replaces what was left of the earlier one.
void EmulatedUsbDevice::injectFault(UsbTransfer transfer, UsbFault fault, unsigned count) {
    std::lock_guard lock(mutex_);
    faults_[transfer] = FaultPlan{fault, count};
}

void EmulatedUsbDevice::clearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

// answerControl sends these bytes as given, without adding a length or type header, and prefers
// them to the device's own string of that index.
void EmulatedUsbDevice::setStringDescriptor(uint8_t index, std::vector<uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    stringOverrides_[index] = std::move(bytes);
}

void EmulatedUsbDevice::refuseOpen(bool refuse) {
    std::lock_guard lock(mutex_);
    // Before install there is no root directory, hence no node to move.
    if (refuse == refuseOpen_ || root_.empty()) {
        return;
    }
    // A directory in the node's place fails the open as an I/O error (as root, permissions would
    // not); moving the node aside keeps the FIFO, and so the poll state of open descriptors.
    const std::string path = root_ + devNode();
    const std::string aside = path + ".refused";
    // The order matters both ways: the node must leave its path before the directory can take it,
    // and the directory must go before the node can be renamed back.
    const bool done = refuse ? rename(path.c_str(), aside.c_str()) == 0 && mkdir(path.c_str(), 0755) == 0
                             : rmdir(path.c_str()) == 0 && rename(aside.c_str(), path.c_str()) == 0;
    if (!done) {
        return;
    }
    refuseOpen_ = refuse;
}

bool EmulatedUsbDevice::kernelDriverBound(uint8_t interfaceNumber) const {
    std::lock_guard lock(mutex_);
    return claims_.driverBound(interfaceNumber);
}

std::set<uint8_t> EmulatedUsbDevice::claimedInterfaces() const {
    std::lock_guard lock(mutex_);
    return claims_.claimedByOpenClients();
}

UsbTraffic EmulatedUsbDevice::traffic() const {
    std::lock_guard lock(mutex_);
    return traffic_;
}

size_t EmulatedUsbDevice::pendingInterruptRequests() const {
    std::lock_guard lock(mutex_);
    return urbs_.reportRequests();
}

void EmulatedUsbDevice::unplug() {
    stopMotionReports();
    std::lock_guard lock(mutex_);
    // Set under the same lock that ends the pending URBs, so no new URB can slip in between and
    // stay unanswered.
    unplugged_ = true;
    // The ended URBs are not dropped: clients can still reap them, as the reap-after-disconnect
    // capability promises.
    urbs_.endUnanswered(-ESHUTDOWN);
    vendorEndpoint_.reset();
    bulkSink_ = nullptr;
    bulkData_ = {};
    reports_.clear();
}

// clients_ may still list clients that have closed their descriptor, so each one's connection is
// asked for.
bool EmulatedUsbDevice::inUse() const {
    std::lock_guard lock(mutex_);
    return std::any_of(clients_.begin(), clients_.end(),
                       [](UMockdevIoctlClient* client) { return umockdev_ioctl_client_get_connected(client); });
}

void EmulatedUsbDevice::releaseAll() {
    std::lock_guard lock(mutex_);
    urbs_.releaseAll();
    claims_.releaseAll();
    for (UMockdevIoctlClient* client : clients_) {
        g_object_unref(client);
    }
    clients_.clear();
}

// TRUE tells umockdev that the ioctl was answered here, which holds for unknown requests too: they
// get ENOTTY.
int EmulatedUsbDevice::onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self) {
    static_cast<EmulatedUsbDevice*>(self)->handleIoctl(client);
    return TRUE;
}

// Each listed client holds one reference, dropped here once it has disconnected, or in releaseAll.
void EmulatedUsbDevice::onClientConnected(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self) {
    auto* device = static_cast<EmulatedUsbDevice*>(self);
    std::lock_guard lock(device->mutex_);
    std::erase_if(device->clients_, [](UMockdevIoctlClient* known) {
        if (umockdev_ioctl_client_get_connected(known)) {
            return false;
        }
        g_object_unref(known);
        return true;
    });
    device->clients_.push_back(UMOCKDEV_IOCTL_CLIENT(g_object_ref(client)));
}

void EmulatedUsbDevice::handleIoctl(UMockdevIoctlClient* client) {
    const auto request = static_cast<unsigned>(umockdev_ioctl_client_get_request(client));
    // Held for the whole request; the functions called from here rely on it and must not lock
    // mutex_ again.
    std::lock_guard lock(mutex_);
    purgeClosedClients();
    switch (request) {
    case USBDEVFS_GET_CAPABILITIES: {
        g_autoptr(UMockdevIoctlData) data = resolveArgument<uint32_t>(client);
        *reinterpret_cast<uint32_t*>(data->data) = kCapabilities;
        finish(client, 0);
        return;
    }
    case USBDEVFS_SUBMITURB: submitUrb(client); return;
    // The blocking form does not wait here either: with nothing to reap, both fail at once.
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY: reapUrb(client); return;
    case USBDEVFS_DISCARDURB: discardUrb(client); return;
    // Counted on an unplugged device as well, then answered like the requests below.
    case USBDEVFS_CLEAR_HALT: ++traffic_.clearHalts; [[fallthrough]];
    case USBDEVFS_SETINTERFACE:
    case USBDEVFS_SETCONFIGURATION:
    case USBDEVFS_RESETEP:
    case USBDEVFS_RESET: finish(client, unplugged_ ? -1 : 0, unplugged_ ? ENODEV : 0); return;
    case USBDEVFS_GETDRIVER:
    case USBDEVFS_IOCTL:
    case USBDEVFS_CLAIMINTERFACE:
    case USBDEVFS_RELEASEINTERFACE:
    case USBDEVFS_DISCONNECT_CLAIM:
        if (unplugged_) {
            finish(client, -1, ENODEV);
        } else {
            // claims_ answers the client itself, so no finish follows.
            claims_.handleIoctl(client, request);
        }
        return;
    default: finish(client, -1, ENOTTY); return;
    }
}

bool EmulatedUsbDevice::takeFault(UsbTransfer transfer, UsbFault& fault) {
    const auto plan = faults_.find(transfer);
    if (plan == faults_.end()) {
        return false;
    }
    fault = plan->second.fault;
    // With a count of 2, the first transfer leaves 1 and the second reaches 0 and erases the plan.
    // A count of 0 skips the decrement, so that plan lasts until cleared or replaced.
    if (plan->second.remaining > 0 && --plan->second.remaining == 0) {
        faults_.erase(plan);
    }
    return true;
}

void EmulatedUsbDevice::submitUrb(UMockdevIoctlClient* client) {
    if (unplugged_) {
        finish(client, -1, ENODEV);
        return;
    }
    // This reference is passed on to urbs_ with the URB, or dropped below when the submission is
    // refused.
    UMockdevIoctlData* data = resolveArgument<usbdevfs_urb>(client);
    const SubmittedUrb submitted{client, data};
    usbdevfs_urb* urb = &submitted.urb();
    if (urb->buffer_length > 0) {
        // From here on urb->buffer points to a local copy that the reap writes back.
        umockdev_ioctl_data_unref(
            umockdev_ioctl_data_resolve(data, offsetof(usbdevfs_urb, buffer), urb->buffer_length, nullptr));
    }
    // Any type other than control and bulk counts as interrupt here; the endpoint check below
    // looks at the real type again, so an isochronous URB is refused.
    const UsbTransfer kind = urb->type == USBDEVFS_URB_TYPE_CONTROL ? UsbTransfer::Control
                             : urb->type == USBDEVFS_URB_TYPE_BULK  ? UsbTransfer::Bulk
                                                                    : UsbTransfer::Interrupt;
    const bool knownEndpoint =
        (kind == UsbTransfer::Control && urb->buffer_length >= static_cast<int>(kSetupLength)) ||
        (kind == UsbTransfer::Bulk && description_.vendor && urb->endpoint == description_.vendor->bulkOutEndpoint) ||
        (urb->type == USBDEVFS_URB_TYPE_INTERRUPT && description_.hid &&
         urb->endpoint == description_.hid->interruptInEndpoint);
    UsbFault fault = UsbFault::Stall;
    // A URB for an unknown endpoint does not use up a planned fault.
    const bool faulty = knownEndpoint && takeFault(kind, fault);
    if (!knownEndpoint || (faulty && fault == UsbFault::RefuseSubmit)) {
        umockdev_ioctl_data_unref(data);
        finish(client, -1, knownEndpoint ? ENODEV : EINVAL);
        return;
    }
    // The client is referenced only now, past the refusals; from here both references belong to
    // urbs_.
    const SubmittedUrb pending{UMOCKDEV_IOCTL_CLIENT(g_object_ref(client)), data};
    auto* bytes = static_cast<uint8_t*>(urb->buffer);
    // For the remaining faults the submission itself succeeds, and the client learns of the fault
    // from the URB. Faulted transfers are left out of the traffic counts.
    if (faulty && fault == UsbFault::NoResponse) {
        urbs_.hold(pending);
    } else if (faulty) {
        urbs_.complete(pending, urbStatusOf(fault), 0);
    } else if (kind == UsbTransfer::Control) {
        ++traffic_.controlTransfers;
        int actual = 0;
        // A control buffer starts with the 8 setup bytes: a buffer of 26 leaves 18 for data, and
        // actual counts only those.
        const int status =
            answerControl(bytes, bytes + kSetupLength, urb->buffer_length - static_cast<int>(kSetupLength), actual);
        urbs_.complete(pending, status, actual);
    } else if (kind == UsbTransfer::Bulk) {
        ++traffic_.bulkTransfers;
        traffic_.bulkBytes += static_cast<uint64_t>(urb->buffer_length);
        bool taken = true;
        if (bulkSink_) {
            // The sink runs with mutex_ held, so it must not call this device's locking methods. A
            // transfer is taken whole or stalls with 0 bytes.
            taken = bulkSink_(bytes, static_cast<size_t>(urb->buffer_length));
        } else {
            bulkData_.insert(bulkData_.end(), bytes, bytes + urb->buffer_length);
        }
        urbs_.complete(pending, taken ? 0 : -EPIPE, taken ? urb->buffer_length : 0);
    } else {
        // Queued first, then matched, so a report already waiting completes this request at once.
        urbs_.awaitReport(pending);
        deliverReports();
    }
    finish(client, 0);
}

int EmulatedUsbDevice::answerControl(const uint8_t* setup, uint8_t* data, int capacity, int& actual) {
    const uint8_t requestType = setup[0];
    const uint8_t request = setup[1];
    const uint16_t value = word(setup + 2);
    // The shorter of the setup packet's length field and the buffer: 255 asked with room for 18
    // gives 18.
    const int length = std::min<int>(word(setup + 6), capacity);
    actual = 0;
    if ((requestType == 0x40 || requestType == 0xC0) && request == 0) {
        if (!vendorEndpoint_) {
            return -EPIPE;
        }
        if (requestType == 0x40) {
            actual = length;
            return vendorEndpoint_->controlOut(data, static_cast<size_t>(length)) ? 0 : -EPIPE;
        }
        size_t filled = 0;
        if (!vendorEndpoint_->controlIn(data, static_cast<size_t>(length), filled)) {
            return -EPIPE;
        }
        // Clamped so that an endpoint reporting more than it was asked for cannot make the URB
        // claim more bytes than its buffer holds.
        actual = static_cast<int>(std::min<size_t>(filled, static_cast<size_t>(length)));
        return 0;
    }
    if (requestType == 0x00 && request == 9) {
        return 0;  // SET_CONFIGURATION
    }
    // What remains is GET_DESCRIPTOR, addressed to the device (0x80) or to an interface (0x81);
    // anything else stalls.
    if ((requestType != 0x80 && requestType != 0x81) || request != 6) {
        return -EPIPE;
    }
    // A value of 0x0302 asks for type 3, a string, with index 2.
    const auto type = static_cast<uint8_t>(value >> 8);
    const auto index = static_cast<uint8_t>(value & 0xFF);
    usb::Bytes reply;
    if (type == 1) {
        reply = descriptors_->device;
    } else if (type == 2) {
        reply = descriptors_->configuration;
    } else if (type == 0x22 && !descriptors_->hidReport.empty()) {
        reply = descriptors_->hidReport;
    } else if (type == 3 && stringOverrides_.contains(index)) {
        reply = stringOverrides_[index];
    } else if (type == 3) {
        std::optional<usb::Bytes> text = usb::stringDescriptor(*descriptors_, index);
        if (!text) {
            return -EPIPE;
        }
        reply = std::move(*text);
    } else {
        return -EPIPE;
    }
    // A longer descriptor is cut and still succeeds, so a host can read the header first and the
    // rest later: 18 bytes with 8 asked gives 8.
    actual = std::min<int>(static_cast<int>(reply.size()), length);
    if (actual > 0) {
        std::memcpy(data, reply.data(), static_cast<size_t>(actual));
    }
    return 0;
}

// Finished URBs are handed out even after the unplug; ENODEV comes only once this client has none
// left.
void EmulatedUsbDevice::reapUrb(UMockdevIoctlClient* client) {
    if (urbs_.reap(client)) {
        finish(client, 0);
    } else {
        finish(client, -1, unplugged_ ? ENODEV : EAGAIN);
    }
}

// A URB that has already finished is no longer found and gives EINVAL; the client then reaps it as
// usual.
void EmulatedUsbDevice::discardUrb(UMockdevIoctlClient* client) {
    if (urbs_.discard(client)) {
        ++traffic_.cancelled;
        finish(client, 0);
    } else {
        finish(client, -1, EINVAL);
    }
}

// Called with mutex_ held. Reports without a request stay in reports_, and one that overflowed its
// request is not counted.
void EmulatedUsbDevice::deliverReports() { traffic_.interruptReports += urbs_.deliverReports(reports_); }

// Runs before each ioctl is answered, so a closed client's claim cannot block another client.
// clients_ is pruned separately, when a client connects.
void EmulatedUsbDevice::purgeClosedClients() {
    // umockdev reports no closed descriptor; a client whose fd went is found here.
    urbs_.purgeClosedClients();
    claims_.purgeClosedClients();
}

}  // namespace kxemu
