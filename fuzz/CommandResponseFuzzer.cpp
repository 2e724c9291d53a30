// Device answers of the command protocol, as the host receives them: validation of one answer
// held in a buffer of exactly the received size, and whole requests over both transports whose
// devices answer with the fuzzer's bytes: properties, structured data of any size (requests
// above 64 bytes among them), registers, the device-time records, raw-data reads and writes and
// flash transfers, with the control transport's rest-data loop and its repeat after a device
// error code 3. The protocol object's request and response buffers, the answers and the chunks
// handed to callbacks each have exactly their size, so any read or write outside one is caught.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "FuzzInput.hpp"
#include "TouchBytes.hpp"

#include "common/Types.hpp"
#include "core/command/ResponseValidation.hpp"
#include "core/command/VendorUsbHostProtocol.hpp"

namespace {

using namespace libkxsensor;

// Puts the magic, the opcode and the id of the last request at the start of an answer, so that
// answers get past validation and into the data.
void echoHeader(std::vector<uint8_t>& packet, uint16_t opcode, uint16_t id) {
    // Opcode and id go in low byte first: opcode 0x0102 puts 0x02 in byte 4 and 0x01 in byte 5.
    // The two zeros only hold the places of bytes 2 and 3, which the loop skips.
    const uint8_t header[] = {0x52,
                              0x42,
                              0,
                              0,
                              static_cast<uint8_t>(opcode),
                              static_cast<uint8_t>(opcode >> 8),
                              static_cast<uint8_t>(id),
                              static_cast<uint8_t>(id >> 8)};
    for (size_t i = 0; i < sizeof header && i < packet.size(); ++i) {
        // Bytes 2 and 3 keep whatever the fuzzer put there, so that field still varies behind a
        // matching header. A packet under 8 bytes gets only as much of the header as fits and is
        // not made longer.
        if (i != 2 && i != 3) {
            packet[i] = header[i];
        }
    }
}

// Control transport that takes its answers from the same input that requests() uses to pick the
// next request, so every answer moves that choice along. It holds the input by reference, and the
// input must outlive it.
class FuzzVendorDevice : public pal::VendorDevice {
public:
    explicit FuzzVendorDevice(FuzzInput& input) : input_(input) {}

    bool open() override { return true; }
    bool close() override { return true; }
    bool sendControlData(const std::vector<uint8_t>& data) override {
        // Remembers which request is pending, so that the next answer can carry its opcode and id.
        // The checked at() throws on a request under 8 bytes instead of reading past its end.
        opcode_ = static_cast<uint16_t>(data.at(4) | (data.at(5) << 8));
        id_ = static_cast<uint16_t>(data.at(6) | (data.at(7) << 8));
        first_ = true;
        return !input_.empty();
    }
    bool receiveControlData(std::vector<uint8_t>& data) override {
        const uint16_t length = input_.u16();
        // The length 0xFFFF stands for a failed receive. Any other length is cut to 512, so 0x0300
        // (768) asks for 512 bytes, and fewer come back when the input runs short. On spent input
        // the length reads as 0, which gives an empty answer that still counts as received.
        if (length == 0xFFFF) {
            return false;
        }
        data = input_.bytes(std::min<size_t>(length, 512));
        // Only the first packet after a send gets the header. Later packets of the same request
        // stay raw, because a header written into them would overwrite the fuzzer's data.
        if (first_) {
            echoHeader(data, opcode_, id_);
            first_ = false;
        }
        return true;
    }
    bool sendBulkData(const std::vector<uint8_t>&) override { return false; }

private:
    FuzzInput& input_;
    uint16_t opcode_ = 0;
    uint16_t id_ = 0;
    bool first_ = false;
};

// Video-class transport on which only sendAndReceiveXu() does any work; the other overrides are
// inert or report failure. Like the vendor device, it draws on the shared input by reference.
class FuzzUvcDevice : public pal::UvcDevice {
public:
    explicit FuzzUvcDevice(FuzzInput& input) : input_(input) {}

    void probeAndCommit(pal::StreamProfile, pal::FrameCallback, int32_t) override {}
    void streamOn(pal::NotificationCallback) override {}
    void startCallbacks() override {}
    void stopCallbacks() override {}
    void closeStream(const pal::StreamProfile&) override {}
    void setPowerState(pal::PowerState) override {}
    pal::PowerState getPowerState() const override { return pal::PowerState::On; }
    bool getPu(uint32_t, int32_t&) override { return false; }
    bool setPu(uint32_t, int32_t) override { return false; }
    pal::ControlRange getPuRange(uint32_t) override { return {}; }
    void initXu(const pal::ExtensionUnit&) override {}
    bool getXu(const pal::ExtensionUnit&, uint8_t, uint8_t*, uint32_t*) override { return false; }
    bool setXu(const pal::ExtensionUnit&, uint8_t, const uint8_t*, uint32_t) override { return false; }
    std::vector<pal::StreamProfile> getProfiles() override { return {}; }

