// The frame filters of the class interface: format conversion and point clouds, inline or on the
// filter's own thread.
#ifndef KAVRIX_FILTER_HPP
#define KAVRIX_FILTER_HPP

#include <functional>
#include <memory>

#include <kavrix/KXExport.h>
#include <kavrix/KXTypes.h>
#include <kavrix/Frame.hpp>

namespace kx {

struct FilterImpl;
class Pipeline;

// Copies share one filter: all of them drive the same one.
class KX_API Filter {
public:
    // Receives each result, with its reference, on the filter's thread.
    typedef std::function<void(std::shared_ptr<Frame> frame)> FilterCallback;

    Filter(const Filter& other);
    Filter& operator=(const Filter& other);
    virtual ~Filter();

    virtual void reset();
    // The result on the caller's thread; empty when the filter gives none (a frame it cannot
    // convert, or a call while it is processing). The input keeps its own reference.
    virtual std::shared_ptr<Frame> process(std::shared_ptr<Frame> frame);
    // Starts the filter's thread; false when it is busy or started.
    virtual bool start();
    virtual void stop();
    // Queues a frame for the filter's thread; the object keeps its own reference.
    virtual void pushFrame(std::shared_ptr<Frame> frame);
    // An empty function removes the callback.
    virtual void setCallBack(FilterCallback callback);

protected:
    Filter();

    std::shared_ptr<FilterImpl> impl_;
};

// Converts with the filter's default conversion (I420 to RGB888).
class KX_API FormatConvertFilter : public Filter {
public:
    FormatConvertFilter(const FormatConvertFilter& other);
    FormatConvertFilter& operator=(const FormatConvertFilter& other);

private:
    friend class Pipeline;

    FormatConvertFilter();
};

// Adds a points frame to each frame set it is given. The setters raise std::runtime_error
// "Filter running" while the filter is processing.
class KX_API PointCloudFilter : public Filter {
public:
    PointCloudFilter(const PointCloudFilter& other);
    PointCloudFilter& operator=(const PointCloudFilter& other);

    void setCameraPara(CAMERA_PARA cameraPara);
    // KX_FORMAT_POINT or KX_FORMAT_RGB_POINT.
    void setCreatePointFormat(kx_format format);
    // Projects with the colour camera's parameters instead of the depth camera's.
    void enableAlignedMode(bool enable);

private:
    friend class Pipeline;

    PointCloudFilter();
};

}  // namespace kx

#endif
