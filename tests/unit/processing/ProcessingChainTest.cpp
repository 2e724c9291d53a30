/*
 * Checks the depth processing blocks singly and joined in a chain, on a synthetic image of
 * disparity codes. The fixture supplies an input and an output frame from one pool, plus the
 * settings that the blocks are built on. A test sets the switches, builds a block or chain, calls
 * init with the stream's format, loads the input frame and then processes it. For the chain, the
 * expected image is computed by calling the filter and table functions directly, in the order
 * decode, speckle filter, conversion.
 */
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "common/Types.hpp"
#include "core/stream/BufferManager.hpp"
#include "core/stream/DepthFrame.hpp"
#include "core/stream/processing/DepthProcessingChain.hpp"
#include "core/stream/processing/Disparity2Depth.hpp"
#include "core/stream/processing/DisparityTable.hpp"
#include "core/stream/processing/ProcessingManager.hpp"
#include "core/stream/processing/RLEDecoder.hpp"
#include "core/stream/processing/SoftFilter.hpp"
#include "kxemu/DepthRleEncoder.hpp"
#include "kxtest/DepthSettings.hpp"
#include "kxtest/LogCapture.hpp"
#include "platform/postfilter/SpeckleFilter.hpp"

namespace libkxsensor {
namespace {

constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 24;
// 64 * 24 = 1536 pixels, so an uncompressed 16-bit image takes 3072 bytes, which is also the
// buffer size the fixture asks for.
constexpr size_t kPixels = size_t{kWidth} * kHeight;

// Disparity codes of a tilted plane with a few small speckles; bits above 11 carry junk that the
// conversion must ignore (the coded stream keeps 14 bits).
std::vector<uint16_t> disparityScene() {
    // The fixed seed puts the speckles in the same places on every run.
    std::mt19937 random(5);
    std::vector<uint16_t> codes(kPixels);
    for (uint32_t y = 0; y < kHeight; ++y) {
        // The plane runs from 600 to 626 (600 + 63 / 3 + 23 / 4), a gentle slope without steps
        // greater than 1 between neighbours.
        for (uint32_t x = 0; x < kWidth; ++x)
            codes[y * kWidth + x] = uint16_t(600 + x / 3 + y / 4);
    }
    for (int s = 0; s < 12; ++s) {
        // The position stays below 1471, so the second pixel of the pair is still inside the
        // image. Codes from 1500 stand far above the plane around them.
        const size_t at = random() % (kPixels - kWidth - 1);
        codes[at] = codes[at + 1] = uint16_t(1500 + s);
    }
    // Sets bit 12 on every seventh pixel: 600 becomes 4696. The bit survives the 14-bit coding and
    // reaches the speckle filter as well.
    for (size_t i = 0; i < kPixels; i += 7)
        codes[i] = uint16_t(codes[i] | 0x1000);
    return codes;
}

class ProcessingChain : public testing::Test {
protected:
    void SetUp() override {
        pool_ = BufferManager::create();
        // Set before any frame is acquired, so that the frames can hold a whole image.
        pool_->setFrameBufferSize(uint32_t(kPixels * 2));
        in_ = acquire();
        out_ = acquire();
    }
    void TearDown() override {
        in_->release();
        out_->release();
    }

    // Takes a reference that the caller has to give back with one release, as TearDown does for
    // both frames.
    DepthFrame* acquire() {
        DepthFrame* frame = pool_->acquireFrame<DepthFrame>();
        frame->addRef();
        frame->setWidth(kWidth);
        frame->setHeight(kHeight);
        return frame;
    }

    // Copies without a bounds check, so the size must not exceed the frame's buffer.
    void load(Frame* frame, const void* bytes, size_t size, uint32_t format) {
        std::memcpy(frame->getData(), bytes, size);
        frame->setDataSize(uint32_t(size));
        frame->setFormat(format);
    }

    // Copies the whole image whatever data size the frame states, so a test checks that size
    // separately.
    std::vector<uint16_t> pixelsOf(const Frame* frame) {
        std::vector<uint16_t> pixels(kPixels);
        std::memcpy(pixels.data(), frame->getData(), kPixels * 2);
        return pixels;
    }