    bool sendAndReceiveXu(const pal::ExtensionUnit&, uint8_t, const uint8_t* setData, uint32_t, uint8_t,
                          uint8_t* getData, uint32_t* getLength) override {
        // The value 0xFF makes the transfer throw and is tested before the bits are looked at.
        // Otherwise bit 0 echoes the request's header, bit 1 reports a length taken from the
        // input, and bit 2 lets the call succeed though the input is spent. Mode 5, for example,
        // echoes the header, reports the true size and succeeds.
        const uint8_t mode = input_.byte();
        if (mode == 0xFF) {
            throw std::runtime_error("gone");
        }
        // The + 1 makes an answer of exactly xuReadLimit bytes possible. It is also the most that
        // is copied to getData, so the caller's buffer needs that much room.
        std::vector<uint8_t> answer = input_.bytes(input_.u16() % (xuReadLimit + 1));
        if (mode & 1) {
            echoHeader(answer, static_cast<uint16_t>(setData[4] | (setData[5] << 8)),
                       static_cast<uint16_t>(setData[6] | (setData[7] << 8)));
        }
        std::copy(answer.begin(), answer.end(), getData);
        // The reported length need not match what was written.
        *getLength = (mode & 2) ? input_.u16() : static_cast<uint32_t>(answer.size());
        // A call that starts on spent input reads mode 0, so it writes nothing, reports length 0
        // and fails.
        return !input_.empty() || (mode & 4);
    }

private:
    FuzzInput& input_;
};

void validateAlone(FuzzInput& input) {
    const uint16_t opcode = input.u16();
    const uint16_t id = input.u16();
    const std::vector<uint8_t> answer = input.bytes(input.u16() % 1025);
    // The answer is copied out of the vector because a vector may own more memory than its size,
    // which could hide a small overrun. An empty answer still gets one allocated byte, while the
    // length passed on stays 0.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[std::max<size_t>(answer.size(), 1)]);
    std::copy(answer.begin(), answer.end(), exact.get());
    uint16_t dataSize = 0;
    const uint8_t* data = nullptr;
    const HpStatus status =
        validateResponse(exact.get(), static_cast<uint32_t>(answer.size()), opcode, id, dataSize, &data);
    if (!status.msg.empty()) {
        // The volatile read cannot be optimised away, so a message pointing at invalid memory is
        // really touched.
        volatile char first = status.msg[0];
        (void)first;
    }
}

void ignoreProgress(KXDataTranState, uint8_t) {}

// Runs requests on one protocol object until the input is spent. Each pass takes at least the
// selecting byte, so the loop ends even when a request consumes nothing more.
void requests(IHostProtocol& protocol, FuzzInput& input) {
    while (!input.empty()) {
        try {
            // The remainders 0 to 12 all have a branch, and 3 is the one that reaches default: a
            // byte of 16 gives 3 and sends the fixed 16-byte block.
            switch (input.byte() % 13) {
            case 4: protocol.getRawData(KX_RAW_DATA_REFERENCE_IMAGE, touchChunk, false); break;
            case 5: protocol.readFlash(0x10000, input.u16() % 3000, touchChunk, false); break;
            case 6: {
                const std::vector<uint8_t> data = input.bytes(input.u16() % 2100);
                protocol.writeFlash(0x10000, data.data(), static_cast<uint32_t>(data.size()), ignoreProgress, false);
                break;
            }
            case 7: {
                const std::vector<uint8_t> data = input.bytes(input.u16() % 520);
                protocol.setStructuredData(1002, data.data(), static_cast<uint32_t>(data.size()));
                break;
            }
            case 8: {
                uint32_t value = 0;
                protocol.readAHB(0x10, 0xFF, &value);
                break;
            }
            case 9: {
                protocol.writeAHB(0x10, 0xFF, 0x2A);
                protocol.writeI2C(1, 2, 3, 4);
                break;
            }
            case 10: protocol.syncDeviceTime(); break;
            case 11: protocol.getDeviceTime(); break;
            case 12: {
                const std::vector<uint8_t> data = input.bytes(input.u16() % 2100);
                protocol.setRawData(KX_RAW_DATA_REFERENCE_IMAGE, data.data(), static_cast<uint32_t>(data.size()),
                                    ignoreProgress, false);
                break;
            }
            case 0: {
                const uint32_t capacity = input.u16() % 1100;
                std::unique_ptr<uint8_t[]> buffer(new uint8_t[std::max<uint32_t>(capacity, 1)]);
                // The size goes in as the buffer's capacity, 0 to 1099, and comes back as the
                // amount received. A successful call that reports more than the capacity stops the
                // fuzzer.
                uint32_t size = capacity;
                if (protocol.getStructuredData(1000, buffer.get(), &size) && size > capacity) {
                    __builtin_trap();
                }
                break;
            }
            case 1: {
                int32_t value = 0;
                KXIntPropertyRange range{};
                protocol.getPropertyValue(7, &value, &range);
                break;
            }
            case 2: {
                uint32_t value = 0;
                protocol.readI2C(1, 2, 3, &value);
                break;
            }
            default: {
                const uint8_t block[16] = {};
                protocol.setStructuredData(1037, block, sizeof block);
                break;
            }
            }
        } catch (const io_exception&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    // The first byte picks the target: 0 validates a lone answer, 1 uses the vendor device and 2
    // the video-class one, so a byte of 5 gives 2.
    switch (input.byte() % 3) {
    case 0: validateAlone(input); break;
    case 1: {
        VendorUsbHostProtocol protocol(std::shared_ptr<pal::VendorDevice>(std::make_shared<FuzzVendorDevice>(input)));
        // Repeats after a device error would otherwise wait between attempts and slow down every
        // run.
        protocol.setControlRetryPause(std::chrono::milliseconds(0));
        requests(protocol, input);
        break;
    }
    default: {
        VendorUsbHostProtocol protocol(std::shared_ptr<pal::UvcDevice>(std::make_shared<FuzzUvcDevice>(input)));
        requests(protocol, input);
        break;
    }
    }
    return 0;
}
