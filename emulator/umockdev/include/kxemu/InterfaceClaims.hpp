#pragma once

// Which kernel driver or usbfs client holds each interface of one emulated USB device.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

using UMockdevIoctlClient = struct _UMockdevIoctlClient;

namespace kxemu {

// The kernel drivers bound to the interfaces and the usbfs clients that claimed them, and the
// ioctls that change them. A claimed interface keeps its claim: no driver binds to it. Not
// thread-safe: the owning device's lock guards every call.
class InterfaceClaims {
public:
    // usbhid is bound to the HID interface, if any, at first and whenever it is connected again.
    explicit InterfaceClaims(std::optional<uint8_t> hidInterface);
    ~InterfaceClaims();
    InterfaceClaims(const InterfaceClaims&) = delete;
    InterfaceClaims& operator=(const InterfaceClaims&) = delete;

    bool driverBound(uint8_t interfaceNumber) const;
    // The interfaces claimed by clients whose fd is still open.
    std::set<uint8_t> claimedByOpenClients() const;

    // Answers USBDEVFS_GETDRIVER, USBDEVFS_IOCTL (driver disconnect and connect),
    // USBDEVFS_CLAIMINTERFACE, USBDEVFS_RELEASEINTERFACE and USBDEVFS_DISCONNECT_CLAIM.
    void handleIoctl(UMockdevIoctlClient* client, unsigned request);
    // Drops the claims of clients whose fd was closed.
    void purgeClosedClients();
    void releaseAll();

private:
    void claim(uint8_t interfaceNumber, UMockdevIoctlClient* client);  // references the client

    const std::optional<uint8_t> hidInterface_;
    std::map<uint8_t, std::string> drivers_;
    std::map<uint8_t, UMockdevIoctlClient*> claims_;  // the clients referenced
};

}  // namespace kxemu
