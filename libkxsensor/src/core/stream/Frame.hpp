#pragma once

// The reference-counted frame, base of every frame class.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <typeinfo>

#include "core/stream/DowncastError.hpp"

namespace libkxsensor {

class BufferManager;

// A frame class that type fields name: a leaf class names one type (its kFrameType), a class
// above leaves (VideoFrame) the types its acceptsType takes.
template <class T>
concept TypedFrame = requires {
    T::kFrameType;
}
|| requires(uint32_t type) { T::acceptsType(type); };

// One unit of data on its way from a sensor to the application: a video image, a motion
// sample, a point cloud or a frame set. Frames are made by a pool (BufferManager) and counted:
// every holder owns one reference and releases it once; the last release gives the frame back.
//
// The description (getters and setters) is not locked: only the thread that owns a frame
// exclusively (its producer before the first hand-off) writes it.
class Frame {
public:
    using ReleaseFunction = void (*)(Frame* frame, void* context);
    static constexpr uint32_t kMetadataCapacity = 256;

    Frame() = default;
    virtual ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    uint32_t getType() const { return type_; }
    void setType(uint32_t type) { type_ = type; }
    uint32_t getFormat() const { return format_; }
    void setFormat(uint32_t format) { format_ = format; }
    uint32_t getFps() const { return fps_; }
    void setFps(uint32_t fps) { fps_ = fps; }
    uint32_t getIndex() const { return index_; }
    void setIndex(uint32_t index) { index_ = index; }
    uint32_t getDataSize() const { return dataSize_; }
    void setDataSize(uint32_t size) { dataSize_ = size; }
    uint8_t* getData() const { return data_; }
    // Stores the pointer only; the buffer stays its owner's.
    void setData(uint8_t* data) { data_ = data; }
    // Bytes the payload buffer can hold (the data size says how many are used). Pools set it.
    uint32_t getBufferSize() const { return bufferSize_; }
    void setBufferSize(uint32_t size) { bufferSize_ = size; }
    uint64_t getTimeStamp() const { return timeStamp_; }
    void setTimeStamp(uint64_t milliseconds) { timeStamp_ = milliseconds; }
    uint64_t getSystemTimeStamp() const { return systemTimeStamp_; }
    void setSystemTimeStamp(uint64_t milliseconds) { systemTimeStamp_ = milliseconds; }
    uint32_t getWidth() const { return width_; }
    void setWidth(uint32_t width) { width_ = width; }
    uint32_t getHeight() const { return height_; }
    void setHeight(uint32_t height) { height_ = height; }
    uint32_t getMetadataSize() const { return metadataSize_; }
    // Sizes above the inline buffer's 256 bytes are cut to 256.
    void setMetadataSize(uint32_t size) { metadataSize_ = size < kMetadataCapacity ? size : kMetadataCapacity; }
    uint8_t* getMetadata() { return metadata_; }
    const uint8_t* getMetadata() const { return metadata_; }

    // Count changes are serialised by the frame's own mutex (the count is atomic only for readers
    // outside it), which is never held while the release function runs: a frame's lock and its
    // pool's lock are never nested.
    void addRef();
    // Drops one reference; the last one runs the release function (the pool's recycling).
    // A release at count 0 is refused and logged.
    void release();
    uint32_t getRefCount() const { return refCount_.load(std::memory_order_acquire); }
    void setReleaseFunction(ReleaseFunction function, void* context);

    // Copies the other frame's description: fps, index, both time stamps, type, format, width,
    // height, data size, metadata size and that many metadata bytes. Neither the data pointer,
    // the buffer size, the payload nor the reference count and release function are copied.
    virtual void copyInfo(const Frame& other);

    // Typed views. The type field names the class (1 IR, 2 colour, 3 depth, 4 accelerometer,
    // 5 frame set, 6 points, 7 gyroscope; VideoFrame accepts 1 to 3), and the object must really
    // be of that class: a depth frame whose type field says IR is neither an IRFrame nor a
    // DepthFrame. as<T> throws unsupported_operation_exception where is<T> answers false.
    template <TypedFrame T>
    bool is() const {
        return namesClass<T>(type_) && (typeid(*this) == typeid(T) || dynamic_cast<const T*>(this) != nullptr);
    }
    template <TypedFrame T>
    T* as() {
        if (!is<T>()) {
            refuseDowncast();
        }
        return static_cast<T*>(this);
    }
    template <TypedFrame T>
    const T* as() const {
        if (!is<T>()) {
            refuseDowncast();
        }
        return static_cast<const T*>(this);
    }

protected:
    // Runs when the last reference has gone, before the frame is given back.
    virtual void releaseContents() {}
    virtual const char* refusedReleaseMessage() const;

private:
    friend class BufferManager;

    template <TypedFrame T>
    static bool namesClass(uint32_t type) {
        if constexpr (requires { T::kFrameType; }) {
            return type == T::kFrameType;
        } else {
            return T::acceptsType(type);
        }
    }

    std::atomic<uint32_t> refCount_{0};
    ReleaseFunction releaseFunction_ = nullptr;
    void* releaseContext_ = nullptr;
    // The pool, held while the frame is out so that the frame stays valid after the pool's owner
    // let go; the last release drops it once the frame is back.
    std::shared_ptr<void> keepAlive_;
    std::mutex mutex_;
    uint8_t* data_ = nullptr;
    uint32_t dataSize_ = 0;
    uint32_t bufferSize_ = 0;
    uint32_t fps_ = 0;
    uint32_t index_ = 0;
    uint64_t timeStamp_ = 0;
    uint64_t systemTimeStamp_ = 0;
    uint32_t type_ = 0;
    uint32_t format_ = 0;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t metadataSize_ = 0;
    uint8_t metadata_[kMetadataCapacity] = {};
};

}  // namespace libkxsensor
