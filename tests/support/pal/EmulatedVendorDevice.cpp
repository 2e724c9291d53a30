#include "kxtest/EmulatedVendorDevice.hpp"

namespace kxtest {

namespace {
constexpr size_t kInBufferSize = 512;
}  // namespace

EmulatedVendorDevice::EmulatedVendorDevice(std::shared_ptr<kxemu::VendorControlEndpoint> endpoint)
    : endpoint_(std::move(endpoint)) {}

bool EmulatedVendorDevice::sendControlData(const std::vector<uint8_t>& data) {
    return endpoint_->controlOut(data.data(), data.size());
}

bool EmulatedVendorDevice::receiveControlData(std::vector<uint8_t>& data) {
    data.resize(kInBufferSize);
    size_t length = 0;
    if (!endpoint_->controlIn(data.data(), data.size(), length)) {
        return false;
    }
    data.resize(length);
    return true;
}

}  // namespace kxtest
