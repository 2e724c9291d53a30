// Input frames for the filter tests and the adapter that collects a filter's results.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/stream/BufferManager.hpp"
#include "core/stream/FrameReference.hpp"
#include "core/stream/FrameSet.hpp"
#include "kxtest/FrameCollector.hpp"
#include "pipeline/Filter/Filter.hpp"

namespace kxtest {

using Bytes = std::vector<uint8_t>;

// A frame of class T from a pool of its own, holding the payload, with one reference for the
// test and a description the filters must carry over: fps 30, the index, time stamps derived
// from it and three metadata bytes.
template <class T>
libkxsensor::FrameReference<T> makeFrame(uint32_t format, uint32_t width, uint32_t height, const Bytes& payload,
                                         uint32_t index = 7) {
    const auto pool = libkxsensor::BufferManager::create();
    pool->setFrameBufferSize(static_cast<uint32_t>(payload.size()));
    T* frame = pool->template acquireFrame<T>();
    frame->addRef();
    std::copy(payload.begin(), payload.end(), frame->getData());
    frame->setDataSize(static_cast<uint32_t>(payload.size()));
    frame->setFormat(format);
    frame->setWidth(width);
    frame->setHeight(height);
    frame->setFps(30);
    frame->setIndex(index);
    frame->setTimeStamp(1000 + index);
    frame->setSystemTimeStamp(5000 + index);
    frame->setMetadataSize(3);
    frame->getMetadata()[0] = 0xA1;
    frame->getMetadata()[1] = 0xB2;
    frame->getMetadata()[2] = static_cast<uint8_t>(index);
    return libkxsensor::FrameReference<T>(frame);
}

// A frame set of five slots holding the members in slot order, each with a reference of its own.
inline libkxsensor::FrameReference<libkxsensor::FrameSet> makeFrameSet(
    std::initializer_list<libkxsensor::Frame*> members) {
    const auto pool = libkxsensor::BufferManager::create();
    pool->setFrameBufferSize(5 * sizeof(libkxsensor::Frame*));
    auto* set = pool->acquireFrame<libkxsensor::FrameSet>();
    set->addRef();
    size_t slot = 0;
    for (libkxsensor::Frame* member : members) {
        member->addRef();
        set->slots()[slot++] = member;
    }
    return libkxsensor::FrameReference<libkxsensor::FrameSet>(set);
}

// Hands every result of the filter's thread to the collector, which keeps its reference.
inline void collectResults(libkxsensor::Filter& filter, FrameCollector& collector) {
    filter.setCallback([callback = collector.callback()](libkxsensor::Frame* frame) { callback(nullptr, frame); });
}

}  // namespace kxtest
