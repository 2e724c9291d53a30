#pragma once

// The source reader's callback of one UVC device.

#include <memory>

#include "platform/win/mf/ReaderSignals.hpp"
#include "platform/winapi/com/ComObject.hpp"
#include "platform/winapi/mf/SourceReader.hpp"

namespace libkxsensor::pal {

class WmfUvcDevice;

// The source reader's callback of one UVC device. It reaches the device through a weak
// reference, strong only for the length of one call, so a callback still queued after the
// device went does nothing; flushes are reported through the shared signals either way.
class source_reader_callback : public winapi::ComObject<IMFSourceReaderCallback> {
public:
    source_reader_callback(const std::shared_ptr<WmfUvcDevice>& owner, std::shared_ptr<ReaderSignals> signals);

    HRESULT OnReadSample(HRESULT status, DWORD streamIndex, DWORD streamFlags, LONGLONG timestamp,
                         IMFSample* sample) override;
    HRESULT OnFlush(DWORD streamIndex) override;
    HRESULT OnEvent(DWORD streamIndex, IMFMediaEvent* event) override;

private:
    std::weak_ptr<WmfUvcDevice> owner_;
    const std::shared_ptr<ReaderSignals> signals_;
};

// Whether the calling thread is inside a reader callback (a device destroyed there must not
// wait for the reader, which waits for that callback).
bool onReaderCallbackThread();

}  // namespace libkxsensor::pal
