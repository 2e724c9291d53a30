// Chunked raw-data and flash transfers: the front ends and the tasks.

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <glog/logging.h>

#include "core/command/TransferProgress.hpp"
#include "core/command/VendorUsbHostProtocol.hpp"

namespace libkxsensor {

namespace {

// Moves raw data blocks and flash contents between host and camera in chunks. The public front
// ends pass a task to the shared transfers_ runner, which takes the caller's callback and the
// async choice, and the tasks loop over request() once per chunk. A raw transfer is an init
// request, its chunks and a finish request; a flash write is an erase, its chunks and a read-back
// compare. Before a chunk goes out, the loops ask transfers_.stopping(), and a stop they see is
// reported through the callback as a state of its own, not as an error status.
constexpr uint8_t kPadByte = 0xFF;

// The chunk bytes of a write; an odd chunk is padded with one 0xFF byte that the length word
// counts (harmless on flash, which programs with AND).
void putChunk(RequestWriter& request, const uint8_t* data, uint32_t size) {
    request.putBytes(data, size);
    // The request header counts the payload in 16-bit words, so an odd payload could not be
    // described: a 5-byte chunk goes out as 6 bytes.
    if (size % 2 != 0) {
        request.putBytes(&kPadByte, 1);
    }
}

// Needs done < total, because the subtraction is unsigned. With chunkSize 1000 and total 2500, the
// calls at done 0, 1000 and 2000 give 1000, 1000 and 500.
uint32_t chunkLength(uint64_t done, uint32_t chunkSize, uint32_t total) {
    return static_cast<uint32_t>(std::min<uint64_t>(chunkSize, total - done));
}

// The sum is 64-bit and cannot wrap for 32-bit sizes. With chunkSize 1000 and total 2500 it is
// false at 1000 (2000 < 2500) and true at 2000.
bool isLastChunk(uint64_t done, uint32_t chunkSize, uint32_t total) { return done + chunkSize >= total; }

}  // namespace

// Copies the caller's bytes, so an async transfer does not depend on the caller's buffer after the
// front end returns. The copy is shared and const: copies of the task lambda that hold it refer to
// the same bytes. Null data is accepted only with size 0 and gives an empty vector.
VendorUsbHostProtocol::StagedData VendorUsbHostProtocol::stage(const void* data, uint32_t size) {
    if (data == nullptr && size > 0) {
        throw std::invalid_argument("transfer data is null");
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::make_shared<const std::vector<uint8_t>>(bytes, bytes + size);
}

bool VendorUsbHostProtocol::setRawData(KXGlobalUnifiedProperty id, const void* data, uint32_t size,
                                       TransferProgressCallback callback, bool async) {
    const StagedData staged = stage(data, size);
    // The lambda captures staged by value, which keeps the bytes alive as long as the task exists;
    // setRawDataTask itself sees only a bare pointer into them.
    return transfers_.run<TransferProgressCallback>(
        std::move(callback), async,
        [this, id, staged](const TransferProgressCallback& report) {
            return setRawDataTask(id, staged->data(), static_cast<uint32_t>(staged->size()), report);
        },
        true);
}

bool VendorUsbHostProtocol::getRawData(KXGlobalUnifiedProperty id, ChunkReadCallback callback, bool async) {
    return transfers_.run<ChunkReadCallback>(
        std::move(callback), async, [this, id](const ChunkReadCallback& report) { return getRawDataTask(id, report); });
}

bool VendorUsbHostProtocol::writeFlash(uint32_t offset, const void* data, uint32_t size,
                                       TransferProgressCallback callback, bool async) {
    const StagedData staged = stage(data, size);
    return transfers_.run<TransferProgressCallback>(
        std::move(callback), async, [this, offset, staged](const TransferProgressCallback& report) {
            return writeFlashTask(offset, staged->data(), static_cast<uint32_t>(staged->size()), report);
        });
}

bool VendorUsbHostProtocol::readFlash(uint32_t offset, uint32_t size, ChunkReadCallback callback, bool async) {
    return transfers_.run<ChunkReadCallback>(
        std::move(callback), async,
        [this, offset, size](const ChunkReadCallback& report) { return readFlashTask(offset, size, report); });
}

// Asks the device for the total size first, then fetches that many bytes chunk by chunk. Once the
// init has succeeded with a non-zero total, the finish request is sent on each path, including
// after a stop or a failed chunk, so the device's read is closed.
HpStatus VendorUsbHostProtocol::getRawDataTask(uint32_t id, const ChunkReadCallback& callback) {
    uint32_t total = 0;
    HpStatus status = request(
        wire::Opcode::RawDataReadInit, [&](RequestWriter& r) { r.putU32(id); },
        [&](const uint8_t* data, uint16_t size) {
            if (size < 4) {
                return dataSizeError();
            }
            // The total comes from the first four bytes of the answer, hence the size check before
            // it; any further bytes are ignored.
            total = readU32(data);
            return HpStatus{};
        });
    if (!status.ok()) {
        LOG(ERROR) << "Init read rawData failed!";
        reportChunk(callback, KX_DATA_TRAN_ERR_TRAN_FAILED, emptyChunk(0, 0));
        return status;
    }
    // An empty block is treated as an error and returns before the loop, without a finish request.
    if (total == 0) {
        reportChunk(callback, KX_DATA_TRAN_ERR_OTHER, emptyChunk(0, 0));
        return hostFailure(HP_STATUS_DATA_SIZE_INVALID, "");
    }

    std::vector<uint8_t> bytes(rawDataChunkSize_);
    // failure stays ok unless a chunk fails, while interrupted is also set by a stop. The two are
    // separate because a stop must silence the closing report without turning the result into an
    // error.
    HpStatus failure;
    bool interrupted = false;
    // The offset is 64-bit because a 32-bit one could wrap past a total close to 4 GiB and never
    // reach the end. The loop also relies on a non-zero chunk size to advance.
    for (uint64_t offset = 0; offset < total; offset += rawDataChunkSize_) {
        const uint32_t n = chunkLength(offset, rawDataChunkSize_, total);
        const auto at = static_cast<uint32_t>(offset);
        if (transfers_.stopping()) {
            reportChunk(callback, KX_DATA_TRAN_STAT_STOPPED, emptyChunk(at, total));
            interrupted = true;
            break;
        }
        status = request(
            wire::Opcode::RawDataReadChunk, [&](RequestWriter& r) { r.putU32(id).putU32(at).putU32(n); },
            [&](const uint8_t* data, uint16_t size) {
                // A longer answer is accepted and only its first n bytes are used; a shorter one
                // would make the copy read past the data.
                if (size < n) {
                    return dataSizeError();
                }
                std::memcpy(bytes.data(), data, n);
                return HpStatus{};
            });
        if (!status.ok()) {
            failure = status;
            reportChunk(callback, KX_DATA_TRAN_ERR_TRAN_FAILED, emptyChunk(at, total));
            interrupted = true;
            break;
        }
        // The chunk points into the one buffer that the next request overwrites, so a callback has
        // to copy whatever it wants to keep.
        reportChunk(callback, KX_DATA_TRAN_STAT_TRANSFERRING, KXDataChunk{bytes.data(), n, at, total});
    }

    const HpStatus finish = request(wire::Opcode::RawDataReadFinish, [&](RequestWriter& r) { r.putU32(id); });
    if (!interrupted) {
        if (finish.ok()) {
            // The closing chunk has size 0 and an offset equal to the total, so a callback that
            // appends chunk bytes adds nothing twice.
            reportChunk(callback, KX_DATA_TRAN_STAT_DONE, KXDataChunk{bytes.data(), 0, total, total});
        } else {
            LOG(ERROR) << "finish read raw data error";
            reportChunk(callback, KX_DATA_TRAN_ERR_OTHER, emptyChunk(total, total));
        }
    }
    // A failed chunk stays a failure whatever the finish request says.
    return failure.ok() ? finish : failure;
}

// Mirrors getRawDataTask in the other direction: the init request announces the unpadded size, the
// chunks follow, and the finish request is sent after a stop or a failed chunk too. With size 0
// the loop is skipped, and init and finish alone lead to the done report.
HpStatus VendorUsbHostProtocol::setRawDataTask(uint32_t id, const uint8_t* data, uint32_t size,
                                               const TransferProgressCallback& callback) {
    HpStatus status = request(wire::Opcode::RawDataWriteInit, [&](RequestWriter& r) { r.putU32(id).putU32(size); });
    if (!status.ok()) {
        LOG(ERROR) << "Init write rawData failed!";
        callback(KX_DATA_TRAN_ERR_TRAN_FAILED, 0);
        return status;
    }

    HpStatus failure;
    bool interrupted = false;
    for (uint64_t offset = 0; offset < size; offset += rawDataChunkSize_) {
        const uint32_t n = chunkLength(offset, rawDataChunkSize_, size);
        // The percentage covers the data up to the end of the current chunk and is computed before
        // the chunk is sent; stop and failure reports carry the same figure.
        const uint8_t percent = writePercent(offset + n, size);
        if (transfers_.stopping()) {
            callback(KX_DATA_TRAN_STAT_STOPPED, percent);
            interrupted = true;
            break;
        }
        status = request(wire::Opcode::RawDataWriteChunk, [&](RequestWriter& r) {
            r.putU32(id).putU32(static_cast<uint32_t>(offset));
            putChunk(r, data + offset, n);
        });
        if (!status.ok()) {
            failure = status;
            callback(KX_DATA_TRAN_ERR_TRAN_FAILED, percent);
            interrupted = true;
            break;
        }
        callback(KX_DATA_TRAN_STAT_TRANSFERRING, isLastChunk(offset, rawDataChunkSize_, size) ? 100 : percent);
    }

    const HpStatus finish = request(wire::Opcode::RawDataWriteFinish, [&](RequestWriter& r) { r.putU32(id); });
    if (!finish.ok()) {
        LOG(ERROR) << "trans failed!";
    }
    // After a stop or a failed chunk the callback has already had its final state, so the outcome
    // of the finish request is not reported a second time.
    if (!interrupted) {
        if (finish.ok()) {
            callback(KX_DATA_TRAN_STAT_DONE, 100);
        } else {
            callback(KX_DATA_TRAN_ERR_TRAN_FAILED, 0);
        }
    }
    return failure.ok() ? finish : failure;
}

// Programs an already erased range. A stop returns an ok status just as completion does, so the
// caller has to ask transfers_.stopping() to tell them apart.
HpStatus VendorUsbHostProtocol::writeFlashChunks(uint32_t offset, const uint8_t* data, uint32_t size,
                                                 const TransferProgressCallback& callback) {
    for (uint64_t done = 0; done < size; done += flashChunkSize_) {
        const uint32_t n = chunkLength(done, flashChunkSize_, size);
        const uint8_t percent = writePercent(done + n, size);
        if (transfers_.stopping()) {
            callback(KX_DATA_TRAN_STAT_STOPPED, percent);
            return HpStatus{};
        }
        const HpStatus status = request(wire::Opcode::WriteFlashChunk, [&](RequestWriter& r) {
            r.putU32(offset + static_cast<uint32_t>(done));
            putChunk(r, data + done, n);
        });
        if (!status.ok()) {
            callback(KX_DATA_TRAN_ERR_TRAN_FAILED, percent);
            return status;
        }
        callback(KX_DATA_TRAN_STAT_TRANSFERRING, isLastChunk(done, flashChunkSize_, size) ? 100 : percent);
    }
    return HpStatus{};
}

// Reads flash in word units and reports positions relative to the start of the range, not flash
// addresses. It serves both readFlash and the verify step of writeFlashTask. A size of 0 sends no
// request, makes no callback and returns ok.
HpStatus VendorUsbHostProtocol::readFlashTask(uint32_t offset, uint32_t size, const ChunkReadCallback& callback) {
    std::vector<uint8_t> bytes(flashChunkSize_);
    for (uint64_t done = 0; done < size; done += flashChunkSize_) {
        const uint32_t n = chunkLength(done, flashChunkSize_, size);
        const auto at = static_cast<uint32_t>(done);
        // The words that hold every byte asked for; an odd chunk uses one byte less.
        const auto words = static_cast<uint16_t>((n + 1) / 2);
        if (transfers_.stopping()) {
            reportChunk(callback, KX_DATA_TRAN_STAT_STOPPED, emptyChunk(at, size));
            return HpStatus{};
        }
        const HpStatus status = request(
            wire::Opcode::ReadFlashChunk, [&](RequestWriter& r) { r.putU32(offset + at).putU16(words); },
            [&](const uint8_t* data, uint16_t answerSize) {
                // The answer must have exactly the requested words: for n = 5, words is 3, the
                // answer must be 6 bytes, and only 5 of them are copied.
                if (answerSize != 2u * words) {
                    return dataSizeError();
                }
                std::memcpy(bytes.data(), data, n);
                return HpStatus{};
            });
        if (!status.ok()) {
            LOG(ERROR) << "send cmd read flash failed ";
            reportChunk(callback, KX_DATA_TRAN_ERR_TRAN_FAILED, emptyChunk(at, size));
            return status;
        }
        reportChunk(callback, KX_DATA_TRAN_STAT_TRANSFERRING, KXDataChunk{bytes.data(), n, at, size});
        if (isLastChunk(done, flashChunkSize_, size)) {
            reportChunk(callback, KX_DATA_TRAN_STAT_DONE, KXDataChunk{bytes.data(), 0, size, size});
        }
    }
    return HpStatus{};
}

HpStatus VendorUsbHostProtocol::eraseFlash(uint32_t offset, uint32_t size) {
    const HpStatus status = request(wire::Opcode::EraseFlash, [&](RequestWriter& r) { r.putU32(offset).putU32(size); });
    if (!status.ok()) {
        LOG(ERROR) << "send cmd init upload file failed ";
    }
    return status;
}

// Erases, programs, then reads the range back to compare it. The erase has to come before the
// chunks because programming can only clear bits. A stop seen before the start returns ok without
// any callback.
HpStatus VendorUsbHostProtocol::writeFlashTask(uint32_t offset, const uint8_t* data, uint32_t size,
                                               const TransferProgressCallback& callback) {
    if (transfers_.stopping()) {
        return HpStatus{};
    }
    setPropertyValue(KX_DEVICE_PROPERTY_FLASH_WRITE_PROTECTION_BOOL, 0);
    HpStatus status = eraseFlash(offset, size);
    if (!status.ok()) {
        callback(KX_DATA_TRAN_ERR_ERASE_FAILED, 0);
        return status;
    }
    callback(KX_DATA_TRAN_STAT_TRANSFERRING, 0);
    status = writeFlashChunks(offset, data, size, callback);
    // writeFlashChunks reports its own failures and the stops it sees, so nothing is reported
    // here; the extra stopping() check keeps a stopped write, whose status is ok, from going on to
    // verification.
    if (!status.ok() || transfers_.stopping()) {
        return status;
    }

    bool matched = true;
    bool stopped = false;
    // Runs the ordinary flash read with a callback that compares instead of delivering, and
    // translates its states into verify states for the caller. A mismatch only clears matched; the
    // remaining chunks are still read.
    status = readFlashTask(offset, size, [&](KXDataTranState state, KXDataChunk* chunk) {
        if (state == KX_DATA_TRAN_STAT_STOPPED) {
            stopped = true;
            callback(KX_DATA_TRAN_STAT_STOPPED, verifyPercent(*chunk));
            return;
        }
        if ((state != KX_DATA_TRAN_STAT_TRANSFERRING && state != KX_DATA_TRAN_STAT_DONE) ||
            !chunkMatches(*chunk, data, size)) {
            matched = false;
        }
        callback(KX_DATA_TRAN_STAT_VERIFYING, verifyPercent(*chunk));
    });
    // readFlashTask returns ok on a stop, so without this flag a partly verified write would be
    // reported as done.
    if (stopped) {
        return status;
    }
    if (!status.ok() || !matched) {
        callback(KX_DATA_TRAN_ERR_VERIFY_FAILED, 0);
        // A failed read keeps its own status; a host-side verify status is made only when the
        // reads worked but the bytes differ.
        return status.ok() ? hostFailure(HP_STATUS_VERIFY_FAILED, "flash verification failed") : status;
    }
    callback(KX_DATA_TRAN_STAT_DONE, 100);
    return status;
}

}  // namespace libkxsensor
