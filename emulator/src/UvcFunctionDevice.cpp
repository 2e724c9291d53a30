#include "kxemu/UvcFunctionDevice.hpp"

#include <algorithm>

#include "UvcStream.hpp"
#include "kxemu/FramePatterns.hpp"
#include "platform/winapi/dshow/CameraControls.hpp"
#include "platform/winapi/mf/MediaTypes.hpp"

namespace kxemu {

namespace {

constexpr HRESULT kGone = HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED);
constexpr HRESULT kNotReady = HRESULT_FROM_WIN32(ERROR_NOT_READY);
// The node of the extension unit in the topology: after the camera terminal and the processing unit.
constexpr ULONG kExtensionUnitNode = 2;

// The subtype's first four bytes are the code's characters, first character first.
GUID subtypeOf(uint32_t code) {
    const uint32_t data1 = (code >> 24) | ((code >> 8) & 0xFF00) | ((code << 8) & 0xFF0000) | (code << 24);
    return winapi::videoSubtype(data1);
}

winapi::VideoFormat formatOf(const MediaType& type) {
    winapi::VideoFormat format;
    format.subtype = subtypeOf(type.fourcc);
    format.width = type.width;
    format.height = type.height;
    format.rateNumerator = format.maxRateNumerator = type.fpsNumerator;
    format.rateDenominator = format.maxRateDenominator = type.fpsDenominator;
    format.minRateNumerator = type.minFpsNumerator != 0 ? type.minFpsNumerator : type.fpsNumerator;
    format.minRateDenominator = type.minFpsNumerator != 0 ? type.minFpsDenominator : type.fpsDenominator;
    return format;
}

UvcControlUnit unitOf(winapi::ControlInterface controls) {
    return controls == winapi::ControlInterface::CameraControl ? UvcControlUnit::CameraTerminal
                                                               : UvcControlUnit::ProcessingUnit;
}

bool sameGuid(const GUID& guid, const uint8_t (&bytes)[16]) {
    return std::equal(bytes, bytes + 16, reinterpret_cast<const uint8_t*>(&guid));
}

}  // namespace

UvcFunctionDevice::UvcFunctionDevice(UvcFunction function, std::shared_ptr<ExtensionUnitEndpoint> extensionUnit)
    : function_(std::move(function)),
      extensionUnit_(function_.carriesExtensionUnit ? std::move(extensionUnit) : nullptr),
      attachedAt_(std::chrono::steady_clock::now()) {
    for (const UvcControl& control : function_.controls) {
        controls_.emplace(std::pair(control.unit, control.property),
                          ControlState{control, ControlSetting{control.def, control.startsAuto}});
    }
}

std::vector<std::vector<MediaType>> UvcFunctionDevice::mediaTypes() const {
    std::vector<std::vector<MediaType>> types{function_.mediaTypes};
    types.insert(types.end(), function_.moreStreams.begin(), function_.moreStreams.end());
    return types;
}

void UvcFunctionDevice::setPacing(FramePacing pacing) {
    std::lock_guard lock(mutex_);
    plan_.pacing = pacing;
}

void UvcFunctionDevice::refuseFormat(uint32_t stream, size_t formatIndex, HRESULT reason) {
    std::lock_guard lock(mutex_);
    refusedFormats_[{stream, formatIndex}] = reason;
}

void UvcFunctionDevice::failFlushes(HRESULT reason, unsigned count) {
    std::lock_guard lock(mutex_);
    flushFailures_.insert(flushFailures_.end(), count, reason);
}

void UvcFunctionDevice::failSamples(uint32_t stream, HRESULT status, unsigned count) {
    std::lock_guard lock(mutex_);
    auto& failures = sampleFailures_[stream];
    failures.insert(failures.end(), count, status);
}

void UvcFunctionDevice::delayFirstFrame(std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    plan_.firstFrameDelay = delay;
}

void UvcFunctionDevice::setMetadata(MetadataShape shape) {
    std::lock_guard lock(mutex_);
    plan_.metadata = shape;
}

void UvcFunctionDevice::queueFrame(uint32_t stream, ScriptedFrame frame) {
    std::lock_guard lock(mutex_);
    scriptedFrames_[stream].push_back(std::move(frame));
}

void UvcFunctionDevice::answerNotReady(unsigned count) {
    std::lock_guard lock(mutex_);
    notReadyAnswers_ = count;
}

void UvcFunctionDevice::unplug() {
    std::lock_guard lock(mutex_);
    connected_ = false;
}

unsigned UvcFunctionDevice::controlRequests() const {
    std::lock_guard lock(mutex_);
    return controlRequests_;
}

