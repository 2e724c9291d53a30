// The interface claims of an emulated USB device: kernel drivers, usbfs claims and their ioctls.
#include "kxemu/InterfaceClaims.hpp"

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdio>

#include "UsbfsIoctl.hpp"

namespace kxemu {

// The HID interface, if there is one, starts out bound to its kernel driver, so a client has to
// disconnect that driver before a plain claim succeeds.
InterfaceClaims::InterfaceClaims(std::optional<uint8_t> hidInterface) : hidInterface_(hidInterface) {
    if (hidInterface_) {
        drivers_[*hidInterface_] = "usbhid";
    }
}

InterfaceClaims::~InterfaceClaims() { releaseAll(); }

bool InterfaceClaims::driverBound(uint8_t interfaceNumber) const { return drivers_.contains(interfaceNumber); }

// A client that closed its descriptor stays in claims_ until the next purge, hence the connection
// check.
std::set<uint8_t> InterfaceClaims::claimedByOpenClients() const {
    std::set<uint8_t> claimed;
    for (const auto& [number, client] : claims_) {
        if (umockdev_ioctl_client_get_connected(client)) {
            claimed.insert(number);
        }
    }
    return claimed;
}

// Answers the usbfs requests about interface ownership; each path ends in one finish call. An
// interface is not in drivers_ and claims_ at the same time: a claim is refused while a driver is
// bound, a connect is refused while a claim exists, and the combined request removes the driver
// first.
void InterfaceClaims::handleIoctl(UMockdevIoctlClient* client, unsigned request) {
    switch (request) {
    case USBDEVFS_GETDRIVER: {
        g_autoptr(UMockdevIoctlData) data = resolveArgument<usbdevfs_getdriver>(client);
        auto* query = reinterpret_cast<usbdevfs_getdriver*>(data->data);
        const auto number = static_cast<uint8_t>(query->interface);
        // After a client disconnects usbhid and claims the interface, the answer changes from
        // "usbhid" to "usbfs". With neither driver nor claim the name is empty and the query fails
        // with ENODATA.
        std::string driver = drivers_.contains(number) ? drivers_[number] : claims_.contains(number) ? "usbfs" : "";
        if (driver.empty()) {
            finish(client, -1, ENODATA);
            return;
        }
        std::snprintf(query->driver, sizeof query->driver, "%s", driver.c_str());
        finish(client, 0);
        return;
    }
    case USBDEVFS_IOCTL: {
        g_autoptr(UMockdevIoctlData) data = resolveArgument<usbdevfs_ioctl>(client);
        auto* command = reinterpret_cast<usbdevfs_ioctl*>(data->data);
        const auto number = static_cast<uint8_t>(command->ifno);
        // The field is a signed int while the request macros are unsigned, so the macros are cast
        // to compare like with like.
        if (command->ioctl_code == static_cast<int>(USBDEVFS_DISCONNECT)) {
            if (drivers_.erase(number) > 0) {
                finish(client, 0);
            } else {
                finish(client, -1, ENODATA);
            }
        } else if (command->ioctl_code == static_cast<int>(USBDEVFS_CONNECT)) {
            // A claimed interface keeps its claim: the driver cannot bind to it.
            if (claims_.contains(number)) {
                finish(client, -1, EBUSY);
            } else {
                // An empty hidInterface_ compares unequal to every number. Connecting an interface
                // other than the HID one succeeds but binds nothing.
                if (hidInterface_ == number) {
                    drivers_[number] = "usbhid";
                }
                finish(client, 0);
            }
        } else {
            finish(client, -1, ENOTTY);
        }
        return;
    }
    case USBDEVFS_DISCONNECT_CLAIM: {
        g_autoptr(UMockdevIoctlData) data = resolveArgument<usbdevfs_disconnect_claim>(client);
        const auto number = static_cast<uint8_t>(reinterpret_cast<usbdevfs_disconnect_claim*>(data->data)->interface);
        // Dropping the driver and claiming happen in one request, and no driver being bound is not
        // an error here, unlike in the plain disconnect above.
        drivers_.erase(number);
        claim(number, client);
        finish(client, 0);
        return;
    }
    // Claim and release share an unsigned interface number as argument. Whatever is not a claim is
    // handled as a release, so the caller must route only these two requests to this branch.
    default: {
        g_autoptr(UMockdevIoctlData) data = resolveArgument<unsigned int>(client);
        const auto number = static_cast<uint8_t>(*reinterpret_cast<unsigned int*>(data->data));
        const auto existing = claims_.find(number);
        if (request == USBDEVFS_CLAIMINTERFACE) {
            // A client claiming an interface it already holds passes this test and succeeds; a
            // bound driver or another client's claim gives EBUSY.
            if (drivers_.contains(number) || (existing != claims_.end() && existing->second != client)) {
                finish(client, -1, EBUSY);
                return;
            }
            claim(number, client);
            finish(client, 0);
        } else if (existing == claims_.end() || existing->second != client) {
            finish(client, -1, EINVAL);
        } else {
            // The map owns one reference per claim, so it is dropped while the iterator is still
            // valid, before the entry goes.
            g_object_unref(existing->second);
            claims_.erase(existing);
            finish(client, 0);
        }
        return;
    }
    }
}

// The reference kept in claims_ makes it possible to query a client after its descriptor closed.
// Removing the entry without the unref would leak the client.
void InterfaceClaims::purgeClosedClients() {
    std::erase_if(claims_, [](const auto& claim) {
        if (umockdev_ioctl_client_get_connected(claim.second)) {
            return false;
        }
        g_object_unref(claim.second);
        return true;
    });
}

void InterfaceClaims::releaseAll() {
    for (const auto& [number, client] : claims_) {
        g_object_unref(client);
    }
    claims_.clear();
}

// Records the claim with a new reference to the client, which lasts until release, replacement,
// purge or releaseAll. Callers do the conflict checks; this method replaces an existing entry
// without asking.
void InterfaceClaims::claim(uint8_t interfaceNumber, UMockdevIoctlClient* client) {
    const auto previous = claims_.find(interfaceNumber);
    if (previous != claims_.end()) {
        g_object_unref(previous->second);
    }
    claims_[interfaceNumber] = UMOCKDEV_IOCTL_CLIENT(g_object_ref(client));
}

}  // namespace kxemu
