// The stand-in device source: its shutdown, camera controls, KS topology and node controls.
#include "platform/winapi/mf/MediaSource.hpp"

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/base/StringApi.hpp"
#include "platform/winapi/com/ComObject.hpp"
#include "platform/winapi/dshow/CameraControls.hpp"
#include "platform/winapi/host/DeviceHost.hpp"
#include "platform/winapi/ks/KsControl.hpp"
#include "platform/winapi/mf/DeviceSourceInternals.hpp"
#include "platform/winapi/mf/MfApi.hpp"
#include "platform/winapi/mf/MfErrors.hpp"
#include "platform/winapi/mf/MfGuids.hpp"

namespace winapi {

namespace {

// One code for a vanished camera, whether it is noticed while creating the source, using it or
// asking a node.
constexpr HRESULT kDeviceGone = HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED);

// Requests for one node of the topology.
class NodeInstance : public ComObject<IKsControl> {
public:
    // Shares the device itself and keeps no link to the source, so an instance can outlive the
    // source that made it.
    NodeInstance(std::shared_ptr<VideoSourceDevice> device, ULONG node) : device_(std::move(device)), node_(node) {}

    HRESULT KsProperty(KSPROPERTY* property, ULONG propertyLength, LPVOID data, ULONG dataLength,
                       ULONG* bytesReturned) override {
        // Checked first because the byte count is zeroed next; a request refused after that
        // reports 0 bytes.
        if (property == nullptr || bytesReturned == nullptr) {
            return E_POINTER;
        }
        *bytesReturned = 0;
        // The length test must come before any field is read. A bare KSPROPERTY is 24 bytes and
        // carries no node id, so 24 is refused and 32 is the least accepted. The topology flag is
        // what marks a request as meant for a node.
        if (propertyLength < sizeof(KSP_NODE) || (property->Flags & KSPROPERTY_TYPE_TOPOLOGY) == 0) {
            return E_INVALIDARG;
        }
        // The cast relies on the length check above. Working on a copy means the node id checked
        // below is the one the device receives.
        KSP_NODE request = *reinterpret_cast<const KSP_NODE*>(property);
        // An instance answers for its own node only: one made for node 2 refuses a request that
        // names node 3.
        if (request.NodeId != node_) {
            return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        }
        if (!device_->connected()) {
            return kDeviceGone;
        }
        return device_->nodeProperty(request, data, dataLength, bytesReturned);
    }

private:
    const std::shared_ptr<VideoSourceDevice> device_;
    const ULONG node_;
};

// What every request of a source checks first.
class SourceState {
public:
    // The device pointer never changes after construction, so the accessors below need no lock;
    // the mutex guards the shutdown flag and the listener list.
    explicit SourceState(std::shared_ptr<VideoSourceDevice> device) : device_(std::move(device)) {}

    VideoSourceDevice& device() const { return *device_; }
    const std::shared_ptr<VideoSourceDevice>& sharedDevice() const { return device_; }

    // Shutdown outranks a lost device: a source that is both shut down and unplugged gives
    // MF_E_SHUTDOWN. S_OK describes this moment only, as the device can vanish before the caller's
    // next line, so the device call that follows can still fail.
    HRESULT usable() const {
        std::lock_guard lock(mutex_);
        if (shutdown_) {
            return MF_E_SHUTDOWN;
        }
        return device_->connected() ? S_OK : kDeviceGone;
    }

    // The listeners to tell, or none when the source was shut down before.
    std::optional<std::vector<std::weak_ptr<SourceShutdownListener>>> shutDown() {
        std::lock_guard lock(mutex_);
        if (shutdown_) {
            return std::nullopt;
        }
        // The flag is set and the list taken under one lock. A concurrent `watch` therefore either
        // gets its listener into the returned list or sees the flag and returns false; no listener
        // is accepted and then forgotten.
        shutdown_ = true;
        return std::exchange(listeners_, {});
    }

