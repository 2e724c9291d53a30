#pragma once

// Kernel-streaming access to a device's topology: the nodes of a UVC function (terminals,
// units, extension units) and property requests addressed to one node.

#include "platform/winapi/com/Unknown.hpp"

struct KSPROPERTY {
    GUID Set;
    ULONG Id;
    ULONG Flags;
};

// A property request for one node of the topology.
struct KSP_NODE {
    KSPROPERTY Property;
    ULONG NodeId;
    ULONG Reserved;
};
static_assert(sizeof(KSP_NODE) == 32);

inline constexpr ULONG KSPROPERTY_TYPE_GET = 0x00000001;
inline constexpr ULONG KSPROPERTY_TYPE_SET = 0x00000002;
inline constexpr ULONG KSPROPERTY_TYPE_TOPOLOGY = 0x10000000;

// The node type of a vendor extension unit.
inline constexpr GUID KSNODETYPE_DEV_SPECIFIC = winapi::guid("941c7ac0-c559-11d0-8a2b-00a0c9255ac1");
// The stand-in's own identifiers for the other node types of a UVC function.
inline constexpr GUID KSNODETYPE_VIDEO_CAMERA_TERMINAL = winapi::guid("1d24332e-55ce-4a68-b67a-4b4e466155fa");
inline constexpr GUID KSNODETYPE_VIDEO_PROCESSING = winapi::guid("2067e782-8c65-411d-93af-ca1470422286");
inline constexpr GUID KSNODETYPE_VIDEO_STREAMING = winapi::guid("65299899-ba8a-4bdb-9ab9-b65e9a9cf183");

// Property requests of one node. A GET answers with the control's whole value (BytesReturned is
// its size; a smaller buffer gives HRESULT_FROM_WIN32(ERROR_MORE_DATA)); a SET must carry the
// control's size. A set the node does not have gives HRESULT_FROM_WIN32(ERROR_SET_NOT_FOUND), a
// transfer the device stalls HRESULT_FROM_WIN32(ERROR_GEN_FAILURE).
struct IKsControl : IUnknown {
    using Base = IUnknown;
    static constexpr IID iid = winapi::guid("d432d3ec-96be-4ee7-8b38-7a58dab01c1c");

    virtual HRESULT KsProperty(KSPROPERTY* property, ULONG propertyLength, LPVOID data, ULONG dataLength,
                               ULONG* bytesReturned) = 0;
};

// The topology of a device source: its nodes by index, each of a node type. A node instance
// answers IKsControl requests for that node.
struct IKsTopologyInfo : IUnknown {
    using Base = IUnknown;
    static constexpr IID iid = winapi::guid("01ce7474-5ab7-4dce-886e-5c12127bd463");

    virtual HRESULT get_NumNodes(DWORD* numNodes) = 0;
    // E_INVALIDARG for an index beyond the nodes.
    virtual HRESULT get_NodeType(DWORD index, GUID* nodeType) = 0;
    virtual HRESULT CreateNodeInstance(DWORD nodeId, REFIID iid, void** object) = 0;
};