unsigned UvcFunctionDevice::topologyQueries() const {
    std::lock_guard lock(mutex_);
    return topologyQueries_;
}

unsigned UvcFunctionDevice::streamsStarted() const {
    std::lock_guard lock(mutex_);
    return streamsStarted_;
}

std::optional<ControlSetting> UvcFunctionDevice::control(UvcControlUnit unit, int32_t property) const {
    std::lock_guard lock(mutex_);
    const auto found = controls_.find({unit, property});
    return found == controls_.end() ? std::nullopt : std::optional(found->second.setting);
}

uint64_t UvcFunctionDevice::clockTicks(std::chrono::steady_clock::time_point at) const {
    const auto elapsed = static_cast<unsigned __int128>(std::chrono::nanoseconds(at - attachedAt_).count());
    return static_cast<uint64_t>(elapsed * function_.timestampFrequency / 1'000'000'000u);
}

bool UvcFunctionDevice::connected() const {
    std::lock_guard lock(mutex_);
    return connected_;
}

std::vector<std::vector<winapi::VideoFormat>> UvcFunctionDevice::streams() const {
    std::vector<std::vector<winapi::VideoFormat>> formats;
    for (const std::vector<MediaType>& types : mediaTypes()) {
        std::vector<winapi::VideoFormat>& stream = formats.emplace_back();
        for (const MediaType& type : types) {
            stream.push_back(formatOf(type));
        }
    }
    return formats;
}

HRESULT UvcFunctionDevice::acceptFormat(DWORD stream, size_t formatIndex) {
    std::lock_guard lock(mutex_);
    if (!connected_) {
        return kGone;
    }
    const auto refused = refusedFormats_.find({stream, formatIndex});
    return refused == refusedFormats_.end() ? S_OK : refused->second;
}

std::unique_ptr<winapi::VideoStream> UvcFunctionDevice::startStream(DWORD stream, size_t formatIndex) {
    {
        std::lock_guard lock(mutex_);
        ++streamsStarted_;
    }
    return std::make_unique<UvcStream>(shared_from_this(), stream, formatIndex);
}

HRESULT UvcFunctionDevice::flush(DWORD) {
    std::lock_guard lock(mutex_);
    if (!connected_) {
        return kGone;
    }
    if (flushFailures_.empty()) {
        return S_OK;
    }
    const HRESULT reason = flushFailures_.front();
    flushFailures_.pop_front();
    return reason;
}

bool UvcFunctionDevice::hasControls(winapi::ControlInterface controls) const {
    const UvcControlUnit unit = unitOf(controls);
    return std::any_of(function_.controls.begin(), function_.controls.end(),
                       [&](const UvcControl& control) { return control.unit == unit; });
}

HRESULT UvcFunctionDevice::findControl(winapi::ControlInterface controls, LONG property, ControlState*& state) {
    ++controlRequests_;
    if (!connected_) {
        return kGone;
    }
    if (notReadyAnswers_ > 0) {
        --notReadyAnswers_;
        return kNotReady;
    }
    const auto found = controls_.find({unitOf(controls), property});
    if (found == controls_.end()) {
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    }
    state = &found->second;
    return S_OK;
}

HRESULT UvcFunctionDevice::getControl(winapi::ControlInterface controls, LONG property, LONG* value, LONG* flags) {
    std::lock_guard lock(mutex_);
    ControlState* state = nullptr;
    if (HRESULT hr = findControl(controls, property, state); FAILED(hr)) {
        return hr;
    }
    *value = state->setting.value;
    *flags = state->setting.automatic ? CameraControl_Flags_Auto : CameraControl_Flags_Manual;
    return S_OK;
}

HRESULT UvcFunctionDevice::setControl(winapi::ControlInterface controls, LONG property, LONG value, LONG flags) {
    std::lock_guard lock(mutex_);
    ControlState* state = nullptr;
    if (HRESULT hr = findControl(controls, property, state); FAILED(hr)) {
        return hr;
    }
    const UvcControl& control = state->description;
    if (flags == CameraControl_Flags_Auto) {
        if (!control.autoCapable) {
            return E_INVALIDARG;
        }
        state->setting.automatic = true;
        return S_OK;
    }
    if (flags != CameraControl_Flags_Manual || value < control.min || value > control.max ||
        (control.step > 0 && (value - control.min) % control.step != 0)) {
        return E_INVALIDARG;
    }
    state->setting = ControlSetting{value, false};
    return S_OK;
}

HRESULT UvcFunctionDevice::getControlRange(winapi::ControlInterface controls, LONG property, LONG* min, LONG* max,
                                           LONG* step, LONG* defaultValue, LONG* capsFlags) {
    std::lock_guard lock(mutex_);
    ControlState* state = nullptr;
    if (HRESULT hr = findControl(controls, property, state); FAILED(hr)) {
        return hr;
    }
    const UvcControl& control = state->description;
    *min = control.min;
    *max = control.max;
    *step = control.step;
    *defaultValue = control.def;
    *capsFlags =
        control.autoCapable ? (CameraControl_Flags_Auto | CameraControl_Flags_Manual) : CameraControl_Flags_Manual;
    return S_OK;
}

std::vector<GUID> UvcFunctionDevice::nodeTypes() {
    {
        std::lock_guard lock(mutex_);
        ++topologyQueries_;
    }
    std::vector<GUID> types{KSNODETYPE_VIDEO_CAMERA_TERMINAL, KSNODETYPE_VIDEO_PROCESSING};
    if (extensionUnit_) {
        types.push_back(KSNODETYPE_DEV_SPECIFIC);
    }
    types.push_back(KSNODETYPE_VIDEO_STREAMING);
    return types;
}

HRESULT UvcFunctionDevice::nodeProperty(const KSP_NODE& request, LPVOID data, ULONG dataLength, ULONG* bytesReturned) {
    *bytesReturned = 0;
    if (!connected()) {
        return kGone;
    }
    if (!extensionUnit_ || request.NodeId != kExtensionUnitNode || !sameGuid(request.Property.Set, kCommandUnitGuid)) {
        return HRESULT_FROM_WIN32(ERROR_SET_NOT_FOUND);
    }
    const auto selector = static_cast<uint8_t>(request.Property.Id);
    const size_t size = extensionUnit_->controlSize(selector);
    if (size == 0 || request.Property.Id > 0xFF) {
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    }
    if (data == nullptr) {
        return E_POINTER;
    }
    if ((request.Property.Flags & KSPROPERTY_TYPE_GET) != 0) {
        if (dataLength < size) {
            *bytesReturned = static_cast<ULONG>(size);
            return HRESULT_FROM_WIN32(ERROR_MORE_DATA);
        }
        size_t length = 0;
        if (!extensionUnit_->getControl(selector, static_cast<uint8_t*>(data), dataLength, length)) {
            return HRESULT_FROM_WIN32(ERROR_GEN_FAILURE);
        }
        *bytesReturned = static_cast<ULONG>(length);
        return S_OK;
    }
    if ((request.Property.Flags & KSPROPERTY_TYPE_SET) != 0) {
        return extensionUnit_->setControl(selector, static_cast<const uint8_t*>(data), dataLength)
                   ? S_OK
                   : HRESULT_FROM_WIN32(ERROR_GEN_FAILURE);
    }
    return E_INVALIDARG;
}

std::shared_ptr<const std::vector<std::shared_ptr<const std::vector<uint8_t>>>> UvcFunctionDevice::frames(
    uint32_t stream, size_t formatIndex) {
    const MediaType type = mediaTypes().at(stream).at(formatIndex);
    std::lock_guard lock(mutex_);
    auto& rendered = renderedFrames_[{stream, formatIndex}];
    if (!rendered) {
        auto frames = std::make_shared<std::vector<std::shared_ptr<const std::vector<uint8_t>>>>();
        for (uint32_t frame = 0; frame < kPatternCycle; ++frame) {
            frames->push_back(std::make_shared<const std::vector<uint8_t>>(renderFrame(type, function_.role, frame)));
        }
        rendered = std::move(frames);
    }
    return rendered;
}

UvcFunctionDevice::StreamPlan UvcFunctionDevice::plan() const {
    std::lock_guard lock(mutex_);
    return plan_;
}

bool UvcFunctionDevice::hasScriptedFrame(uint32_t stream) const {
    std::lock_guard lock(mutex_);
    const auto queued = scriptedFrames_.find(stream);
    return queued != scriptedFrames_.end() && !queued->second.empty();
}

std::optional<ScriptedFrame> UvcFunctionDevice::takeScriptedFrame(uint32_t stream) {
    std::lock_guard lock(mutex_);
    auto queued = scriptedFrames_.find(stream);
    if (queued == scriptedFrames_.end() || queued->second.empty()) {
        return std::nullopt;
    }
    ScriptedFrame frame = std::move(queued->second.front());
    queued->second.pop_front();
    ++scriptedFramesSent_;
    return frame;
}

std::optional<HRESULT> UvcFunctionDevice::takeSampleFailure(uint32_t stream) {
    std::lock_guard lock(mutex_);
    auto failures = sampleFailures_.find(stream);
    if (failures == sampleFailures_.end() || failures->second.empty()) {
        return std::nullopt;
    }
    const HRESULT status = failures->second.front();
    failures->second.pop_front();
    return status;
}

}  // namespace kxemu
