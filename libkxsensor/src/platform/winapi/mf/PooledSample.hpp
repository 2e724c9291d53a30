#pragma once

// A sample the source reader reuses: one frame buffer over a device's frame bytes and, when the
// frame carries one, a capture-metadata attribute store holding the raw metadata item. The
// buffers and the store live inside the sample and share its reference count, so a sample is
// free again once only its pool holds it. Filling a free sample allocates nothing unless its
// metadata outgrows every earlier one.

#include <memory>
#include <vector>

#include "platform/winapi/com/ComObject.hpp"
#include "platform/winapi/host/VideoSourceDevice.hpp"
#include "platform/winapi/mf/AttributesImpl.hpp"
#include "platform/winapi/mf/MediaBufferImpl.hpp"
#include "platform/winapi/mf/Sample.hpp"

namespace winapi {

class PooledSample : public AttributesImpl<IMFSample> {
public:
    PooledSample();

    // Only the pool holds it.
    bool isFree() const { return references() == 1; }
    // Takes the frame and a copy of its metadata; the previous frame is let go.
    void fill(const CapturedSample& captured);

    HRESULT GetUnknown(REFGUID key, REFIID iid, LPVOID* object) override;
    HRESULT GetBufferByIndex(DWORD index, IMFMediaBuffer** buffer) override;

private:
    class FrameBuffer : public MediaBufferImpl<EmbeddedObject<IMFMediaBuffer>> {
    public:
        using MediaBufferImpl::MediaBufferImpl;
        void hold(std::shared_ptr<const std::vector<BYTE>> bytes);

    private:
        std::shared_ptr<const std::vector<BYTE>> bytes_;
    };

    class MetadataBuffer : public MediaBufferImpl<EmbeddedObject<IMFMediaBuffer>> {
    public:
        using MediaBufferImpl::MediaBufferImpl;
        void copy(std::span<const BYTE> item, DWORD length);

    private:
        std::vector<BYTE> bytes_;
    };

    class MetadataAttributes : public AttributesImpl<IMFAttributes, EmbeddedObject<IMFAttributes>> {
    public:
        MetadataAttributes(IUnknown& owner, MetadataBuffer& buffer)
            : AttributesImpl<IMFAttributes, EmbeddedObject<IMFAttributes>>(owner), buffer_(buffer) {}
        HRESULT GetUnknown(REFGUID key, REFIID iid, LPVOID* object) override;

    private:
        MetadataBuffer& buffer_;
    };

    FrameBuffer frame_{*this};
    bool hasFrame_ = false;
    MetadataBuffer metadataBuffer_{*this};
    MetadataAttributes metadata_{*this, metadataBuffer_};
    bool hasMetadata_ = false;
};

}  // namespace winapi
