// The vendor-device double whose transfers reach an emulated camera.
#include "kxtest/EmulatedVendorDevice.hpp"

namespace kxtest {

namespace {
constexpr size_t kInBufferSize = 512;
}  // namespace

EmulatedVendorDevice::EmulatedVendorDevice(std::shared_ptr<kxemu::VendorControlEndpoint> endpoint,
                                           std::shared_ptr<kxemu::BulkOutEndpoint> bulkEndpoint)
    : endpoint_(std::move(endpoint)), bulkEndpoint_(std::move(bulkEndpoint)) {}

bool EmulatedVendorDevice::sendBulkData(const std::vector<uint8_t>& data) {
    return bulkEndpoint_ && bulkEndpoint_->receive(data.data(), data.size());
}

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
