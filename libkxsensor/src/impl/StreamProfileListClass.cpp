// kx::StreamProfileList: the profiles of a sensor or a pipeline.
#include <kavrix/StreamProfile.hpp>

#include "impl/ClassHolders.hpp"
#include "impl/ListEntry.hpp"

namespace kx {

StreamProfileList::StreamProfileList(std::unique_ptr<StreamProfileListImpl> impl) : impl_(std::move(impl)) {}

StreamProfileList::~StreamProfileList() = default;

uint32_t StreamProfileList::count() { return static_cast<uint32_t>(impl_->profiles.size()); }

std::shared_ptr<StreamProfile> StreamProfileList::getProfile(uint32_t index) const {
    std::unique_ptr<StreamProfileImpl> profile(
        new StreamProfileImpl{libkxsensor::api::entryAt(impl_->profiles, index)});
    return std::make_shared<StreamProfile>(std::move(profile));
}

}  // namespace kx
