#pragma once

// The QP2000 variant of the command protocol, with settings kept in a cached flash block.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/command/VendorUsbHostProtocol.hpp"

namespace libkxsensor {

// The QP2000 depth processor keeps part of its settings and calibration in a 64 KiB
// configuration block in flash: those ids are served from a host copy of the block, read on
// first use and written back whole (erase, write, verify) on every change. Its software-align
// parameters are flash data too, and firmware goes to its own offsets. Other ids go to the
// base protocol.
class VendorUsbHostProtocolForQP2000 : public VendorUsbHostProtocol {
public:
    struct ConfigField {
        uint32_t offset;
        uint32_t size;
    };

    static constexpr uint32_t kConfigBlockAddress = 0x10000;
    static constexpr uint32_t kConfigBlockSize = 0x10000;
    static constexpr uint32_t kAlignBlockAddress = 0x70000;
    static constexpr uint32_t kAlignSetSize = 6736;
    static constexpr uint32_t kFlashBlockSize = 0x10000;

    using VendorUsbHostProtocol::VendorUsbHostProtocol;
    // The cache goes only after a running background transfer has ended.
    ~VendorUsbHostProtocolForQP2000() override;

    // An image of 0x20000 bytes goes to 0x20000, one of 0x30000 to 0x10000; every upgrade drops
    // the cache (also a refused one, and again when a background upgrade ends).
    bool upgradeFirmware(const void* image, uint32_t size, TransferProgressCallback callback, bool async) override;
    // Fields: false when the block cannot be loaded, and false with the busy refusal while a
    // background transfer of this object runs. Property fields carry 4 bytes.
    bool setPropertyValue(uint32_t id, uint32_t value) override;
    // Fields leave the range as it was.
    bool getPropertyValue(uint32_t id, int32_t* value, KXIntPropertyRange* range) override;
    // Fields: refused as busy like setPropertyValue; more bytes than the field holds give false,
    // unlogged.
    bool setStructuredData(uint32_t id, const void* data, uint32_t size) override;
    // Fields other than 1002 (always read from the device).
    bool getStructuredData(uint32_t id, void* data, uint32_t* size) override;
    // Software-align sets are rewritten inside their flash block (at most one set's bytes);
    // fields are patched into the block; other ids go to the device.
    bool setRawData(KXGlobalUnifiedProperty id, const void* data, uint32_t size, TransferProgressCallback callback,
                    bool async) override;
    bool getRawData(KXGlobalUnifiedProperty id, ChunkReadCallback callback, bool async) override;

    static std::optional<ConfigField> findConfigField(uint32_t id);
    // The set (0 to 5) of a software-align id.
    static std::optional<uint32_t> softwareAlignSet(uint32_t id);
    static std::optional<uint32_t> firmwareOffset(uint32_t size);

private:
    // True when the cache exists or was loaded now.
    bool ensureConfigData();
    bool loadConfigData();
    void dropConfigData();
    std::optional<std::vector<uint8_t>> copyConfigField(const ConfigField& field);
    // Patches the cache and writes the whole block; the patch is undone when the write fails.
    HpStatus writeConfigData(uint32_t offset, const uint8_t* data, uint32_t size,
                             const TransferProgressCallback& callback);
    // Reads the whole block(s), replaces `size` bytes at `offsetInBlock` and writes them back;
    // a block that was not read completely is never written.
    HpStatus rewriteFlashBlock(uint32_t blockAddress, uint32_t blockCount, uint32_t offsetInBlock, const uint8_t* data,
                               uint32_t size, const TransferProgressCallback& callback);

    // Guards configData_: synchronous calls and background field writes both use it. Lock order:
    // after the base's locks; nothing is called while it is held.
    std::mutex configMutex_;
    std::unique_ptr<std::vector<uint8_t>> configData_;
};

}  // namespace libkxsensor
