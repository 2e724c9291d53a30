// The umockdev bed fixture of the USB tests, and a vendor endpoint answering scripted replies.
#include "UsbTestSupport.hpp"

#include <algorithm>

#include "platform/libusb/ContextLibusb.hpp"
#include "platform/libusb/EnumeratorLibusb.hpp"

namespace kxtest {

using libkxsensor::pal::UsbContext;
using libkxsensor::pal::UsbInterfaceInfo;

// Sets up the emulated USB bed for the tests, finds records, contexts and native devices on it,
// and provides a vendor endpoint that plays back queued replies. SetUp skips the test where the
// preload is not active. TearDown releases the shared context and waits until no native context is
// left before it removes the bed, so a test must have dropped its device objects and messengers by
// then.
void UsbBedTest::SetUp() {
    bed_ = std::make_unique<kxemu::UsbTestBed>();
    if (!bed_->active()) {
        GTEST_SKIP() << "needs the umockdev preload (LD_PRELOAD=libumockdev-preload.so.0)";
    }
}

void UsbBedTest::TearDown() {
    libkxsensor::pal::releaseUsbContext();
    EXPECT_TRUE(eventually([] { return UsbContext::liveNativeContexts() == 0; }))
        << "a libusb context outlived the test";
    bed_.reset();
}

std::vector<UsbInterfaceInfo> UsbBedTest::interfacesOf(const kxemu::EmulatedUsbDevice& device) {
    std::vector<UsbInterfaceInfo> infos = libkxsensor::pal::queryUsbInterfaceInfos();
    const std::string bus = std::to_string(device.description().location.bus) + "-";
    const std::string address = "-" + std::to_string(device.address());
    // The prefix and suffix pick one device without spelling out its ports. The dashes matter:
    // "-5" does not match an id ending in "-15", and "1-" does not match bus 11.
    std::erase_if(
        infos, [&](const UsbInterfaceInfo& info) { return !info.id.starts_with(bus) || !info.id.ends_with(address); });
    return infos;
}

UsbInterfaceInfo UsbBedTest::recordOf(const kxemu::EmulatedUsbDevice& device, uint32_t cls) {
    for (const UsbInterfaceInfo& info : interfacesOf(device)) {
        if (info.cls == cls) {
            return info;
        }
    }
    // Marks the test as failed but lets it go on with a default record.
    ADD_FAILURE() << "no interface of class " << cls;
    return {};
}

std::shared_ptr<UsbContext> UsbBedTest::currentContext() {
    std::lock_guard lock(libkxsensor::pal::usbEnumeratorMutex);
    // The copy is made under the lock and keeps the context alive for as long as the caller holds
    // it.
    return libkxsensor::pal::sharedUsbContext;
}

libusb_device* UsbBedTest::findDevice(const std::string& id) {
    std::lock_guard lock(libkxsensor::pal::usbEnumeratorMutex);
    const auto& context = libkxsensor::pal::sharedUsbContext;
    // Without a shared context the loop body never runs and the result is null.
    for (int64_t i = 0; context && i < context->deviceCount(); ++i) {
        libusb_device* device = context->getDevice(static_cast<uint8_t>(i));
        if (device != nullptr && libkxsensor::pal::getUsbDeviceId(device) == id) {
            return device;
        }
    }
    return nullptr;
}

bool ScriptedVendorEndpoint::controlOut(const uint8_t* data, size_t length) {
    std::lock_guard lock(mutex_);
    // Recorded before the stall is looked at, so requests() also shows the refused ones.
    requests_.emplace_back(data, data + length);
    return !stall_;
}

bool ScriptedVendorEndpoint::controlIn(uint8_t* data, size_t capacity, size_t& length) {
    std::lock_guard lock(mutex_);
    length = 0;
    if (stall_) {
        return false;
    }
    // With no reply queued the request still succeeds, with length 0; only a stall makes it fail.
    if (!replies_.empty()) {
        const std::vector<uint8_t>& reply = replies_.front();
        // A reply longer than the capacity is cut, and the rest is lost because the whole reply is
        // popped.
        length = std::min(capacity, reply.size());
        std::copy_n(reply.begin(), length, data);
        replies_.pop_front();
    }
    return true;
}

void ScriptedVendorEndpoint::queueReply(std::vector<uint8_t> reply) {
    std::lock_guard lock(mutex_);
    replies_.push_back(std::move(reply));
}

std::vector<std::vector<uint8_t>> ScriptedVendorEndpoint::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Applies to requests in both directions from now on; replies still queued are kept but not handed
// out.
void ScriptedVendorEndpoint::stallAll() {
    std::lock_guard lock(mutex_);
    stall_ = true;
}

}  // namespace kxtest