    bool watch(std::weak_ptr<SourceShutdownListener> listener) {
        std::lock_guard lock(mutex_);
        if (shutdown_) {
            return false;
        }
        // Drops listeners that no longer exist, so the list does not keep growing as readers come
        // and go on a long-lived source.
        std::erase_if(listeners_, [](const auto& weak) { return weak.expired(); });
        listeners_.push_back(std::move(listener));
        return true;
    }

private:
    const std::shared_ptr<VideoSourceDevice> device_;
    mutable std::mutex mutex_;
    bool shutdown_ = false;
    std::vector<std::weak_ptr<SourceShutdownListener>> listeners_;
};

// IAMCameraControl or IAMVideoProcAmp of a source, inside the source object.
template <typename Interface, ControlInterface kind>
class ControlsObject : public EmbeddedObject<Interface> {
public:
    using Offered = Interface;

    // Keeps a reference to the state of the source it is embedded in, so it sees that source's
    // shutdown at once and must not outlive it.
    ControlsObject(IUnknown& owner, const SourceState& state) : EmbeddedObject<Interface>(owner), state_(state) {}

    // Null pointers are reported before the state is looked at, so they give E_POINTER even after
    // a shutdown. `kind` tells the device which of the two control sets is meant.
    HRESULT GetRange(LONG property, LONG* min, LONG* max, LONG* step, LONG* defaultValue, LONG* caps) override {
        if (min == nullptr || max == nullptr || step == nullptr || defaultValue == nullptr || caps == nullptr) {
            return E_POINTER;
        }
        const HRESULT hr = state_.usable();
        return FAILED(hr) ? hr : state_.device().getControlRange(kind, property, min, max, step, defaultValue, caps);
    }
    HRESULT Set(LONG property, LONG value, LONG flags) override {
        const HRESULT hr = state_.usable();
        return FAILED(hr) ? hr : state_.device().setControl(kind, property, value, flags);
    }
    HRESULT Get(LONG property, LONG* value, LONG* flags) override {
        if (value == nullptr || flags == nullptr) {
            return E_POINTER;
        }
        const HRESULT hr = state_.usable();
        return FAILED(hr) ? hr : state_.device().getControl(kind, property, value, flags);
    }

private:
    const SourceState& state_;
};

// Joins the shared state, the topology calls and the two embedded control objects in one COM
// object. Requests that need the camera go through `usable()` first and then to the device.
class DeviceSource : public ComObject<IMFMediaSource, IKsTopologyInfo, IDeviceSourceInternals> {
public:
    explicit DeviceSource(std::shared_ptr<VideoSourceDevice> device) : state_(std::move(device)) {}

    // The two control interfaces are left out of the ComObject list because not every camera has
    // them; they are answered here, by what the device offers.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IAMCameraControl::iid) {
            return offer(cameraControl_, ControlInterface::CameraControl, object);
        }
        if (iid == IAMVideoProcAmp::iid) {
            return offer(videoProc_, ControlInterface::VideoProcAmp, object);
        }
        return ComObject::QueryInterface(iid, object);
    }

    HRESULT Shutdown() override {
        // Takes the listeners and lets go of the state's lock before calling them, so a listener
        // may call back into the source without deadlock. A second call finds no list and gives
        // MF_E_SHUTDOWN, so listeners are told once.
        auto listeners = state_.shutDown();
        if (!listeners) {
            return MF_E_SHUTDOWN;
        }
        for (const auto& weak : *listeners) {
            // Skips a listener that is already destroyed and keeps a living one alive during its
            // call.
            if (auto listener = weak.lock()) {
                listener->sourceShutdown();
            }
        }
        return S_OK;
    }

    HRESULT get_NumNodes(DWORD* numNodes) override {
        if (numNodes == nullptr) {
            return E_POINTER;
        }
        if (HRESULT hr = state_.usable(); FAILED(hr)) {
            return hr;
        }
        *numNodes = static_cast<DWORD>(state_.device().nodeTypes().size());
        return S_OK;
    }

    HRESULT get_NodeType(DWORD index, GUID* nodeType) override {
        if (nodeType == nullptr) {
            return E_POINTER;
        }
        if (HRESULT hr = state_.usable(); FAILED(hr)) {
            return hr;
        }
        // One copy of the list serves both the range check and the read, so the index stays valid
        // whatever the device answers next. With three nodes, 0 to 2 are valid and 3 gives
        // E_INVALIDARG.
        const std::vector<GUID> types = state_.device().nodeTypes();
        if (index >= types.size()) {
            return E_INVALIDARG;
        }
        *nodeType = types[index];
        return S_OK;
    }

    HRESULT CreateNodeInstance(DWORD nodeId, REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        if (HRESULT hr = state_.usable(); FAILED(hr)) {
            return hr;
        }
        if (nodeId >= state_.device().nodeTypes().size()) {
            return E_INVALIDARG;
        }
        // The temporary pointer holds the instance until the end of the statement. QueryInterface
        // adds the caller's reference; if the interface is not supported, the instance is
        // destroyed here and `object` stays null.
        return makeComObject<NodeInstance>(state_.sharedDevice(), nodeId)->QueryInterface(iid, object);
    }

    std::shared_ptr<VideoSourceDevice> device() override { return state_.sharedDevice(); }

    bool watchShutdown(std::weak_ptr<SourceShutdownListener> listener) override {
        return state_.watch(std::move(listener));
    }

