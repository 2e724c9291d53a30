// The QP2000 variant: its cached configuration block, field reads and writes, and firmware offsets.
#include "core/command/VendorUsbHostProtocolForQP2000.hpp"

#include <algorithm>
#include <cstring>
#include <exception>

#include <glog/logging.h>

#include "core/command/TransferProgress.hpp"

namespace libkxsensor {

namespace {

constexpr uint32_t kBaselineCalibrationId = KX_DATA_TYPE_BASELINE_CALIBRATION_PARA;
constexpr uint32_t kPropertyFieldSize = 4;

void ignoreProgress(KXDataTranState, uint8_t) {}

HpStatus refuseTooLarge(const TransferProgressCallback& callback) {
    LOG(ERROR) << "data size too large!";
    callback(KX_DATA_TRAN_ERR_OTHER, 0);
    return hostFailure(HP_STATUS_DATA_SIZE_INVALID, "data size too large!");
}

}  // namespace

VendorUsbHostProtocolForQP2000::~VendorUsbHostProtocolForQP2000() { transfers().stop(); }

std::optional<VendorUsbHostProtocolForQP2000::ConfigField> VendorUsbHostProtocolForQP2000::findConfigField(
    uint32_t id) {
    switch (id) {
    case KX_DEVICE_PROPERTY_TEC_MAX_CURRENT_CONFIG_INT: return ConfigField{148, 4};
    case KX_DEVICE_PROPERTY_FAN_WORK_MODE_CONFIG_INT: return ConfigField{144, 4};
    case KX_DATA_TYPE_BASELINE_CALIBRATION_PARA: return ConfigField{16388, 8};
    case KX_DATA_TYPE_DEVICE_SERIAL_NUMBER: return ConfigField{48, 12};
    case KX_DATA_TYPE_DEVICE_PRODUCT_NUMBER: return ConfigField{60, 12};
    case KX_RAW_DATA_HARDWARE_ALIGN_PARA:
    case KX_RAW_DATA_HARDWARE_ALIGN_PARA_0: return ConfigField{4096, 120};
    case KX_RAW_DATA_HARDWARE_DISTORTION_PARA: return ConfigField{8192, 352};
    case KX_RAW_DATA_HARDWARE_ALIGN_PARA_1:
    case KX_RAW_DATA_HARDWARE_ALIGN_PARA_2:
    case KX_RAW_DATA_HARDWARE_ALIGN_PARA_3:
    case KX_RAW_DATA_HARDWARE_ALIGN_PARA_4:
    case KX_RAW_DATA_HARDWARE_ALIGN_PARA_5:
        return ConfigField{4096 + 120 * (id - KX_RAW_DATA_HARDWARE_ALIGN_PARA_0), 120};
    default: return std::nullopt;
    }
}

std::optional<uint32_t> VendorUsbHostProtocolForQP2000::softwareAlignSet(uint32_t id) {
    if (id == KX_RAW_DATA_SOFTWARE_ALIGN_PARA) {
        return 0;
    }
    if (id >= KX_RAW_DATA_SOFTWARE_ALIGN_PARA_0 && id <= KX_RAW_DATA_SOFTWARE_ALIGN_PARA_5) {
        return id - KX_RAW_DATA_SOFTWARE_ALIGN_PARA_0;
    }
    return std::nullopt;
}

std::optional<uint32_t> VendorUsbHostProtocolForQP2000::firmwareOffset(uint32_t size) {
    switch (size) {
    case 0x20000: return 0x20000;
    case 0x30000: return 0x10000;
    default: return std::nullopt;
    }
}

bool VendorUsbHostProtocolForQP2000::ensureConfigData() {
    {
        std::lock_guard lock(configMutex_);
        if (configData_) {
            return true;
        }
    }
    return loadConfigData();
}

bool VendorUsbHostProtocolForQP2000::loadConfigData() {
    auto block = std::make_unique<std::vector<uint8_t>>(kConfigBlockSize);
    bool complete = false;
    const HpStatus status =
        readFlashTask(kConfigBlockAddress, kConfigBlockSize, [&](KXDataTranState state, KXDataChunk* chunk) {
            if (state == KX_DATA_TRAN_STAT_TRANSFERRING && chunk->offset + chunk->size <= block->size()) {
                std::memcpy(block->data() + chunk->offset, chunk->data, chunk->size);
            }
            complete = complete || state == KX_DATA_TRAN_STAT_DONE;
        });
    if (!checkStatus(status, false) || !complete) {
        return false;
    }
    std::lock_guard lock(configMutex_);
    configData_ = std::move(block);
    return true;
}

void VendorUsbHostProtocolForQP2000::dropConfigData() {
    std::lock_guard lock(configMutex_);
    configData_.reset();
}

std::optional<std::vector<uint8_t>> VendorUsbHostProtocolForQP2000::copyConfigField(const ConfigField& field) {
    if (!ensureConfigData()) {
        return std::nullopt;
    }
    std::lock_guard lock(configMutex_);
    if (!configData_) {
        return std::nullopt;
    }
    const auto begin = configData_->begin() + field.offset;
    return std::vector<uint8_t>(begin, begin + field.size);
}

HpStatus VendorUsbHostProtocolForQP2000::writeConfigData(uint32_t offset, const uint8_t* data, uint32_t size,
                                                         const TransferProgressCallback& callback) {
    std::vector<uint8_t> block;
    std::vector<uint8_t> previous;
    {
        std::lock_guard lock(configMutex_);
        if (configData_) {
            const auto field = configData_->begin() + offset;
            previous.assign(field, field + size);
            std::copy(data, data + size, field);
            block = *configData_;
        }
    }
    if (block.empty()) {
        LOG(ERROR) << "init config data error !";
        callback(KX_DATA_TRAN_ERR_OTHER, 0);
        return hostFailure(HP_STATUS_DATA_SIZE_INVALID, "init config data error !");
    }
    const auto rollBack = [&] {
        std::lock_guard lock(configMutex_);
        if (configData_) {
            std::copy(previous.begin(), previous.end(), configData_->begin() + offset);
        }
    };
    HpStatus status;
    try {
        status = writeFlashTask(kConfigBlockAddress, block.data(), kConfigBlockSize, callback);
    } catch (const std::exception&) {
        rollBack();
        throw;
    }
    if (!status.ok()) {
        rollBack();
    }
    return status;
}

HpStatus VendorUsbHostProtocolForQP2000::rewriteFlashBlock(uint32_t blockAddress, uint32_t blockCount,
                                                           uint32_t offsetInBlock, const uint8_t* data, uint32_t size,
                                                           const TransferProgressCallback& callback) {
    const uint64_t blockBytes = static_cast<uint64_t>(blockCount) * kFlashBlockSize;
    if (static_cast<uint64_t>(offsetInBlock) + size > blockBytes) {
        return refuseTooLarge(callback);
    }
    std::vector<uint8_t> block(blockBytes);
    bool readFailed = false;
    bool stopped = false;
    bool complete = false;
    HpStatus status =
        readFlashTask(blockAddress, static_cast<uint32_t>(blockBytes), [&](KXDataTranState state, KXDataChunk* chunk) {
            if (state == KX_DATA_TRAN_STAT_STOPPED) {
                stopped = true;
                callback(KX_DATA_TRAN_STAT_STOPPED, verifyPercent(*chunk) / 2);
                return;
            }
            if (state != KX_DATA_TRAN_STAT_TRANSFERRING && state != KX_DATA_TRAN_STAT_DONE) {
                LOG(ERROR) << "read flash page failed!";
                readFailed = true;
                callback(KX_DATA_TRAN_ERR_TRAN_FAILED, 0);
                return;
            }
            if (chunk->offset + chunk->size <= block.size()) {
                std::memcpy(block.data() + chunk->offset, chunk->data, chunk->size);
            }
            complete = complete || state == KX_DATA_TRAN_STAT_DONE;
            callback(KX_DATA_TRAN_STAT_TRANSFERRING, verifyPercent(*chunk) / 2);
        });
    if (stopped) {
        return status;
    }
    if (readFailed || !status.ok() || !complete) {
        return status.ok() ? hostFailure(HP_STATUS_TRANSFER_FAILED, "read flash page failed!") : status;
    }
    callback(KX_DATA_TRAN_STAT_TRANSFERRING, 50);
    std::copy(data, data + size, block.begin() + offsetInBlock);
    return writeFlashTask(
        blockAddress, block.data(), static_cast<uint32_t>(blockBytes),
        [&](KXDataTranState state, uint8_t percent) { callback(state, static_cast<uint8_t>(percent / 2 + 50)); });
}

bool VendorUsbHostProtocolForQP2000::upgradeFirmware(const void* image, uint32_t size,
                                                     TransferProgressCallback callback, bool async) {
    const std::optional<uint32_t> offset = firmwareOffset(size);
    if (!offset) {
        LOG(ERROR) << "UpdateFirmware error fileSize:" << size;
        return false;
    }
    // The image may overwrite the configuration block: read it anew afterwards.
    dropConfigData();
    const StagedData staged = stage(image, size);
    return transfers().run<TransferProgressCallback>(
        std::move(callback), async, [this, at = *offset, staged](const TransferProgressCallback& report) {
            const HpStatus status = writeFlashTask(at, staged->data(), static_cast<uint32_t>(staged->size()), report);
            dropConfigData();
            return status;
        });
}

bool VendorUsbHostProtocolForQP2000::setPropertyValue(uint32_t id, uint32_t value) {
    const std::optional<ConfigField> field = findConfigField(id);
    if (!field) {
        return VendorUsbHostProtocol::setPropertyValue(id, value);
    }
    // A background transfer may be erasing and programming this block (or, upgrading, all of the
    // flash) between its chunks: a field write is refused as busy until it has ended.
    if (!transfers().admit() || !ensureConfigData()) {
        return false;
    }
    uint8_t bytes[kPropertyFieldSize];
    writeU32(bytes, value);
    return checkStatus(writeConfigData(field->offset, bytes, std::min(field->size, kPropertyFieldSize), ignoreProgress),
                       true);
}

bool VendorUsbHostProtocolForQP2000::getPropertyValue(uint32_t id, int32_t* value, KXIntPropertyRange* range) {
    const std::optional<ConfigField> field = findConfigField(id);
    if (!field) {
        return VendorUsbHostProtocol::getPropertyValue(id, value, range);
    }
    const std::optional<std::vector<uint8_t>> bytes = copyConfigField(*field);
    if (!bytes) {
        return false;
    }
    uint8_t word[kPropertyFieldSize] = {};
    std::copy_n(bytes->begin(), std::min<size_t>(bytes->size(), kPropertyFieldSize), word);
    *value = static_cast<int32_t>(readU32(word));
    return true;
}

bool VendorUsbHostProtocolForQP2000::setStructuredData(uint32_t id, const void* data, uint32_t size) {
    const std::optional<ConfigField> field = findConfigField(id);
    if (!field) {
        return VendorUsbHostProtocol::setStructuredData(id, data, size);
    }
    if (!transfers().admit() || field->size < size || !ensureConfigData()) {  // busy: as setPropertyValue
        return false;
    }
    const StagedData staged = stage(data, size);
    return checkStatus(writeConfigData(field->offset, staged->data(), size, ignoreProgress), true);
}

bool VendorUsbHostProtocolForQP2000::getStructuredData(uint32_t id, void* data, uint32_t* size) {
    const std::optional<ConfigField> field = findConfigField(id);
    if (!field || id == kBaselineCalibrationId) {
        return VendorUsbHostProtocol::getStructuredData(id, data, size);
    }
    const std::optional<std::vector<uint8_t>> bytes = copyConfigField(*field);
    if (!bytes) {
        return false;
    }
    if (bytes->size() > *size) {
        return checkStatus(dataSizeError(), true);
    }
    std::copy(bytes->begin(), bytes->end(), static_cast<uint8_t*>(data));
    *size = static_cast<uint32_t>(bytes->size());
    return true;
}

bool VendorUsbHostProtocolForQP2000::getRawData(KXGlobalUnifiedProperty id, ChunkReadCallback callback, bool async) {
    if (!transfers().admit()) {
        return false;
    }
    if (const std::optional<uint32_t> set = softwareAlignSet(id)) {
        const uint32_t address = kAlignBlockAddress + *set * kAlignSetSize;
        return transfers().runAdmitted<ChunkReadCallback>(
            std::move(callback), async,
            [this, address](const ChunkReadCallback& report) { return readFlashTask(address, kAlignSetSize, report); });
    }
    const std::optional<ConfigField> field = findConfigField(id);
    if (!field) {
        return transfers().runAdmitted<ChunkReadCallback>(
            std::move(callback), async,
            [this, id](const ChunkReadCallback& report) { return getRawDataTask(id, report); });
    }
    TransferRunner::requireCallback(static_cast<bool>(callback));
    std::optional<std::vector<uint8_t>> bytes = copyConfigField(*field);
    if (!bytes) {
        LOG(ERROR) << "init config data error !";
        reportChunk(callback, KX_DATA_TRAN_ERR_OTHER, emptyChunk(0, 0));
        return false;
    }
    auto copy = std::make_shared<const std::vector<uint8_t>>(std::move(*bytes));
    return transfers().runAdmitted<ChunkReadCallback>(
        std::move(callback), async, [copy](const ChunkReadCallback& report) {
            const auto size = static_cast<uint32_t>(copy->size());
            reportChunk(report, KX_DATA_TRAN_STAT_TRANSFERRING, KXDataChunk{copy->data(), size, 0, size});
            reportChunk(report, KX_DATA_TRAN_STAT_DONE, KXDataChunk{copy->data(), 0, size, size});
            return HpStatus{};
        });
}

bool VendorUsbHostProtocolForQP2000::setRawData(KXGlobalUnifiedProperty id, const void* data, uint32_t size,
                                                TransferProgressCallback callback, bool async) {
    if (!transfers().admit()) {
        return false;
    }
    const StagedData staged = stage(data, size);
    if (const std::optional<uint32_t> set = softwareAlignSet(id)) {
        const uint32_t offsetInBlock = *set * kAlignSetSize;
        return transfers().runAdmitted<TransferProgressCallback>(
            std::move(callback), async, [this, offsetInBlock, staged](const TransferProgressCallback& report) {
                if (staged->size() > kAlignSetSize) {
                    return refuseTooLarge(report);
                }
                return rewriteFlashBlock(kAlignBlockAddress, 1, offsetInBlock, staged->data(),
                                         static_cast<uint32_t>(staged->size()), report);
            });
    }
    const std::optional<ConfigField> field = findConfigField(id);
    if (!field) {
        return transfers().runAdmitted<TransferProgressCallback>(
            std::move(callback), async, [this, id, staged](const TransferProgressCallback& report) {
                return setRawDataTask(id, staged->data(), static_cast<uint32_t>(staged->size()), report);
            });
    }
    TransferRunner::requireCallback(static_cast<bool>(callback));
    if (size > field->size) {
        LOG(ERROR) << "the dataLen too large !";
        callback(KX_DATA_TRAN_ERR_OTHER, 0);
        return false;
    }
    if (!ensureConfigData()) {
        LOG(ERROR) << "init config data error !";
        callback(KX_DATA_TRAN_ERR_OTHER, 0);
        return false;
    }
    return transfers().runAdmitted<TransferProgressCallback>(
        std::move(callback), async, [this, offset = field->offset, staged](const TransferProgressCallback& report) {
            return writeConfigData(offset, staged->data(), static_cast<uint32_t>(staged->size()), report);
        });
}

}  // namespace libkxsensor
