// The frames of the class interface: single frames of each kind, point clouds and frame sets.
#ifndef KAVRIX_FRAME_HPP
#define KAVRIX_FRAME_HPP

#include <cstdint>
#include <memory>

#include <kavrix/KXExport.h>
#include <kavrix/KXTypes.h>

namespace kx {

struct FrameImpl;
class Filter;

// A frame object owns one reference on its frame and gives it back when it is destroyed; data
// and metadata pointers are valid while the object (or another reference) lives. Copying takes
// the frame over: the source is left without one and may only be destroyed.
class KX_API Frame : public std::enable_shared_from_this<Frame> {
public:
    explicit Frame(std::unique_ptr<FrameImpl> impl);
    Frame(Frame& other);
    virtual ~Frame();

    virtual kx_frame_type type();
    virtual kx_format format();
    virtual uint64_t index();
    virtual void* data();
    virtual uint32_t dataSize();

    // Milliseconds: the camera's time stamp and the host's.
    uint64_t timeStamp();
    uint64_t systemTimeStamp();

    // This object as T, sharing ownership with the shared pointer that owns it. T must be the
    // class of the frame's type (VideoFrame also for IR, colour and depth), and the object one of
    // that class; otherwise the text "unsupported operation, object's type is not require type"
    // is thrown (as a plain character string). An object that no shared pointer owns gives
    // std::bad_weak_ptr.
    template <typename T>
    std::shared_ptr<T> as();

protected:
    std::unique_ptr<FrameImpl> impl_;

private:
    friend class Filter;

    Frame& operator=(const Frame&);
};

class KX_API VideoFrame : public Frame {
public:
    explicit VideoFrame(std::unique_ptr<FrameImpl> impl);
    VideoFrame(Frame& other);
    VideoFrame(VideoFrame& other);

    uint32_t width();
    uint32_t height();
    void* metadata();
    uint32_t metadataSize();
};

class KX_API ColorFrame : public VideoFrame {
public:
    explicit ColorFrame(std::unique_ptr<FrameImpl> impl);
    ColorFrame(Frame& other);
    ColorFrame(ColorFrame& other);
};

class KX_API DepthFrame : public VideoFrame {
public:
    explicit DepthFrame(std::unique_ptr<FrameImpl> impl);
    DepthFrame(Frame& other);
    DepthFrame(DepthFrame& other);

    // The scale of the frame's depth values. The frame must be a depth frame: otherwise the
    // library's unsupported-operation error.
    float getValueScale();
};

class KX_API IRFrame : public VideoFrame {
public:
    explicit IRFrame(std::unique_ptr<FrameImpl> impl);
    IRFrame(Frame& other);
    IRFrame(IRFrame& other);
};

// value and temperature need an accelerometer frame (otherwise the library's
// unsupported-operation error).
class KX_API AccelFrame : public Frame {
public:
    explicit AccelFrame(std::unique_ptr<FrameImpl> impl);
    AccelFrame(Frame& other);
    AccelFrame(AccelFrame& other);

    KXAccelValue value();
    float temperature();
};

// value and temperature need a gyroscope frame (otherwise the library's unsupported-operation
// error).
class KX_API GyroFrame : public Frame {
public:
    explicit GyroFrame(std::unique_ptr<FrameImpl> impl);
    GyroFrame(Frame& other);
    GyroFrame(GyroFrame& other);

    KXAccelValue value();
    float temperature();
};

// Three (x, y, z) or six (x, y, z, r, g, b) 32-bit floats per point.
class KX_API PointsFrame : public Frame {
public:
    explicit PointsFrame(std::unique_ptr<FrameImpl> impl);
    PointsFrame(Frame& other);
    PointsFrame(PointsFrame& other);
};

// Frames that belong together. The frame accessors need a frame set (otherwise the library's
// unsupported-operation error) and give a new object with a reference of its own, or an empty
// pointer when the set holds no frame of the type.
class KX_API FrameSet : public Frame {
public:
    explicit FrameSet(std::unique_ptr<FrameImpl> impl);
    FrameSet(Frame& other);
    FrameSet(FrameSet& other);

    // The number of frame slots of the set.
    uint32_t frameCount();
    std::shared_ptr<DepthFrame> depthFrame();
    std::shared_ptr<ColorFrame> colorFrame();
    std::shared_ptr<IRFrame> irFrame();
    std::shared_ptr<PointsFrame> pointsFrame();
};

namespace detail {

// Which frame types each class stands for.
template <typename T>
struct FrameClass;
template <>
struct FrameClass<Frame> {
    static bool accepts(kx_frame_type) { return false; }
};
template <>
struct FrameClass<VideoFrame> {
    static bool accepts(kx_frame_type type) {
        return type == KX_FRAME_IR || type == KX_FRAME_COLOR || type == KX_FRAME_DEPTH;
    }
};
template <kx_frame_type Type>
struct FrameClassOfType {
    static bool accepts(kx_frame_type type) { return type == Type; }
};
template <>
struct FrameClass<IRFrame> : FrameClassOfType<KX_FRAME_IR> {};
template <>
struct FrameClass<ColorFrame> : FrameClassOfType<KX_FRAME_COLOR> {};
template <>
struct FrameClass<DepthFrame> : FrameClassOfType<KX_FRAME_DEPTH> {};
template <>
struct FrameClass<AccelFrame> : FrameClassOfType<KX_FRAME_ACCEL> {};
template <>
struct FrameClass<FrameSet> : FrameClassOfType<KX_FRAME_SET> {};
template <>
struct FrameClass<PointsFrame> : FrameClassOfType<KX_FRAME_POINTS> {};
template <>
struct FrameClass<GyroFrame> : FrameClassOfType<KX_FRAME_GYRO> {};

}  // namespace detail

template <typename T>
std::shared_ptr<T> Frame::as() {
    const char* const refusal = "unsupported operation, object's type is not require type";
    if (!detail::FrameClass<T>::accepts(type())) {
        throw refusal;
    }
    std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(shared_from_this());
    if (!typed) {
        throw refusal;
    }
    return typed;
}

}  // namespace kx

#endif
