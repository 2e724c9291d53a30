#include "FlatApiBed.hpp"

#include <sstream>

#include <glog/logging.h>

#include "kxtest/TestDirectory.hpp"

namespace kxtest {

std::string addressText(const void* pointer) {
    std::ostringstream out;
    out << pointer;
    return out.str();
}

void FlatApiBed::SetUp() {
    // Log files of every severity stay in the test's own directory.
    FLAGS_log_dir = workingDirectory().string();
    emulator_ = std::make_unique<kxemu::Emulator>();
    if (!emulator_->usbActive()) {
        GTEST_SKIP() << "needs the umockdev preload (LD_PRELOAD=libumockdev-preload.so.0)";
    }
}

void FlatApiBed::TearDown() { emulator_.reset(); }

ContextHandle FlatApiBed::createContext() {
    ErrorSlot error;
    ContextHandle context(kx_create_context(error.out()));
    EXPECT_FALSE(error.failed()) << error.message();
    return context;
}

DeviceListHandle FlatApiBed::queryDevices(kx_context* context) {
    ErrorSlot error;
    DeviceListHandle list(kx_query_device_list(context, error.out()));
    EXPECT_FALSE(error.failed()) << error.message();
    return list;
}

DeviceHandle FlatApiBed::openDevice(kx_device_list* list, int pid) {
    ErrorSlot error;
    const uint32_t count = kx_device_list_device_count(list, error.out());
    for (uint32_t i = 0; i < count; ++i) {
        if (kx_device_list_get_device_pid(list, i, error.out()) == pid) {
            DeviceHandle device(kx_get_device(list, i, error.out()));
            EXPECT_NE(device, nullptr) << error.message();
            return device;
        }
    }
    ADD_FAILURE() << "no camera with product id " << pid;
    return nullptr;
}

}  // namespace kxtest
