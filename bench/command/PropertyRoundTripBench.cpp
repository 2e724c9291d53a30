// Round trips of a property get over each transport against the emulated camera, beside the
// engine alone answering the same request: the ratio is what the host side adds.

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/command/VendorUsbHostProtocol.hpp"
#include "kxemu/ExtensionUnitPort.hpp"
#include "kxemu/ProtocolEngine.hpp"
#include "kxemu/VendorControlPort.hpp"
#include "kxtest/EmulatedUvcDevice.hpp"
#include "kxtest/EmulatedVendorDevice.hpp"

namespace {

// The host-side benchmarks wrap an engine in a port, the port in an emulated device and the device
// in a VendorUsbHostProtocol, so a get travels from the host code down to the engine and back.
// They share one timed loop, runPropertyGets, and differ only in the port and device beneath it.
// The reference skips those layers and calls the engine's handle with a ready-made request. One
// iteration counts as one item in all three, so their item rates compare directly.
constexpr uint32_t kProperty = KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT;

std::shared_ptr<kxemu::ProtocolEngine> quietEngine() {
    auto engine = std::make_shared<kxemu::ProtocolEngine>(kxemu::defaultCommandState("Bench", "B0001"));
    engine->setRecording(false);
    return engine;
}

void runPropertyGets(benchmark::State& state, libkxsensor::VendorUsbHostProtocol& protocol) {
    int32_t value = 0;
    KXIntPropertyRange range{};
    for (auto _ : state) {
        if (!protocol.getPropertyValue(kProperty, &value, &range)) {
            // SkipWithError marks the run as failed but does not leave the loop, hence the break.
            state.SkipWithError("property get failed");
            break;
        }
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}

// Reference: the engine parses the request, reads the property and frames the reply.
void BM_EngineAlone(benchmark::State& state) {
    auto engine = quietEngine();
    // The braces accept kProperty as a byte only because it is a constant that fits in 0 to 255; a
    // larger id would stop the build here. The 2 in the third byte gives the payload length in
    // 16-bit units, for the four bytes from kProperty on.
    const std::vector<uint8_t> request = {0x47, 0x4D, 2, 0, 1, 0, 0, 0, kProperty, 0, 0, 0};
    for (auto _ : state) {
        kxemu::EngineOutcome outcome =
            engine->handle(request.data(), request.size(), kxemu::Transport::ControlTransfer);
        benchmark::DoNotOptimize(outcome.reply.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EngineAlone);

void BM_PropertyGetOverExtensionUnit(benchmark::State& state) {
    auto engine = quietEngine();
    libkxsensor::VendorUsbHostProtocol protocol(std::shared_ptr<libkxsensor::pal::UvcDevice>(
        std::make_shared<kxtest::EmulatedUvcDevice>(std::make_shared<kxemu::ExtensionUnitPort>(engine))));
    runPropertyGets(state, protocol);
}
BENCHMARK(BM_PropertyGetOverExtensionUnit);

void BM_PropertyGetOverControlTransfers(benchmark::State& state) {
    auto engine = quietEngine();
    libkxsensor::VendorUsbHostProtocol protocol(std::shared_ptr<libkxsensor::pal::VendorDevice>(
        std::make_shared<kxtest::EmulatedVendorDevice>(std::make_shared<kxemu::VendorControlPort>(engine))));
    runPropertyGets(state, protocol);
}
BENCHMARK(BM_PropertyGetOverControlTransfers);

}  // namespace
