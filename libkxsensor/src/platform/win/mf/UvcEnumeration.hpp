#pragma once

// The UVC interfaces of attached cameras, as Media Foundation lists their capture sources.

#include <functional>
#include <utility>
#include <vector>

#include "platform/pal/UvcDeviceInfo.hpp"
#include "platform/winapi/mf/Attributes.hpp"

namespace libkxsensor::pal {

// The attribute sets capture sources are listed under, in order: sensor cameras, then
// ordinary video-capture sources. A source in both is listed twice.
using MfAttributeSet = std::vector<std::pair<GUID, GUID>>;
extern const std::vector<MfAttributeSet> mfVideoSourceAttributeSets;

using UvcDeviceCallback = std::function<void(const UvcDeviceInfo&, IMFActivate*)>;

// Calls the callback once per capture source whose symbolic link is a USB interface path, with
// the source's identity and its activation object (valid during the call only: add a
// reference to keep it). Exceptions of the callback are dropped and the walk goes on; a failed
// Media Foundation call raises windows_pal_exception. Every call lists the sources afresh.
void foreachUvcDevice(UvcDeviceCallback action);

}  // namespace libkxsensor::pal
