// The UVC device's processing-unit, camera-terminal and extension-unit controls.
#include <cstring>
#include <stdexcept>
#include <string>

#include <kavrix/KXTypes.h>

#include "common/LittleEndian.hpp"
#include "platform/win/CheckHresult.hpp"
#include "platform/win/mf/UvcControlTable.hpp"
#include "platform/win/mf/WmfUvcDevice.hpp"
#include "platform/winapi/base/ErrorCodes.hpp"

namespace libkxsensor::pal {

namespace {

// Implements the device's control access: standard properties go through the DirectShow camera and
// video interfaces, extension-unit requests through a kernel-streaming node. Each public get or
// set locks deviceMutex_, finds the property for the control id and sends one or two driver calls.
// For standard controls a device that is not ready yields false, while other failures raise.
// Extension-unit access needs initXu first, which sendAndReceiveXu runs on demand.
constexpr HRESULT kDeviceNotReady = HRESULT_FROM_WIN32(ERROR_NOT_READY);

// The cast keeps the bit pattern of negative values: 312 becomes 38 01 00 00 and -1 becomes FF FF
// FF FF.
std::vector<uint8_t> littleEndian(int32_t value) {
    std::vector<uint8_t> bytes(4);
    writeU32(bytes.data(), static_cast<uint32_t>(value));
    return bytes;
}

ControlRange rangeOf(int32_t min, int32_t max, int32_t step, int32_t def) {
    return ControlRange{littleEndian(min), littleEndian(max), littleEndian(step), littleEndian(def)};
}

[[noreturn]] void unsupported(uint32_t control) {
    // The id is printed as signed, so ids above INT32_MAX appear negative.
    throw std::runtime_error("Unsupported control - " + std::to_string(static_cast<int32_t>(control)));
}

// Ends a control step: false when the device is not ready, true on success; other failures raise.
bool answered(HRESULT hr) {
    if (hr == kDeviceNotReady) {
        return false;
    }
    checkHresult("hr", hr);
    return true;
}

// The control interface of a powered source; raises the first text when the source is not
// powered, the second when it has no such controls.
template <typename Controls>
Controls* poweredControls(PowerState state, const winapi::ComPtr<Controls>& controls, const char* unpowered,
                          const char* missing) {
    // Power is tested first, so an unpowered device reports that rather than a missing interface.
    if (state != PowerState::On) {
        throw std::runtime_error(unpowered);
    }
    if (!controls) {
        throw std::runtime_error(missing);
    }
    // The caller gets a borrowed pointer, still owned by the device's member, and must not release
    // it.
    return controls.Get();
}

KSP_NODE nodeProperty(const ExtensionUnit& xu, uint8_t selector, ULONG flags, uint32_t node) {
    KSP_NODE property{};
    // The GUID is copied bytewise below, which needs both types to be the same size.
    static_assert(sizeof(property.Property.Set) == sizeof(xu.guid));
    std::memcpy(&property.Property.Set, &xu.guid, sizeof xu.guid);
    property.Property.Id = selector;
    // The topology flag directs the request to the node in NodeId instead of the filter as a
    // whole.
    property.Property.Flags = flags | KSPROPERTY_TYPE_TOPOLOGY;
    property.NodeId = node;
    property.Reserved = 0;
    return property;
}

}  // namespace

IAMCameraControl* WmfUvcDevice::getCameraControl() {
    return poweredControls(
        getPowerState(), cameraControl_, "Device must be powered to query camera_control!",
        "The device does not support camera settings such as zoom, pan, aperture adjustment, or shutter speed.");
}

IAMVideoProcAmp* WmfUvcDevice::getVideoProc() {
    return poweredControls(getPowerState(), videoProc_, "Device must be powered to query video_proc!",
                           "The device does not support adjusting the qualities of an incoming video signal, such as "
                           "brightness, contrast, hue, saturation, gamma, and sharpness.");
}

// On false the output value is left untouched; an id found nowhere raises instead. The exposure
// pair is handled first because neither table holds it.
bool WmfUvcDevice::getPu(uint32_t control, int32_t& value) {
    std::lock_guard lock(deviceMutex_);
    LONG raw = 0;
    LONG flags = 0;
    if (control == KX_SENSOR_PROPERTY_ENABLE_AUTO_EXPOSURE_BOOL || control == KX_SENSOR_PROPERTY_EXPOSURE_INT) {
        if (!answered(getCameraControl()->Get(CameraControl_Exposure, &raw, &flags))) {
            return false;
        }
        // One driver call delivers both value and mode, and the control id decides which is
        // returned. A raw -5 reads as 312 for the exposure control.
        value = control == KX_SENSOR_PROPERTY_EXPOSURE_INT ? exposureToLibrary(raw)
                                                           : (flags == CameraControl_Flags_Auto ? 1 : 0);
        return true;
    }
    if (const auto row = processingUnitRow(control)) {
        if (!answered(getVideoProc()->Get(row->property, &raw, &flags))) {
            return false;
        }
        value = row->autoSwitch ? (flags == VideoProcAmp_Flags_Auto ? 1 : 0) : raw;
        return true;
    }
    if (const auto row = cameraTerminalRow(control)) {
        if (!answered(getCameraControl()->Get(row->property, &raw, &flags))) {
            return false;
        }
        value = raw;
        return true;
    }
    unsupported(control);
}

// An automatic-mode switch: on sets automatic mode, off puts the control back to its default.
template <typename Controls>
bool switchAutomatic(Controls* controls, LONG property, int32_t on, LONG autoFlag, LONG manualFlag) {
    // Set takes a value and a mode together, so switching on passes a placeholder 0 with the
    // automatic flag.
    if (on != 0) {
        return answered(controls->Set(property, 0, autoFlag));
    }
    // Switching off needs a value to go with the manual flag, so the default is fetched first. The
    // manual value used before automatic mode is not restored, and either call can report the
    // device as not ready.
    LONG min = 0, max = 0, step = 0, def = 0, caps = 0;
    if (!answered(controls->GetRange(property, &min, &max, &step, &def, &caps))) {
        return false;
    }
    return answered(controls->Set(property, def, manualFlag));
}

bool WmfUvcDevice::setPu(uint32_t control, int32_t value) {
    std::lock_guard lock(deviceMutex_);
    if (control == KX_SENSOR_PROPERTY_EXPOSURE_INT) {
        // Fetched before the value is checked, so an unpowered device raises its power error even
        // for a bad value.
        IAMCameraControl* camera = getCameraControl();
        if (value <= 0) {
            // No exposure time of 0 or less exists: refused as the control refuses a bad value.
            checkHresult("hr", E_INVALIDARG);
        }
        // The exposure is rounded to a power of two: 312 is sent as -5, and so is 400.
        return answered(camera->Set(CameraControl_Exposure, exposureToCamera(value), CameraControl_Flags_Manual));
    }
    if (control == KX_SENSOR_PROPERTY_ENABLE_AUTO_EXPOSURE_BOOL) {
        return switchAutomatic(getCameraControl(), CameraControl_Exposure, value, CameraControl_Flags_Auto,
                               CameraControl_Flags_Manual);
    }
    if (const auto row = processingUnitRow(control)) {
        IAMVideoProcAmp* videoProc = getVideoProc();
        if (row->autoSwitch) {
            return switchAutomatic(videoProc, row->property, value, VideoProcAmp_Flags_Auto, VideoProcAmp_Flags_Manual);
        }
        // The manual flag means that writing a white balance value also ends automatic white
        // balance.
        return answered(videoProc->Set(row->property, value, VideoProcAmp_Flags_Manual));
    }
    if (const auto row = cameraTerminalRow(control)) {
        return answered(getCameraControl()->Set(row->property, value, CameraControl_Flags_Manual));
    }
    unsupported(control);
}

// There is no bool result here, so a device that is not ready raises like any other failure.
ControlRange WmfUvcDevice::getPuRange(uint32_t control) {
    std::lock_guard lock(deviceMutex_);
    LONG min = 0, max = 0, step = 0, def = 0, caps = 0;
    // Switches get a fixed range without asking the device, so this works unpowered too. The test
    // must precede the table lookup, where automatic white balance would match its row and return
    // the range of the white balance value.
    if (control == KX_SENSOR_PROPERTY_ENABLE_AUTO_EXPOSURE_BOOL ||
        control == KX_SENSOR_PROPERTY_ENABLE_AUTO_WHITE_BALANCE_BOOL) {
        return rangeOf(0, 1, 1, 1);
    }
    if (control == KX_SENSOR_PROPERTY_EXPOSURE_INT) {
        checkHresult(
            "getCameraControl()->GetRange( CameraControl_Exposure, &minVal, &maxVal, &steppingDelta, &defVal, "
            "&capsFlag )",
            getCameraControl()->GetRange(CameraControl_Exposure, &min, &max, &step, &def, &caps));
        // The limits and the default are converted like values read by getPu: a camera range of
        // -11 to -5 gives 4 to 312.
        return rangeOf(exposureToLibrary(min), exposureToLibrary(max), step, exposureToLibrary(def));
    }
    if (const auto row = processingUnitRow(control)) {
        checkHresult("getVideoProc()->GetRange( pu.property, &minVal, &maxVal, &steppingDelta, &defVal, &capsFlag )",
                     getVideoProc()->GetRange(row->property, &min, &max, &step, &def, &caps));
        return rangeOf(min, max, step, def);
    }
    // Also a fixed range, here with default 0, whereas the switches above default to 1.
    if (control == KX_SENSOR_PROPERTY_AUTO_EXPOSURE_PRIORITY_INT) {
        return rangeOf(0, 1, 1, 0);
    }
    if (control == KX_SENSOR_PROPERTY_ROLL_INT) {
        checkHresult(
            "getCameraControl()->GetRange( ct.property, &minVal, &maxVal, &steppingDelta, &defVal, &capsFlag )",
            getCameraControl()->GetRange(CameraControl_Roll, &min, &max, &step, &def, &caps));
        return rangeOf(min, max, step, def);
    }
    throw std::runtime_error("unsupported control");
}

// Finds the device-specific node in the source's topology and keeps its id and control interface
// for getXu and setXu. It needs an open source, and a failing step raises.
void WmfUvcDevice::initXu(const ExtensionUnit& /*xu*/) {
    std::lock_guard lock(deviceMutex_);
    if (!deviceSource_) {
        throw std::runtime_error("Extension control can not be initialized before use!");
    }
    winapi::ComPtr<IKsTopologyInfo> topologyInfo;
    checkHresult(
        "deviceSource_->QueryInterface( __uuidof( IKsTopologyInfo ), reinterpret_cast< void** >( "
        "&ks_topology_info ) )",
        deviceSource_.As(&topologyInfo));
    DWORD nodes = 0;
    checkHresult("get_NumNodes", topologyInfo->get_NumNodes(&nodes));
    for (DWORD i = 0; i < nodes; ++i) {
        GUID nodeType{};
        checkHresult("topologyInfo->get_NodeType( i, &nodeType )", topologyInfo->get_NodeType(i, &nodeType));
        // The loop does not stop at a match, so with several such nodes the last one is used.
        if (nodeType == KSNODETYPE_DEV_SPECIFIC) {
            xuNodeId_ = i;
        }
    }
    winapi::ComPtr<IUnknown> unknown;
    checkHresult(
        "ks_topology_info->CreateNodeInstance( xuNodeId_, IID_IUnknown, reinterpret_cast< LPVOID* >( "
        "&unknown ) )",
        topologyInfo->CreateNodeInstance(xuNodeId_, IID_IUnknown,
                                         reinterpret_cast<void**>(unknown.ReleaseAndGetAddressOf())));
    // Requesting this interface comes last, and its presence is what getXu, setXu and
    // sendAndReceiveXu test for readiness.
    checkHresult("unknown->QueryInterface( __uuidof( IKsControl ), reinterpret_cast< void** >( &xuKsControl_ ) )",
                 unknown.As(&xuKsControl_));
}

// Returns false, without raising, when the node is not initialized, a pointer is null or the
// request fails. The length is written on success only.
bool WmfUvcDevice::getXu(const ExtensionUnit& xu, uint8_t selector, uint8_t* buffer, uint32_t* length) {
    std::lock_guard lock(deviceMutex_);
    if (!xuKsControl_ || buffer == nullptr || length == nullptr) {
        return false;
    }
    KSP_NODE property = nodeProperty(xu, selector, KSPROPERTY_TYPE_GET, xuNodeId_);
    ULONG returned = 0;
    // The driver is offered xuReadLimit bytes whatever the incoming length says, so the caller's
    // buffer must be at least that large.
    if (FAILED(xuKsControl_->KsProperty(&property.Property, sizeof property, buffer, xuReadLimit, &returned)) ||
        returned > xuReadLimit) {
        return false;
    }
    *length = returned;
    return true;
}

bool WmfUvcDevice::setXu(const ExtensionUnit& xu, uint8_t selector, const uint8_t* data, uint32_t length) {
    std::lock_guard lock(deviceMutex_);
    if (!xuKsControl_) {
        return false;
    }
    KSP_NODE property = nodeProperty(xu, selector, KSPROPERTY_TYPE_SET, xuNodeId_);
    ULONG returned = 0;
    // The const is cast away because KsProperty takes one non-const data pointer for both
    // directions; in a set request the data is input.
    return SUCCEEDED(
        xuKsControl_->KsProperty(&property.Property, sizeof property, const_cast<uint8_t*>(data), length, &returned));
}

bool WmfUvcDevice::sendAndReceiveXu(const ExtensionUnit& xu, uint8_t setControl, const uint8_t* setData,
                                    uint32_t setLength, uint8_t getControl, uint8_t* getData, uint32_t* getLength) {
    // Held across both requests, so no other control call that takes this mutex can come between
    // the set and its answer. The called initXu, setXu and getXu lock it again, which requires a
    // recursive mutex.
    std::lock_guard lock(deviceMutex_);
    // Power comes first because initXu raises when there is no source to query.
    if (powerState_ != PowerState::On) {
        setPowerState(PowerState::On);
    }
    if (!xuKsControl_) {
        initXu(xu);
        if (!xuKsControl_) {
            throw std::runtime_error("Extension control can not be initialized before use!");
        }
    }
    // The read is skipped when the write fails, so false may mean that either half failed, and the
    // write may already have taken effect.
    return setXu(xu, setControl, setData, setLength) && getXu(xu, getControl, getData, getLength);
}

}  // namespace libkxsensor::pal
