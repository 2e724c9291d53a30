#pragma once

// The cached interface records of one class, in the order they were first seen.

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/libusb/EnumeratorLibusb.hpp"
#include "platform/libusb/UsbDevice.hpp"

namespace libkxsensor::pal {

// The cached list of the camera interfaces of one class (HID or vendor-specific), in the order
// they were first seen. An interface that stays attached keeps its entry and the serial read
// when it appeared. Queries and creations come from several threads: a query holds the list's
// lock throughout (before the enumeration's), a creation only while it looks the record up.
template <typename Record>
class InterfaceRecordCache {
public:
    using Filter = std::function<bool(const UsbInterfaceInfo&)>;

    // Keeps the listed interfaces that pass the filter, appends new ones and returns a copy.
    std::vector<Record> refresh(const Filter& keep) {
        std::lock_guard lock(mutex_);
        std::vector<UsbInterfaceInfo> infos = queryUsbInterfaceInfos();
        std::erase_if(infos, [&](const UsbInterfaceInfo& info) { return !keep(info); });
        std::erase_if(records_, [&](const Record& record) {
            return std::none_of(infos.begin(), infos.end(),
                                [&](const auto& info) { return sameInterface(record, info); });
        });
        for (UsbInterfaceInfo& info : infos) {
            if (std::none_of(records_.begin(), records_.end(),
                             [&](const Record& record) { return sameInterface(record, info); })) {
                getUsbSerialNumber(info);
                records_.push_back(recordOf(info));
            }
        }
        return records_;
    }

    // A device object for the first cached entry with the record's id that yields one.
    std::shared_ptr<UsbDevice> createUsbDeviceFor(const std::string& id, uint32_t interfaceClass) const {
        std::vector<Record> matching;
        {
            std::lock_guard lock(mutex_);
            std::copy_if(records_.begin(), records_.end(), std::back_inserter(matching),
                         [&](const Record& record) { return record.id == id; });
        }
        for (const Record& record : matching) {
            if (auto device = createUsbDevice(interfaceInfoOf(record, interfaceClass), 1)) {
                return device;
            }
        }
        return nullptr;
    }

private:
    static bool sameInterface(const Record& record, const UsbInterfaceInfo& info) {
        return record.vid == info.vid && record.pid == info.pid && record.mi == info.mi && record.uid == info.uid &&
               record.id == info.id;
    }

    static Record recordOf(const UsbInterfaceInfo& info) {
        Record record;
        record.id = info.id;
        record.vid = info.vid;
        record.pid = info.pid;
        record.mi = info.mi;
        record.uid = info.uid;
        record.path = info.id;
        record.serial = info.serial;
        record.usbSpec = info.usbSpec;
        record.hubId = info.hubId;
        return record;
    }

    static UsbInterfaceInfo interfaceInfoOf(const Record& record, uint32_t interfaceClass) {
        return UsbInterfaceInfo{record.id,     record.vid,   record.pid,     record.mi,     record.uid,
                                record.serial, record.hubId, record.usbSpec, interfaceClass};
    }

    mutable std::mutex mutex_;
    std::vector<Record> records_;
};

}  // namespace libkxsensor::pal