    std::shared_ptr<BufferManager> pool_;
    DepthFrame* in_ = nullptr;
    DepthFrame* out_ = nullptr;
    // The blocks work on this object and not on a copy: changes made after construction take
    // effect, and init can write defaults into it.
    DepthProcessParam param_ = kxtest::disparitySettings();
};

TEST_F(ProcessingChain, EveryCombinationEqualsTheBlocksRunOneByOne) {
    const std::vector<uint16_t> scene = disparityScene();
    const std::vector<uint8_t> coded = kxemu::encodeRleDepth(scene.data(), kWidth, kHeight);
    // Each bit of the mask switches one block: 5 means decoding and conversion without the speckle
    // filter.
    for (int mask = 0; mask < 8; ++mask) {
        const bool rle = mask & 1, soft = mask & 2, disparity = mask & 4;
        SCOPED_TRACE(testing::Message() << "rle " << rle << " soft " << soft << " disparity " << disparity);
        param_ = kxtest::disparitySettings();
        param_.rleDecode = rle;
        param_.softFilterEnabled = soft;
        param_.disparityToDepth = disparity;
        // The depth chain of a stream, on the stream's copy of the settings.
        const std::shared_ptr<ProcessingManager> chain = makeDepthProcessingChain(param_);
        chain->initAll(rle ? KX_FORMAT_RLE : KX_FORMAT_Y16);
        ASSERT_EQ(chain->enabledCount(), uint32_t(rle + soft + disparity));

        std::vector<uint16_t> expected = scene;
        if (rle) {
            // The coded stream carries 14 bits a pixel. The codes of this scene stay below 0x2000,
            // so the mask changes none of them.
            for (auto& p : expected)
                p &= 0x3FFF;
            load(in_, coded.data(), coded.size(), KX_FORMAT_RLE);
        } else {
            load(in_, scene.data(), kPixels * 2, KX_FORMAT_Y16);
        }
        if (soft) {
            // The filter works in place on the expected image and is given nine bytes of scratch
            // space per pixel.
            std::vector<uint8_t> scratch(kPixels * 9);
            softfilter(scratch.data(), expected.data(), kWidth, kHeight, param_.maxDiff, param_.maxSpeckleSize, 0);
        }
        if (disparity) {
            DisparityTable table;
            buildDisparityTable(param_, table);
            // Masking drops the junk and keeps the index within 0 to 4095: 4696 is looked up as
            // 600.
            for (auto& p : expected)
                p = table[p & 0x0FFF];
        }
        if (chain->enabledCount() == 0) {
            continue;  // the stream hands the sensor's frame on untouched
        }
        out_->copyInfo(*in_);
        chain->process(in_, out_);
        EXPECT_EQ(out_->getDataSize(), kPixels * 2);
        EXPECT_EQ(out_->getFormat(), uint32_t(KX_FORMAT_Y16));
        EXPECT_EQ(pixelsOf(out_), expected);
    }
}

// Two conditions must hold: the format given to init, which is remembered, and the switch in the
// settings, which is read anew at each query.
TEST_F(ProcessingChain, DecoderRunsOnlyOnRunLengthCodedFrames) {
    param_.rleDecode = true;
    RLEDecoder decoder(param_);
    decoder.init(KX_FORMAT_Y16);
    EXPECT_FALSE(decoder.isEnabled());
    decoder.init(KX_FORMAT_RLE);
    EXPECT_TRUE(decoder.isEnabled());
    param_.rleDecode = false;  // the stream's copy switches the block from the next frame on
    EXPECT_FALSE(decoder.isEnabled());
}

TEST_F(ProcessingChain, DecoderRefusesFramesLargerThanItsBuffers) {
    param_.rleDecode = true;
    RLEDecoder decoder(param_);
    decoder.init(KX_FORMAT_RLE);
    in_->setDataSize(in_->getBufferSize() + 1);  // a size the camera claimed, past the buffer
    EXPECT_THROW(decoder.process(in_, out_), invalid_value_exception);
    // A small size again, so that only the width can cause the second refusal: 128 * 24 pixels
    // need 6144 bytes.
    in_->setDataSize(16);
    in_->setWidth(kWidth * 2);  // an image larger than the frames
    EXPECT_THROW(decoder.process(in_, out_), invalid_value_exception);
}

// Zero stands for "not set" and is replaced in the settings themselves; limits that are already
// set survive a second init.
TEST_F(ProcessingChain, SoftFilterFillsInDefaultLimitsAtInit) {
    param_.maxSpeckleSize = 0;
    param_.maxDiff = 0;
    SoftFilter filter(param_);
    filter.init(KX_FORMAT_Y16);
    EXPECT_EQ(param_.maxSpeckleSize, 960);
    EXPECT_EQ(param_.maxDiff, 16);
    param_.maxSpeckleSize = 30;
    param_.maxDiff = 4;
    filter.init(KX_FORMAT_Y16);
    EXPECT_EQ(param_.maxSpeckleSize, 30);
    EXPECT_EQ(param_.maxDiff, 4);
}

// Coded depth with decoding off holds fewer bytes than the image: it passes the speckle block as
// it came, with one log line for the run, and the chain converts it as the disparity block does.
TEST_F(ProcessingChain, FrameWithoutTheWholeImagePassesTheSpeckleBlockUnfiltered) {
    const std::vector<uint16_t> scene = disparityScene();
    const std::vector<uint8_t> coded = kxemu::encodeRleDepth(scene.data(), kWidth, kHeight);
    ASSERT_LT(coded.size(), kPixels * 2);
    param_.softFilterEnabled = 1;
    SoftFilter filter(param_);
    kxtest::LogCapture log;
    // Each init begins a new run, so six frames in two runs must give two log lines, not one or
    // six.
    for (int run = 0; run < 2; ++run) {
        filter.init(KX_FORMAT_RLE);
        for (uint32_t index = 0; index < 3; ++index) {
            load(in_, coded.data(), coded.size(), KX_FORMAT_RLE);
            in_->setIndex(index);
            filter.process(in_, out_);
            EXPECT_EQ(out_->getIndex(), index);
            ASSERT_EQ(out_->getDataSize(), coded.size());
            EXPECT_EQ(std::vector<uint8_t>(out_->getData(), out_->getData() + coded.size()), coded);
        }
    }
    EXPECT_EQ(log.find("passed on without speckle filtering", google::GLOG_WARNING).size(), 2u);

    param_.disparityToDepth = 1;
    const std::shared_ptr<ProcessingManager> chain = makeDepthProcessingChain(param_);
    chain->initAll(KX_FORMAT_RLE);
    load(in_, coded.data(), coded.size(), KX_FORMAT_RLE);
    out_->copyInfo(*in_);
    chain->process(in_, out_);
    // Conversion works on whole 16-bit codes, so an odd last byte is dropped: 101 bytes would give
    // 100.
    EXPECT_EQ(out_->getDataSize(), coded.size() / 2 * 2);
}

TEST_F(ProcessingChain, DisparityIgnoresBitsAboveEleven) {
    param_.disparityToDepth = 1;
    Disparity2Depth conversion(param_);
    conversion.init(KX_FORMAT_Y16);
    // All four share the low twelve bits 0x700 and differ only above them. The check against 0
    // below keeps four empty entries from passing as equal.
    const uint16_t codes[4] = {0x0700, 0x1700, 0x8700, 0xF700};
    load(in_, codes, sizeof codes, KX_FORMAT_Y16);
    conversion.process(in_, out_);
    const uint16_t* depth = reinterpret_cast<const uint16_t*>(out_->getData());
    EXPECT_NE(depth[0], 0);
    EXPECT_EQ(depth[1], depth[0]);
    EXPECT_EQ(depth[2], depth[0]);
    EXPECT_EQ(depth[3], depth[0]);
    EXPECT_EQ(out_->getDataSize(), sizeof codes);
}

}  // namespace
}  // namespace libkxsensor
