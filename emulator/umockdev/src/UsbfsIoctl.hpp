#pragma once

// Answering one usbfs ioctl of umockdev's: its argument in the client's memory and its result.

#include <umockdev.h>

namespace kxemu {

// Resolves the ioctl's argument as a T in the client's memory; the caller unrefs it.
template <typename T>
UMockdevIoctlData* resolveArgument(UMockdevIoctlClient* client) {
    return umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(T), nullptr);
}

inline void finish(UMockdevIoctlClient* client, long result, int error = 0) {
    umockdev_ioctl_client_complete(client, result, error);
}

}  // namespace kxemu