private:
    template <typename Controls>
    HRESULT offer(Controls& controls, ControlInterface kind, void** object) {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        // Depends on the device alone; a shutdown is reported later, by the control methods
        // themselves.
        if (!state_.device().hasControls(kind)) {
            return E_NOINTERFACE;
        }
        return controls.QueryInterface(uuidof<typename Controls::Offered>(), object);
    }

    // Must stay declared before the control objects, which take a reference to it: members are
    // built in this order and destroyed in reverse.
    SourceState state_;
    // The cast picks one of the object's several IUnknown bases; without it the conversion to the
    // owner would be ambiguous.
    ControlsObject<IAMCameraControl, ControlInterface::CameraControl> cameraControl_{
        static_cast<IMFMediaSource&>(*this), state_};
    ControlsObject<IAMVideoProcAmp, ControlInterface::VideoProcAmp> videoProc_{static_cast<IMFMediaSource&>(*this),
                                                                               state_};
};

}  // namespace

}  // namespace winapi

// Finds the host's video source with the given symbolic link and wraps its device in a new source
// owned by the caller.
HRESULT MFCreateDeviceSource(IMFAttributes* attributes, IMFMediaSource** source) {
    if (attributes == nullptr || source == nullptr) {
        return E_POINTER;
    }
    *source = nullptr;
    if (!winapi::mediaFoundationStarted()) {
        return MF_E_PLATFORM_NOT_INITIALIZED;
    }
    GUID sourceType{};
    // The type is required: leaving it out passes MF_E_ATTRIBUTENOTFOUND on to the caller.
    if (HRESULT hr = attributes->GetGUID(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE, &sourceType); FAILED(hr)) {
        return hr;
    }
    if (!(sourceType == MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID)) {
        return E_INVALIDARG;
    }
    UINT32 length = 0;
    if (HRESULT hr = attributes->GetStringLength(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK, &length);
        FAILED(hr)) {
        return hr;
    }
    // The reported length leaves out the terminating zero, so a link of 10 characters needs 11.
    // The resize after the read drops the zero again, or it would count in the comparison.
    std::u16string link(length + 1, u'\0');
    if (HRESULT hr = attributes->GetString(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK, link.data(),
                                           length + 1, nullptr);
        FAILED(hr)) {
        return hr;
    }
    link.resize(length);
    const std::string wanted = winapi::toUtf8(link);
    for (const winapi::VideoSource& candidate : *winapi::currentVideoSources()) {
        // The first matching link decides the result; the failures below end the search and do not
        // try later entries.
        if (!winapi::equalIgnoringCase(candidate.symbolicLink, wanted)) {
            continue;
        }
        if (!candidate.device) {
            return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
        }
        if (!candidate.device->connected()) {
            return winapi::kDeviceGone;
        }
        *source = winapi::makeComObject<winapi::DeviceSource>(candidate.device).Detach();
        return S_OK;
    }
    // No source has this link, unlike the cases above, where it is listed but has no device or a
    // disconnected one.
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}
