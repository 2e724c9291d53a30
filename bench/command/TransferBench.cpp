// Chunked transfers against the emulated camera over each transport, with no added delay and
// with 1 ms per exchange (a slow USB round trip), beside the engine's own cost of one chunk
// exchange; bulk file throughput beside the receiver alone and a plain copy of the same bytes,
// the payload sum beside the byte-wise one it replaced.

#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "common/Md5.hpp"
#include "core/command/ByteSum.hpp"
#include "core/command/VendorUsbBulkFileTransfer.hpp"
#include "core/command/VendorUsbHostProtocol.hpp"
#include "kxemu/BulkFileReceiver.hpp"
#include "kxemu/ExtensionUnitPort.hpp"
#include "kxemu/ProtocolEngine.hpp"
#include "kxemu/VendorControlPort.hpp"
#include "kxref/ReferenceByteSum.hpp"
#include "kxtest/EmulatedUvcDevice.hpp"
#include "kxtest/EmulatedVendorDevice.hpp"

namespace {

// Two groups of benchmarks share this code. The command group builds an engine with quietEngine,
// has protocolFor put the chosen transport in front of it, and times whole flash writes or
// raw-data reads through the protocol object. The bulk group sends one cached pattern file through
// sendFile, which cuts it into packets for whatever endpoint it is given: a receiver that
// assembles the file, or one that discards it. Every benchmark reports bytes per second, so the
// references can be read against the full paths whatever their payload size.
constexpr uint32_t kFlashBytes = 1 << 20;
constexpr uint32_t kRawBytes = 64 << 10;
constexpr uint32_t kRawId = 4002;
constexpr size_t kBulkBytes = 16 << 20;
constexpr size_t kBulkChunk = 988;

std::shared_ptr<kxemu::ProtocolEngine> quietEngine(std::chrono::microseconds delay) {
    kxemu::CommandState state = kxemu::defaultCommandState("Bench", "B0001");
    // The raw data has to be in the state before the state is moved into the engine;
    // BM_RawDataRead64KiB asks for this same id and expects exactly kRawBytes of it.
    state.rawData[kRawId] = kxemu::patternBytes(kRawBytes, 1);
    auto engine = std::make_shared<kxemu::ProtocolEngine>(std::move(state));
    // The engine can keep a record of its exchanges; left on, that would add work and memory to
    // what is being timed.
    engine->setRecording(false);
    engine->setExchangeDelay(delay);
    return engine;
}

// state.range(0): 0 extension unit, 1 control transfers; state.range(1): delay in microseconds.
std::unique_ptr<libkxsensor::VendorUsbHostProtocol> protocolFor(const benchmark::State& state,
                                                                std::shared_ptr<kxemu::ProtocolEngine> engine) {
    if (state.range(0) == 0) {
        // The pointer is converted to the interface type because that type selects the protocol's
        // constructor, and with it the transport.
        return std::make_unique<libkxsensor::VendorUsbHostProtocol>(std::shared_ptr<libkxsensor::pal::UvcDevice>(
            std::make_shared<kxtest::EmulatedUvcDevice>(std::make_shared<kxemu::ExtensionUnitPort>(engine))));
    }
    return std::make_unique<libkxsensor::VendorUsbHostProtocol>(std::shared_ptr<libkxsensor::pal::VendorDevice>(
        std::make_shared<kxtest::EmulatedVendorDevice>(std::make_shared<kxemu::VendorControlPort>(engine))));
}

// Both transports at one added delay per exchange; the slow link runs once, it takes seconds.
template <int DelayUs>
void transportArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"control", "delay_us"})->Args({0, DelayUs})->Args({1, DelayUs});
    // Real time is needed for the added delay to show: the benchmark's default is the CPU time of
    // the calling thread, which does not grow while that thread sleeps or waits.
    b->Unit(benchmark::kMillisecond)->UseRealTime();
    if (DelayUs > 0) {
        b->Iterations(1);
    }
}

