// kx::Config: which streams a pipeline starts, with which profile.
#include <kavrix/Pipeline.hpp>

#include "impl/ClassHolders.hpp"

namespace kx {

Config::Config() : impl_(new ConfigImpl{std::make_shared<libkxsensor::Config>()}) {}

Config::Config(std::unique_ptr<ConfigImpl> impl) : impl_(std::move(impl)) {}

Config::~Config() = default;

void Config::enableStream(std::shared_ptr<StreamProfile> profile) {
    // Nothing to store without a profile.
    if (profile && profile->impl_) {
        impl_->config->enableStream(profile->impl_->profile);
    }
}

void Config::disableStream(kx_stream_type type) { impl_->config->disableStream(type); }

void Config::enableAllStream() {}

void Config::disableAllStream() {}

}  // namespace kx
