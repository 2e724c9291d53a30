#include "core/sensor/motion/MotionSensor.hpp"

#include <cstring>
#include <exception>

#include <glog/logging.h>

#include "common/LittleEndian.hpp"
#include "common/Types.hpp"
#include "core/command/DeviceCommand.hpp"
#include "core/command/DeviceTimeBase.hpp"
#include "core/stream/BufferManager.hpp"
#include "core/stream/FrameReference.hpp"

namespace libkxsensor {

namespace {

constexpr uint32_t kTicksOffset = 24;
constexpr uint32_t kTemperatureOffset = 28;
constexpr uint32_t kAxesBytes = 12;

}  // namespace

MotionSensor::MotionSensor(std::shared_ptr<pal::HidDevice> hid, std::shared_ptr<DeviceCommand> command,
                           const MotionSensorKind& kind)
    : kind_(kind), hid_(std::move(hid)), command_(std::move(command)) {}

MotionSensor::~MotionSensor() {
    bool streaming = false;
    {
        std::lock_guard lock(stateMutex_);
        streaming = streaming_;
    }
    if (!streaming) {
        return;
    }
    try {
        stop();
    } catch (...) {
        LOG(WARNING) << kind_.stopFailure;
    }
}

bool MotionSensor::init() {
    std::lock_guard lock(initMutex_);
    if (initDone_) {
        return true;
    }
    frameCounter_ = 0;
    std::vector<uint32_t> rates;
    std::vector<uint32_t> ranges;
    bool read = false;
    try {
        read = readList(kind_.rateListId, rates) && readList(kind_.rangeListId, ranges);
    } catch (const std::exception&) {
        read = false;
    }
    if (!read) {
        LOG(ERROR) << kind_.profileListFailure;
        rates.clear();
        ranges.clear();
    }
    for (uint32_t rate : rates) {
        for (uint32_t range : ranges) {
            if (rate != 0 && range != 0) {
                profiles_.push_back(kind_.makeProfile(range, rate));
            }
        }
    }
    initDone_ = true;
    return true;
}

bool MotionSensor::readList(uint32_t id, std::vector<uint32_t>& values) {
    if (!command_) {
        return false;
    }
    uint8_t reply[kListBytes] = {};
    uint32_t size = sizeof reply;
    if (!command_->getStructuredData(id, reply, &size) || size < 4 || size > sizeof reply) {
        return false;
    }
    const uint32_t count = readU32(reply);
    if (count > (size - 4) / 4) {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        values.push_back(readU32(reply + 4 + 4 * i));
    }
    return true;
}

std::vector<std::shared_ptr<StreamProfile>> MotionSensor::getStreamProfileList() {
    std::lock_guard lock(initMutex_);
    return profiles_;
}

uint32_t MotionSensor::getSupportedProperty(uint32_t /*index*/) {
    throw invalid_value_exception("Index out of range!");
}

void MotionSensor::setFrameCallback(FrameCallback callback, void* userData) {
    auto delivery = std::make_shared<const Delivery>(Delivery{std::move(callback), userData});
    std::lock_guard lock(stateMutex_);
    delivery_ = std::move(delivery);
}

void MotionSensor::setTimestampConversion(uint32_t frequency, uint32_t offset) {
    clock_.setConversion(frequency, offset);
}

void MotionSensor::start(std::shared_ptr<StreamProfile> profile) {
    if (!profile) {
        throw invalid_value_exception("no stream profile to start with");
    }
    const std::shared_ptr<MotionStreamProfile> own = kind_.ownProfile(*profile);
    {
        std::lock_guard lock(stateMutex_);
        if (streaming_ || starting_) {
            throw wrong_api_call_sequence_exception("Device is already streaming!");
        }
        starting_ = true;
    }
    try {
        if (command_) {
            command_->setPropertyValue(kind_.switchProperty, 1);
            command_->setPropertyValue(kind_.rateProperty, own->getSampleRate());
            command_->setPropertyValue(kind_.rangeProperty, own->getFullScaleRange());
        }
        auto pool = BufferManager::create();
        pool->setFrameBufferSize(kFrameBytes);
        {
            std::lock_guard lock(stateMutex_);
            pool_ = std::move(pool);
            streaming_ = true;
            starting_ = false;
        }
        hid_->startCapture(this);
    } catch (...) {
        std::lock_guard lock(stateMutex_);
        streaming_ = false;  // nothing is watched: a later start may try again
        starting_ = false;
        throw;
    }
}

void MotionSensor::stop() {
    {
        std::lock_guard lock(stateMutex_);
        streaming_ = false;
    }
    // The watcher goes whatever the switch-off does: a sensor still watched after it is gone
    // would be called with the next report.
    std::exception_ptr switchOffFailure;
    if (command_) {
        try {
            command_->setPropertyValue(kind_.switchProperty, 0);
        } catch (...) {
            switchOffFailure = std::current_exception();
        }
    }
    hid_->stopCapture(this);
    if (switchOffFailure) {
        std::rethrow_exception(switchOffFailure);
    }
}

void MotionSensor::onData(const uint8_t* data, uint32_t length) {
    std::shared_ptr<const Delivery> delivery;
    std::shared_ptr<BufferManager> pool;
    {
        std::lock_guard lock(stateMutex_);
        if (!streaming_) {
            return;
        }
        delivery = delivery_;
        pool = pool_;
    }
    if (!delivery || !delivery->callback || length < kReportLength) {
        return;
    }
    Frame* taken = kind_.takeFrame(*pool);
    if (taken == nullptr) {
        LOG(ERROR) << kind_.noFrameMessage;
        return;
    }
    taken->addRef();
    FrameReference<> frame(taken);
    frame->setIndex(static_cast<uint32_t>(frameCounter_.fetch_add(1, std::memory_order_relaxed)));
    frame->setType(kind_.frameType);
    frame->setTimeStamp(clock_.toMilliseconds(readU32(data + kTicksOffset)));
    frame->setSystemTimeStamp(static_cast<uint64_t>(hostTimeMs()));
    // The report's floats are little-endian, as the host's.
    std::memcpy(frame->getData(), data + kind_.reportOffset, kAxesBytes);
    std::memcpy(frame->getData() + kAxesBytes, data + kTemperatureOffset, 4);
    delivery->callback(delivery->userData, frame.release());
}

}  // namespace libkxsensor