// Reference: the engine answering one 1008-byte flash read chunk.
void BM_EngineChunkExchange(benchmark::State& state) {
    auto engine = quietEngine(std::chrono::microseconds(0));
    // The header takes 8 bytes and the payload 6, given as 3 units of 16 bits in the third byte.
    // The last two bytes form 0x01F8 = 504, half of the 1008 bytes counted per iteration below, so
    // the two have to change together.
    const std::vector<uint8_t> request = {0x47, 0x4D, 3, 0, 25, 0, 0, 0, 0, 0, 1, 0, 0xF8, 0x01};
    for (auto _ : state) {
        kxemu::EngineOutcome outcome =
            engine->handle(request.data(), request.size(), kxemu::Transport::ControlTransfer);
        benchmark::DoNotOptimize(outcome.reply.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1008);
}
BENCHMARK(BM_EngineChunkExchange);

void BM_FlashWriteAndVerify1MiB(benchmark::State& state) {
    auto engine = quietEngine(std::chrono::microseconds(state.range(1)));
    auto protocol = protocolFor(state, engine);
    const std::vector<uint8_t> image = kxemu::patternBytes(kFlashBytes, 2);
    for (auto _ : state) {
        // The progress callback is empty, so the result rests on the return value alone. The same
        // image is written to address 0 in every iteration.
        if (!protocol->writeFlash(
                0, image.data(), kFlashBytes, [](KXDataTranState, uint8_t) {}, false)) {
            state.SkipWithError("flash write failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFlashBytes);
}
BENCHMARK(BM_FlashWriteAndVerify1MiB)->Apply(transportArgs<0>);
BENCHMARK(BM_FlashWriteAndVerify1MiB)->Apply(transportArgs<1000>);

void BM_RawDataRead64KiB(benchmark::State& state) {
    auto engine = quietEngine(std::chrono::microseconds(state.range(1)));
    auto protocol = protocolFor(state, engine);
    std::vector<uint8_t> copy(kRawBytes);
    for (auto _ : state) {
        const bool ok = protocol->getRawData(
            static_cast<KXGlobalUnifiedProperty>(kRawId),
            [&](KXDataTranState, KXDataChunk* chunk) {
                // Calls without data are skipped. The buffer is allocated once at kRawBytes and
                // the copy has no bounds check, so offset plus size must stay within 65536.
                if (chunk->size > 0) {
                    std::memcpy(copy.data() + chunk->offset, chunk->data, chunk->size);
                }
            },
            false);
        if (!ok) {
            state.SkipWithError("raw-data read failed");
            break;
        }
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRawBytes);
}
BENCHMARK(BM_RawDataRead64KiB)->Apply(transportArgs<0>);
BENCHMARK(BM_RawDataRead64KiB)->Apply(transportArgs<1000>);

const std::vector<uint8_t>& bulkFile() {
    // Built on the first call and kept for the process, so all bulk benchmarks work on the same 16
    // MiB without holding a copy each.
    static const std::vector<uint8_t> file = kxemu::patternBytes(kBulkBytes, 3);
    return file;
}

// Frames the file through the SDK into a vendor device whose bulk pipe ends in `endpoint`.
bool sendFile(const std::shared_ptr<kxemu::BulkOutEndpoint>& endpoint) {
    const std::vector<uint8_t>& file = bulkFile();
    // Hashed once for the process, as the file does not change; later sends reuse the digest and
    // their time holds framing and transfer only.
    static const libkxsensor::Md5::Digest digest = [&] {
        libkxsensor::Md5 md5;
        md5.update(file.data(), file.size());
        return md5.finish();
    }();
    // The null first argument leaves the device without a control port; a file transfer needs only
    // the bulk endpoint.
    libkxsensor::VendorUsbBulkFileTransfer transfer(std::make_shared<kxtest::EmulatedVendorDevice>(nullptr, endpoint));
    bool ok = transfer.sendFileInfo(2, static_cast<uint32_t>(file.size()), digest.data(), "/bench/file");
    // The last packet carries the remainder: 16777216 bytes make 16980 packets of 988 and one of
    // 976. A refused packet clears ok, which ends the loop and also keeps the end packet from
    // being sent.
    for (size_t at = 0; at < file.size() && ok; at += kBulkChunk) {
        ok = transfer.sendFileData(file.data() + at, static_cast<int32_t>(std::min(kBulkChunk, file.size() - at)));
    }
    return ok && transfer.sendFileEnd();
}

// A bulk endpoint that takes every packet and looks at nothing.
class DiscardingEndpoint : public kxemu::BulkOutEndpoint {
public:
    bool receive(const uint8_t* data, size_t length) override {
        benchmark::DoNotOptimize(data);
        return length > 0;
    }
};

void BM_BulkFile16MiB(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // A new receiver per iteration makes the check for exactly one file meaningful and keeps
        // received files from piling up. It is made and freed with the timer paused, so only the
        // transfer and the receiver's work on it count.
        auto receiver = std::make_shared<kxemu::BulkFileReceiver>();
        state.ResumeTiming();
        if (!sendFile(receiver) || receiver->files().size() != 1) {
            state.SkipWithError("bulk transfer failed");
            break;
        }
        state.PauseTiming();
        receiver.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBulkBytes);
}
BENCHMARK(BM_BulkFile16MiB)->Unit(benchmark::kMillisecond);

// Reference: the SDK's framing alone, into an endpoint that checks nothing.
void BM_BulkFramingOnly16MiB(benchmark::State& state) {
    auto endpoint = std::make_shared<DiscardingEndpoint>();
    for (auto _ : state) {
        if (!sendFile(endpoint)) {
            state.SkipWithError("bulk framing failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBulkBytes);
}
BENCHMARK(BM_BulkFramingOnly16MiB)->Unit(benchmark::kMillisecond);

// The packets' payload sum over the whole file, beside the byte-wise sum it replaced.
void BM_PayloadSum16MiB(benchmark::State& state) {
    // Fetched before the loop, so building the file on first use stays out of the measured time.
    const std::vector<uint8_t>& file = bulkFile();
    for (auto _ : state) {
        benchmark::DoNotOptimize(libkxsensor::byteSum(file.data(), file.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBulkBytes);
}
BENCHMARK(BM_PayloadSum16MiB)->Unit(benchmark::kMillisecond);

void BM_ReferencePayloadSum16MiB(benchmark::State& state) {
    const std::vector<uint8_t>& file = bulkFile();
    for (auto _ : state) {
        benchmark::DoNotOptimize(kxref::referenceByteSum(file.data(), static_cast<uint32_t>(file.size())));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBulkBytes);
}
BENCHMARK(BM_ReferencePayloadSum16MiB)->Unit(benchmark::kMillisecond);

// Reference: one copy of the same bytes.
void BM_Memcpy16MiB(benchmark::State& state) {
    const std::vector<uint8_t>& file = bulkFile();
    // Allocated and zeroed before the loop, so the timed copy writes into memory that has already
    // been touched.
    std::vector<uint8_t> copy(file.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), file.data(), file.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBulkBytes);
}
BENCHMARK(BM_Memcpy16MiB)->Unit(benchmark::kMillisecond);

}  // namespace
