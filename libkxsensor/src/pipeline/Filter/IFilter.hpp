// The interface of the frame filters that applications run inline or on the filter's thread.
#pragma once

#include <functional>

namespace libkxsensor {

class Frame;

class IFilter {
public:
    virtual ~IFilter() = default;

    // Drops the filter's working state; also run by every start.
    virtual void reset() = 0;
    // One frame in, the result out on the caller's thread: it carries one reference for the
    // caller, or is null. The caller keeps its own reference of the input.
    virtual Frame* process(Frame* frame) = 0;
    // Starts the filter's thread; false when the filter is busy or started already.
    virtual bool start() = 0;
    // Stops the filter's thread and releases the frames still queued.
    virtual void stop() = 0;
    // Queues a frame for the filter's thread; the caller keeps its own reference.
    virtual void pushFrame(Frame* frame) = 0;
    // The function that receives each result of the filter's thread, with one reference.
    virtual void setCallback(std::function<void(Frame*)> callback) = 0;
    virtual void clearCallback() = 0;
    // A disabled filter's thread passes its input frames on unchanged.
    virtual void setEnable(bool enable) = 0;
    virtual bool isEnable() const = 0;
    // True while the filter's thread runs or a synchronous process is under way.
    virtual bool isProcessing() const = 0;
};

}  // namespace libkxsensor
