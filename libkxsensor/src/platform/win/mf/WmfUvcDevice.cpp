// The UVC device over Media Foundation: presence, power, profiles, streams and flushes.
#include "platform/win/mf/WmfUvcDevice.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

#include <glog/logging.h>

#include "platform/win/CheckHresult.hpp"
#include "platform/win/UsbTopology.hpp"
#include "platform/win/mf/SourceReaderCallback.hpp"
#include "platform/win/mf/UvcEnumeration.hpp"
#include "platform/winapi/mf/MfErrors.hpp"
#include "platform/winapi/mf/MfGuids.hpp"

namespace libkxsensor::pal {

namespace {

constexpr uint32_t kNamedMutexTimeout = 5000;
constexpr size_t kDeviceIdLength = 256;

}  // namespace

// A frame callback runs while deliver holds streamsMutex_, which is not recursive. When the caller
// is that same thread, lock_ stays empty and the destructor releases nothing, so a callback can
// close its own stream without locking twice.
WmfUvcDevice::SlotLock::SlotLock(WmfUvcDevice& device) {
    if (device.deliveringThread_.load(std::memory_order_acquire) != std::this_thread::get_id()) {
        lock_ = std::unique_lock(device.streamsMutex_);
    }
}

WmfUvcDevice::SlotLock::~SlotLock() = default;

// Only the presence test ends in an error of its own here. A failed USB descriptor lookup is
// logged and construction goes on, so the hub id and serial may be unknown on a usable device.
WmfUvcDevice::WmfUvcDevice(const UvcDeviceInfo& info, std::shared_ptr<KxPal> pal)
    : info_(info), pal_(std::move(pal)), namedMutex_(info_.uid, kNamedMutexTimeout) {
    if (!listed()) {
        throw std::runtime_error("Camera not connected!");
    }
    const auto describe = [&](std::ostream& out) -> std::ostream& {
        return out << std::hex << info_.vid << ":" << info_.pid << std::dec << " , id:" << info_.uid;
    };
    try {
        if (!getUsbDescriptors(info_.vid, info_.pid, info_.uid, hubId_, usbSpec_, serial_)) {
            describe(LOG(WARNING) << "Could not retrieve USB descriptor for device ");
        }
    } catch (const std::exception&) {
        describe(LOG(WARNING) << "Accessing USB info failed for ");
    }
    foreachUvcDevice([&](const UvcDeviceInfo& candidate, IMFActivate* device) {
        if (!(candidate == info_)) {
            return;
        }
        // GetString writes in place, so the buffer gets its full length first: 256 UTF-16 units,
        // terminator included. The unused tail stays zero, which is why powerUp passes c_str() and
        // not the whole string.
        deviceId_.assign(kDeviceIdLength, u'\0');
        checkHresult(
            "device->GetString( did_guid, const_cast< LPWSTR >( deviceId_.c_str() ), UINT32( deviceId_.size() ), "
            "nullptr )",
            device->GetString(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK, deviceId_.data(),
                              static_cast<UINT32>(deviceId_.size()), nullptr));
    });
}

// Each step is wrapped on its own, because an exception leaving a destructor would end the process
// and one failing step must not skip the next.
WmfUvcDevice::~WmfUvcDevice() {
    // A failed flush does not keep the device from powering down.
    const auto logged = [](const auto& step) {
        try {
            step();
        } catch (const std::exception&) {
            LOG(WARNING) << "Exception thrown while flushing MF source";
        }
    };
    if (streaming_) {
        logged([&] { flush(MF_SOURCE_READER_ALL_STREAMS); });
    }
    logged([&] {
        std::lock_guard lock(deviceMutex_);
        if (powerState_ != PowerState::Off) {
            powerDown();
        }
    });
    deviceAttrs_.Reset();
    readerAttrs_.Reset();
    xuKsControl_.Reset();
}

// Enumerates the devices anew on each call. The walk goes on after a match, so the result is
// accumulated and a later, different device cannot reset it.
bool WmfUvcDevice::listed() const {
    bool found = false;
    foreachUvcDevice([&](const UvcDeviceInfo& candidate, IMFActivate*) { found = found || candidate == info_; });
    return found;
}

void WmfUvcDevice::presenceCheck() const {
    if (!listed()) {
        throw std::runtime_error("Camera is no longer connected!");
    }
}

// Hands out a counted copy, so a caller can go on using the reader while powerDown takes the
// member away. The result is null while no reader exists, and the lock covers the copy alone.
winapi::ComPtr<IMFSourceReader> WmfUvcDevice::reader() const {
    std::lock_guard lock(readerMutex_);
    return streamReader_;
}

void WmfUvcDevice::setPowerState(PowerState state) {
    std::lock_guard lock(deviceMutex_);
    if (state == powerState_) {
        return;
    }
    switch (state) {
    case PowerState::On: powerUp(); return;
    case PowerState::Off: powerDown(); return;
    }
    // Reached only by a value outside the two enumerators, since both cases return.
    throw std::runtime_error("illegal power state request");
}

PowerState WmfUvcDevice::getPowerState() const { return powerState_; }

// The two attribute stores are built on the first power-up and kept for later ones. Each is filled
// as a local and moved to its member last, and powerState_ turns On only after the final reader
// call.
void WmfUvcDevice::powerUp() {
    if (!deviceAttrs_) {
        winapi::ComPtr<IMFAttributes> attributes;
        checkHresult("MFCreateAttributes( &device_attrs, 2 )",
                     MFCreateAttributes(attributes.ReleaseAndGetAddressOf(), 2));
        checkHresult(
            "device_attrs->SetGUID( MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE, type_guid )",
            attributes->SetGUID(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE, MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID));
        checkHresult("device_attrs->SetString( did_guid, deviceId_.c_str() )",
                     attributes->SetString(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK, deviceId_.c_str()));
        deviceAttrs_ = std::move(attributes);
    }
    if (!readerAttrs_) {
        winapi::ComPtr<IMFAttributes> attributes;
        checkHresult("MFCreateAttributes( &reader_attrs, 3 )",
                     MFCreateAttributes(attributes.ReleaseAndGetAddressOf(), 3));
        checkHresult("reader_attrs->SetUINT32( MF_SOURCE_READER_DISCONNECT_MEDIASOURCE_ON_SHUTDOWN, FALSE )",
                     attributes->SetUINT32(MF_SOURCE_READER_DISCONNECT_MEDIASOURCE_ON_SHUTDOWN, FALSE));
        checkHresult("reader_attrs->SetUINT32( MF_READWRITE_ENABLE_HARDWARE_TRANSFORMS, TRUE )",
                     attributes->SetUINT32(MF_READWRITE_ENABLE_HARDWARE_TRANSFORMS, TRUE));
        // This callback is what makes the reader asynchronous: ReadSample then returns at once and
        // takes null output pointers. shared_from_this() needs a shared_ptr that already owns the
        // device, so this cannot move into the constructor.
        const winapi::ComPtr<source_reader_callback> callback(new source_reader_callback(shared_from_this(), signals_));
        checkHresult(
            "reader_attrs->SetUnknown( MF_SOURCE_READER_ASYNC_CALLBACK, static_cast< IUnknown* >( new "
            "source_reader_callback( shared_from_this() ) ) )",
            attributes->SetUnknown(MF_SOURCE_READER_ASYNC_CALLBACK, static_cast<IUnknown*>(callback.Get())));
        readerAttrs_ = std::move(attributes);
    }
    {
        SlotLock lock(*this);
        // Gives the slots the same length as reading_, so one stream index fits both. Before the
        // first power-up there are no slots, and a later resize to the same length changes
        // nothing.
        streamSlots_.resize(ReaderSignals::kStreams);
    }
    checkHresult("MFCreateDeviceSource( deviceAttrs_, &deviceSource_ )",
                 MFCreateDeviceSource(deviceAttrs_.Get(), deviceSource_.ReleaseAndGetAddressOf()));
    // The results are not checked: a camera without these control interfaces still powers up, with
    // the pointer left null.
    deviceSource_.As(&cameraControl_);
    deviceSource_.As(&videoProc_);
    winapi::ComPtr<IMFSourceReader> reader;
    checkHresult(
        "MFCreateSourceReaderFromMediaSource( deviceSource_, readerAttrs_, &streamReader_ )",
        MFCreateSourceReaderFromMediaSource(deviceSource_.Get(), readerAttrs_.Get(), reader.ReleaseAndGetAddressOf()));
    {
        std::lock_guard lock(readerMutex_);
        streamReader_ = reader;
    }
    checkHresult("streamReader_->SetStreamSelection( static_cast< DWORD >( MF_SOURCE_READER_ALL_STREAMS ), TRUE )",
                 reader->SetStreamSelection(MF_SOURCE_READER_ALL_STREAMS, TRUE));
    powerState_ = PowerState::On;
}

void WmfUvcDevice::powerDown() {
    // Declared outside the locked block so that the callbacks, and whatever they captured, are
    // destroyed after this function has given up the slot lock.
    std::vector<std::shared_ptr<const FrameCallback>> released;
    {
        SlotLock lock(*this);
        for (StreamSlot& slot : streamSlots_) {
            released.push_back(std::exchange(slot.frameCallback, nullptr));
        }
        // With these flags down, onReadSample stops asking for further frames before the reader is
        // taken away.
        for (std::atomic<bool>& reading : reading_) {
            reading = false;
        }
    }
    cameraControl_.Reset();
    videoProc_.Reset();
    winapi::ComPtr<IMFSourceReader> reader;
    {
        std::lock_guard lock(readerMutex_);
        reader = std::move(streamReader_);
    }
    reader.Reset();  // ends the reader's workers, outside every lock a callback takes
    if (deviceSource_) {
        deviceSource_->Shutdown();
        deviceSource_.Reset();
    }
    xuKsControl_.Reset();
    powerState_ = PowerState::Off;
}

// A failing GetNativeMediaType ends the type list of one stream, and the walk moves on to the
// next. With three native types on stream 0, indexes 0 to 2 reach the action, index 3 fails and
// stream 1 follows. An action that returns true ends the whole walk, not just its stream.
void WmfUvcDevice::walkProfiles(const ProfileAction& action) {
    const winapi::ComPtr<IMFSourceReader> reader = this->reader();
    if (!reader) {
        return;
    }
    for (uint32_t streamIndex = 0; streamIndex < streamSlots_.size(); ++streamIndex) {
        for (DWORD typeIndex = 0;; ++typeIndex) {
            winapi::ComPtr<IMFMediaType> mediaType;
            if (FAILED(reader->GetNativeMediaType(streamIndex, typeIndex, mediaType.ReleaseAndGetAddressOf())) ||
                !mediaType) {
                break;
            }
            if (action(readMfProfile(streamIndex, mediaType.Get()), mediaType.Get())) {
                return;
            }
        }
    }
}

std::vector<StreamProfile> WmfUvcDevice::getProfiles() {
    presenceCheck();
    if (powerState_ != PowerState::On) {
        throw std::runtime_error("Device must be powered to query supported profiles!");
    }
    std::vector<StreamProfile> profiles;
    walkProfiles([&](const mf_profile& native, IMFMediaType*) {
        profiles.push_back(native.profile);
        return false;
    });
    return profiles;
}

// Only queues the request; the device is not touched and the profile is not matched until
// streamOn. Entry i of profiles_ belongs to entry i of frameCallbacks_, so both vectors must
// change together.
void WmfUvcDevice::probeAndCommit(StreamProfile profile, FrameCallback callback, int32_t /*bufferCount*/) {
    if (streaming_) {
        throw std::runtime_error("Device is already streaming!");
    }
    profiles_.push_back(profile);
    frameCallbacks_.push_back(std::move(callback));
}

void WmfUvcDevice::streamOn(NotificationCallback /*errorHandler*/) {
    if (profiles_.empty()) {
        throw std::runtime_error("Stream not configured");
    }
    if (streaming_) {
        throw std::runtime_error("Device is already streaming!");
    }
    presenceCheck();
    if (powerState_ != PowerState::On) {
        setPowerState(PowerState::On);
    }
    try {
        for (size_t i = 0; i < profiles_.size(); ++i) {
            bool started = false;
            // The walk stops at the first native type that starts. If none matches, or there is no
            // reader to walk, started stays false and the error below is raised.
            walkProfiles([&](const mf_profile& native, IMFMediaType* mediaType) {
                started = startStream(profiles_[i], frameCallbacks_[i], native, mediaType);
                return started;
            });
            if (!started) {
                throw std::runtime_error("Stream profile not found!");
            }
        }
        streaming_ = true;
    } catch (...) {
        // Rolls back the streams that did start. The slots tell which ones these are, as the queue
        // also holds profiles that were never reached.
        for (size_t index = 0; index < streamSlots_.size(); ++index) {
            StreamProfile profile;
            bool active = false;
            {
                // The lock ends before closeStream, which takes it again and then waits for a
                // flush that a delivery blocked on this mutex could hold up.
                SlotLock lock(*this);
                active = static_cast<bool>(streamSlots_[index].frameCallback);
                profile = streamSlots_[index].profile;
            }
            if (active) {
                closeStream(profile);
            }
        }
        // The queue is emptied as well, so probeAndCommit has to be called again before another
        // streamOn.
        profiles_.clear();
        frameCallbacks_.clear();
        throw;
    }
}

// Returns false for a native type that does not fit, so the walk tries the next one, and throws
// when a fitting type cannot be started. Wanting 640x480 at 30 fps, a 640x480 type at 15 fps gives
// false. A zero rate denominator counts as no match.
bool WmfUvcDevice::startStream(const StreamProfile& wanted, const FrameCallback& callback, const mf_profile& native,
                               IMFMediaType* mediaType) {
    const StreamProfile& offered = native.profile;
    if (offered.fourcc != wanted.fourcc || offered.width != wanted.width || offered.height != wanted.height ||
        native.frameRateMin.denominator == 0 || native.frameRateMax.denominator == 0 || offered.fps != wanted.fps) {
        return false;
    }
    const uint32_t index = native.index;
    std::vector<bool> idle(streamSlots_.size());
    {
        SlotLock lock(*this);
        // Checked before the media type is set, so a running stream keeps its format.
        if (streamSlots_[index].frameCallback) {
            throw std::runtime_error("Camera already streaming via this stream index!");
        }
        for (size_t i = 0; i < idle.size(); ++i) {
            idle[i] = !streamSlots_[i].frameCallback;
        }
    }
    const winapi::ComPtr<IMFSourceReader> reader = this->reader();
    if (mediaType == nullptr || FAILED(reader->SetCurrentMediaType(index, nullptr, mediaType))) {
        throw std::runtime_error("Could not set Media Type. Device may be locked");
    }
    // powerUp selected every stream, so those without a callback are switched off here and running
    // ones are left alone. With three slots, stream 0 running and stream 2 starting, idle is
    // {false, true, true} and only stream 1 is deselected.
    for (size_t i = 0; i < idle.size(); ++i) {
        if (i != index && idle[i]) {
            reader->SetStreamSelection(static_cast<DWORD>(i), FALSE);
        }
    }
    checkHresult("streamReader_->SetStreamSelection( mfp.index, TRUE )", reader->SetStreamSelection(index, TRUE));
    {
        SlotLock lock(*this);
        StreamSlot& slot = streamSlots_[index];
        // Tested again because the lock was free during the reader calls above. The slot is filled
        // before the first ReadSample, so that an early sample finds its callback.
        if (slot.frameCallback) {
            throw std::runtime_error("Camera already streaming via this stream index!");
        }
        slot.profile = wanted;
        slot.frameCallback = std::make_shared<const FrameCallback>(callback);
    }
    // Both steps come before ReadSample, since the sample may arrive on a worker thread at once:
    // the wait must already be armed, and onReadSample must see the flag to ask for the next
    // frame.
    signals_->expectFirstSample(index);
    reading_[index] = true;
    checkHresult("streamReader_->ReadSample( mfp.index, 0, nullptr, nullptr, nullptr, nullptr )",
                 reader->ReadSample(index, 0, nullptr, nullptr, nullptr, nullptr));
    // An arrived status is checked, but a timeout is only logged and the stream still counts as
    // started.
    if (const std::optional<HRESULT> status = signals_->waitFirstSample(index, waitLimits_.firstSample)) {
        checkHresult("streamReader_->ReadSample(...)", *status);
    } else {
        LOG(WARNING) << "First frame took more then " << waitLimits_.firstSample.count() << "ms to arrive!";
    }
    return true;
}

void WmfUvcDevice::startCallbacks() { callbacksEnabled_.exchange(true); }

// After it no delivery runs and none starts until startCallbacks.
void WmfUvcDevice::stopCallbacks() {
    // Called from within a frame callback, this does not wait, as the running delivery is the
    // caller itself.
    callbacksEnabled_.exchange(false);
    // A delivery that began before holds the lock until it is done; later ones see the flag.
    SlotLock lock(*this);
}

// Delivery stops for all streams, not just this one, and resumes only with startCallbacks. A
// profile that is queued but has no active slot is simply taken off the queue.
void WmfUvcDevice::closeStream(const StreamProfile& profile) {
    stopCallbacks();
    presenceCheck();
    std::optional<size_t> found;
    {
        SlotLock lock(*this);
        for (size_t i = 0; i < streamSlots_.size(); ++i) {
            if (streamSlots_[i].frameCallback && streamSlots_[i].profile == profile) {
                found = i;
                break;
            }
        }
    }
    if (!found && frameCallbacks_.empty()) {
        throw std::runtime_error("Camera is not streaming!");
    }
    const auto release = [&] {
        // Outlives the inner lock, so the callback is not destroyed under it.
        std::shared_ptr<const FrameCallback> callback;
        if (found) {
            SlotLock lock(*this);
            callback = std::exchange(streamSlots_[*found].frameCallback, nullptr);
            streamSlots_[*found].profile = StreamProfile{};
        }
        const auto entry = std::find(profiles_.begin(), profiles_.end(), profile);
        if (entry != profiles_.end()) {
            // The index is computed before profiles_ is changed, as erasing invalidates entry.
            // Closing B in {A, B} removes element 1 from both vectors; A remains, so streaming_
            // stays true.
            frameCallbacks_.erase(frameCallbacks_.begin() + (entry - profiles_.begin()));
            profiles_.erase(entry);
        }
        if (profiles_.empty()) {
            streaming_ = false;
        }
    };
    if (found) {
        // Cleared before the flush, so that samples handled from now on do not request another
        // frame.
        reading_[*found] = false;
        try {
            flush(static_cast<DWORD>(*found));
        } catch (...) {
            // A failed flush still frees the slot and the queue entry before the error goes on to
            // the caller.
            release();
            throw;
        }
    }
    release();
}

void WmfUvcDevice::flush(DWORD streamIndex) {
    const winapi::ComPtr<IMFSourceReader> reader = this->reader();
    if (!listed() || !reader) {
        return;
    }
    // Taken before Flush, so that a completion arriving before the wait begins is still counted.
    const uint64_t ticket = signals_->flushTicket(streamIndex);
    const HRESULT hr = reader->Flush(streamIndex);
    if (SUCCEEDED(hr)) {
        // Inside a reader callback the flush completes only after that callback returns.
        if (!onReaderCallbackThread() && !signals_->waitFlushed(streamIndex, ticket, waitLimits_.flush)) {
            LOG(WARNING) << "Flush of stream " << static_cast<int32_t>(streamIndex) << " did not complete within "
                         << waitLimits_.flush.count() << "ms";
        }
        return;
    }
    if (hr == MF_E_HW_MFT_FAILED_START_STREAMING) {
        throw std::runtime_error("Camera already streaming");
    }
    // The code is appended as signed decimal: E_FAIL, 0x80004005, reads -2147467259.
    throw std::runtime_error("Flush failed" + std::to_string(hr));
}

}  // namespace libkxsensor::pal
