// kx::Filter with its format-conversion and point-cloud classes; copies share one internal filter.
#include <kavrix/Filter.hpp>

#include "impl/ClassAdapters.hpp"
#include "impl/ClassHolders.hpp"
#include "impl/FrameObjects.hpp"
#include "pipeline/Filter/PointCloudFilter.hpp"

namespace kx {

Filter::Filter() : impl_(std::make_shared<FilterImpl>()) {}

Filter::Filter(const Filter& other) = default;

Filter& Filter::operator=(const Filter& other) = default;

Filter::~Filter() = default;

void Filter::reset() { impl_->filter->reset(); }

std::shared_ptr<Frame> Filter::process(std::shared_ptr<Frame> frame) {
    return libkxsensor::api::frameObject(impl_->filter->process(frame && frame->impl_ ? frame->impl_->frame : nullptr));
}

bool Filter::start() { return impl_->filter->start(); }

void Filter::stop() { impl_->filter->stop(); }

void Filter::pushFrame(std::shared_ptr<Frame> frame) {
    impl_->filter->pushFrame(frame && frame->impl_ ? frame->impl_->frame : nullptr);
}

void Filter::setCallBack(FilterCallback callback) {
    if (!callback) {
        impl_->filter->clearCallback();
        return;
    }
    impl_->filter->setCallback(libkxsensor::api::classFilterAdapter(std::move(callback)));
}

FormatConvertFilter::FormatConvertFilter() = default;

FormatConvertFilter::FormatConvertFilter(const FormatConvertFilter& other) = default;

FormatConvertFilter& FormatConvertFilter::operator=(const FormatConvertFilter& other) = default;

PointCloudFilter::PointCloudFilter() = default;

PointCloudFilter::PointCloudFilter(const PointCloudFilter& other) = default;

PointCloudFilter& PointCloudFilter::operator=(const PointCloudFilter& other) = default;

namespace {

// Made by Pipeline::createFilter with an internal point-cloud filter.
libkxsensor::PointCloudFilter& pointCloudOf(FilterImpl& impl) {
    return static_cast<libkxsensor::PointCloudFilter&>(*impl.filter);
}

}  // namespace

void PointCloudFilter::setCameraPara(CAMERA_PARA cameraPara) { pointCloudOf(*impl_).setCameraPara(cameraPara); }

void PointCloudFilter::setCreatePointFormat(kx_format format) { pointCloudOf(*impl_).setCreatePointFormat(format); }

void PointCloudFilter::enableAlignedMode(bool enable) { pointCloudOf(*impl_).enableAlignedMode(enable); }

}  // namespace kx
