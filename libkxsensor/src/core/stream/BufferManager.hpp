#pragma once

// The frame pool of one producer.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "core/stream/FixedRing.hpp"
#include "core/stream/Frame.hpp"

namespace libkxsensor {

// The frame pool of one producer: frames of one class with payload buffers of one size, at
// most 40 of them. Idle frames are reused first recycled, first reused; while more than 10 are
// idle, each acquisition destroys one of them.
//
// A frame handed out holds a reference to its pool, so a pool whose owner let go lives on until
// its last frame comes back. Only idle frames are ever destroyed.
class BufferManager : public std::enable_shared_from_this<BufferManager> {
public:
    static constexpr uint32_t kMaxIdleFrames = 10;
    static constexpr uint32_t kMaxFrames = 40;

    static std::shared_ptr<BufferManager> create();
    ~BufferManager();
    BufferManager(const BufferManager&) = delete;
    BufferManager& operator=(const BufferManager&) = delete;

    // A frame of class T with count 0 (the caller adds the first reference), or null when 40
    // frames are out. A new frame has a zero-filled payload of the buffer size, its data size set
    // to it and the type of its class; a reused one keeps the fields of its previous use. A reused
    // frame that is no longer a T by its type field is destroyed and refused with
    // unsupported_operation_exception; a failed payload allocation raises memory_exception.
    template <class T>
    T* acquireFrame() {
        return static_cast<T*>(acquire(&makeFrame<T>, &fitsClass<T>));
    }

    // Payload bytes of every frame made from now on. Idle frames are destroyed at once; frames
    // still out stay valid and are destroyed when they come back.
    void setFrameBufferSize(uint32_t size);
    uint32_t getFrameBufferSize() const;

    uint32_t getFrameCount() const;
    uint32_t getIdleFrameCount() const;

    // The frames' release function (context: the pool): puts a frame whose count is 0 back on
    // the idle list.
    static void recycleFrame(Frame* frame, void* pool);

private:
    using FrameFactory = Frame* (*)();
    using ClassCheck = bool (*)(const Frame&);

    struct FreeBuffer {
        void operator()(uint8_t* buffer) const { std::free(buffer); }
    };
    struct PooledFrame {
        std::unique_ptr<Frame> frame;
        std::unique_ptr<uint8_t, FreeBuffer> buffer;
    };

    BufferManager();

    template <class T>
    static Frame* makeFrame() {
        T* frame = new T;
        if constexpr (requires { T::kFrameType; }) {
            frame->setType(T::kFrameType);
        }
        return frame;
    }
    template <class T>
    static bool fitsClass(const Frame& frame) {
        if constexpr (TypedFrame<T>) {
            return frame.is<T>();
        } else {
            return true;
        }
    }

    Frame* acquire(FrameFactory make, ClassCheck fits);
    Frame* makePooledFrame(FrameFactory make);
    // Under the mutex.
    Frame* takeIdleFrame();
    void destroy(Frame* frame);
    void destroyIdleFrames();

    mutable std::mutex mutex_;
    std::vector<PooledFrame> frames_;
    FixedRing<Frame*> idle_;
    uint32_t bufferSize_ = 0;
};

}  // namespace libkxsensor
