// The image processor's conversions against libyuv, pure colours, size limits and the mirror.
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libyuv.h>

#include "common/Types.hpp"
#include "core/stream/ImageProcessor.hpp"
#include "core/stream/VideoFrame.hpp"

namespace libkxsensor {
namespace {

using Bytes = std::vector<uint8_t>;

struct Size {
    uint32_t width;
    uint32_t height;
};

struct Rgb {
    uint8_t r, g, b;
};

// Largest difference between the channels of two packed RGB images.
int maxDifference(const Bytes& a, const Bytes& b) {
    int worst = 0;
    // Walks the length of a, so b must be at least as long.
    for (size_t i = 0; i < a.size(); ++i) {
        worst = std::max(worst, std::abs(int{a[i]} - int{b[i]}));
    }
    return worst;
}

// libyuv's own conversion to ARGB (memory order B, G, R, A), repacked as R, G, B.
template <class ToArgb>
Bytes referenceRgb(Size size, ToArgb toArgb) {
    // Widening to size_t before multiplying keeps the byte count out of 32-bit arithmetic. The
    // callback receives the buffer and its row stride of width * 4 bytes.
    Bytes argb(size_t{size.width} * size.height * 4);
    toArgb(argb.data(), static_cast<int>(size.width * 4));
    Bytes rgb(size_t{size.width} * size.height * 3);
    for (size_t p = 0; p < size_t{size.width} * size.height; ++p) {
        rgb[p * 3 + 0] = argb[p * 4 + 2];
        rgb[p * 3 + 1] = argb[p * 4 + 1];
        rgb[p * 3 + 2] = argb[p * 4 + 0];
    }
    return rgb;
}

// A random I420 image.
Bytes patternedI420(Size size, uint32_t seed) {
    std::mt19937 random(seed);
    // One full luma plane and two chroma planes of a quarter each, which needs an even width and
    // height: 16 x 8 gives 128 + 32 + 32 = 192 bytes. The fixed seed yields the same image on each
    // run.
    Bytes image(size_t{size.width} * size.height * 3 / 2);
    for (uint8_t& byte : image) {
        byte = static_cast<uint8_t>(random());
    }
    return image;
}

// A random YUYV image whose chroma repeats in row pairs, so that its 4:2:0 form loses nothing.
Bytes patternedYuyv(Size size, uint32_t seed) {
    std::mt19937 random(seed);
    const size_t stride = size_t{size.width} * 2;
    Bytes image(stride * size.height);
    for (uint32_t row = 0; row < size.height; ++row) {
        for (size_t x = 0; x < stride; ++x) {
            // In Y U Y V order the odd bytes are chroma. On odd rows they repeat the row above, so
            // averaging two rows or dropping one gives the same 4:2:0 value.
            const bool chroma = x % 2 == 1;
            image[row * stride + x] =
                chroma && row % 2 == 1 ? image[(row - 1) * stride + x] : static_cast<uint8_t>(random());
        }
    }
    return image;
}

const Size kPatternSizes[] = {{2, 2}, {16, 8}, {64, 48}, {640, 480}, {1280, 720}};

TEST(ImageProcessorI420, MatchesLibyuvsOwnConversionOnPatternedImages) {
    ImageProcessor processor;
    // One processor handles the sizes one after another, so anything it keeps from a small image
    // must not disturb a larger one.
    for (const Size size : kPatternSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const Bytes image = patternedI420(size, size.width);
        const uint8_t* y = image.data();
        const uint8_t* u = y + size.width * size.height;
        const uint8_t* v = u + size.width * size.height / 4;
        const int w = static_cast<int>(size.width);
        const int h = static_cast<int>(size.height);
        const Bytes expected = referenceRgb(
            size, [&](uint8_t* argb, int stride) { libyuv::I420ToARGB(y, w, u, w / 2, v, w / 2, argb, stride, w, h); });
        Bytes rgb(expected.size());
        processor.I420ToRGB(image.data(), size.width, size.height, rgb.data());
        EXPECT_LE(maxDifference(rgb, expected), 1);
    }
}

TEST(ImageProcessorYuyv, MatchesLibyuvsOwnConversionOnPatternedImages) {
    ImageProcessor processor;
    for (const Size size : kPatternSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const Bytes image = patternedYuyv(size, size.height);
        const Bytes expected = referenceRgb(size, [&](uint8_t* argb, int stride) {
            // The reference comes straight from the 4:2:2 data; equal chroma in each row pair is
            // what lets a conversion through 4:2:0 planes stay within 1 of it.
            libyuv::YUY2ToARGB(image.data(), static_cast<int>(size.width * 2), argb, stride,
                               static_cast<int>(size.width), static_cast<int>(size.height));
        });
        Bytes rgb(expected.size());
        processor.YUYVToRGB(image.data(), size.width, size.height, rgb.data());
        EXPECT_LE(maxDifference(rgb, expected), 1);
    }
}

// Pure red, green and blue in BT.601 limited range, as Y, U (Cb), V (Cr).
struct Patch {
    Rgb rgb;
    uint8_t y, u, v;
};
// Red worked through in BT.601: R = 1.164 * (81 - 16) + 1.596 * (240 - 128), about 254.4, while G
// and B come out just below 0 and are clamped. Values rounded to bytes miss the pure colour
// slightly, so the patch checks need some tolerance.
const Patch kPatches[] = {{{255, 0, 0}, 81, 90, 240}, {{0, 255, 0}, 145, 54, 34}, {{0, 0, 255}, 41, 240, 110}};
constexpr uint32_t kPatchWidth = 8;
constexpr Size kPatchImage{kPatchWidth * 3, 4};

void expectPatches(const Bytes& rgb) {
    for (uint32_t row = 0; row < kPatchImage.height; ++row) {
        for (uint32_t x = 0; x < kPatchImage.width; ++x) {
            const Rgb& want = kPatches[x / kPatchWidth].rgb;
            const uint8_t* got = &rgb[(row * kPatchImage.width + x) * 3];
            SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(row));
            EXPECT_NEAR(got[0], want.r, 3);
            EXPECT_NEAR(got[1], want.g, 3);
            EXPECT_NEAR(got[2], want.b, 3);
        }
    }
}

TEST(ImageProcessorI420, GivesPureRedGreenAndBluePatches) {
    const uint32_t w = kPatchImage.width;
    const uint32_t h = kPatchImage.height;
    Bytes image(w * h * 3 / 2);
    for (uint32_t row = 0; row < h; ++row) {
        for (uint32_t x = 0; x < w; ++x) {
            image[row * w + x] = kPatches[x / kPatchWidth].y;
        }
    }
    for (uint32_t row = 0; row < h / 2; ++row) {
        for (uint32_t x = 0; x < w / 2; ++x) {
            // A chroma column covers two luma columns, so column 4 stands for luma column 8 and
            // takes green, 8 / 8 = 1. In this 24 x 4 image U starts at byte 96 and V at 96 * 5 / 4
            // = 120. The patch width is even, so no chroma sample spans two colours.
            image[w * h + row * (w / 2) + x] = kPatches[x * 2 / kPatchWidth].u;
            image[w * h * 5 / 4 + row * (w / 2) + x] = kPatches[x * 2 / kPatchWidth].v;
        }
    }
    Bytes rgb(w * h * 3);
    ImageProcessor().I420ToRGB(image.data(), w, h, rgb.data());
    expectPatches(rgb);
}

TEST(ImageProcessorYuyv, GivesPureRedGreenAndBluePatches) {
    const uint32_t w = kPatchImage.width;
    const uint32_t h = kPatchImage.height;
    Bytes image(w * h * 2);
    for (uint32_t row = 0; row < h; ++row) {
        // Two pixels share one U and one V, hence steps of two pixels and four bytes.
        for (uint32_t x = 0; x < w; x += 2) {
            const Patch& patch = kPatches[x / kPatchWidth];
            uint8_t* pair = &image[(row * w + x) * 2];
            pair[0] = patch.y;
            pair[1] = patch.u;
            pair[2] = patch.y;
            pair[3] = patch.v;
        }
    }
    Bytes rgb(w * h * 3);
    ImageProcessor processor;
    processor.YUYVToRGB(image.data(), w, h, rgb.data());
    expectPatches(rgb);
    // Without clearing, the second check would pass on the first call's pixels.
    std::fill(rgb.begin(), rgb.end(), 0);
    processor.YUYVToRGB(image.data(), w, h, rgb.data());  // the kept planes serve again
    expectPatches(rgb);
}

TEST(ImageProcessorI420, ReadsChromaRightAfterLumaAndAQuarterFurther) {
    // 4 x 2: Y in bytes 0-7, U in 8-9, V in 10-11.
    Bytes image = {81, 81, 41, 41, 81, 81, 41, 41, 90, 240, 240, 110};
    // The left half has Y 81, U 90, V 240, which is red; the right half has Y 41, U 240, V 110,
    // which is blue. Planes read at wrong offsets or in swapped order would give other colours.
    Bytes rgb(4 * 2 * 3);
    ImageProcessor().I420ToRGB(image.data(), 4, 2, rgb.data());
    EXPECT_NEAR(rgb[0], 255, 3);  // red on the left
    EXPECT_NEAR(rgb[2], 0, 3);
    EXPECT_NEAR(rgb[2 * 3 + 0], 0, 3);  // blue on the right
    EXPECT_NEAR(rgb[2 * 3 + 2], 255, 3);
}

TEST(ImageProcessorYuyv, TakesTheLargestImageThePlanesHold) {
    const Size size{3840, 2160};
    Bytes image(size_t{size.width} * size.height * 2, 128);
    // The 7 marks bytes not yet written. The grey input converts to about 130, so a last byte
    // other than 7 shows that the conversion reached the end.
    Bytes rgb(size_t{size.width} * size.height * 3, 7);
    ImageProcessor().YUYVToRGB(image.data(), size.width, size.height, rgb.data());
    EXPECT_NE(rgb.back(), 7);
}

class ImageProcessorYuyvTooLarge : public testing::TestWithParam<Size> {};

TEST_P(ImageProcessorYuyvTooLarge, IsRefusedWithoutTouchingTheDestination) {
    const Size size = GetParam();
    Bytes image(64, 128);  // the conversion must not read it
    // Both buffers are far smaller than the sizes claim, so the check has to come before any read
    // or write.
    Bytes rgb(64, 7);
    ImageProcessor processor;
    EXPECT_THROW(processor.YUYVToRGB(image.data(), size.width, size.height, rgb.data()), invalid_value_exception);
    EXPECT_EQ(rgb, Bytes(64, 7));
}

// The largest image accepted above has 3840 * 2160 = 8,294,400 pixels; the first three cases
// exceed that, the third by a single pixel. In 32 bits 0x10000 * 0x10000 wraps to 0 and 0xFFFFFFFF
// squared wraps to 1, so a narrow product would let the last two through.
INSTANTIATE_TEST_SUITE_P(Sizes, ImageProcessorYuyvTooLarge,
                         testing::Values(Size{3841, 2160}, Size{3840, 2161}, Size{8294401, 1}, Size{0x10000, 0x10000},
                                         Size{0xFFFFFFFF, 0xFFFFFFFF}));

// ---- 16-bit mirror ----

struct MirrorCase {
    const char* name;
    Size size;
    std::vector<uint16_t> source;
    std::vector<uint16_t> expected;
};

class Mirror16 : public testing::TestWithParam<MirrorCase> {};

TEST_P(Mirror16, ReversesEveryRowAndCopiesTheDescription) {
    const MirrorCase& c = GetParam();
    std::vector<uint16_t> sourceData = c.source;
    std::vector<uint16_t> targetData(c.expected.size() + 1, 0xBEEF);  // one guard value past the image
    IRFrame source;
    // With no rows sourceData is empty and data() may be null; the mirror is still expected to
    // succeed.
    source.setData(reinterpret_cast<uint8_t*>(sourceData.data()));
    source.setDataSize(static_cast<uint32_t>(sourceData.size() * 2));
    source.setWidth(c.size.width);
    source.setHeight(c.size.height);
    source.setType(KX_FRAME_IR);
    source.setFormat(KX_FORMAT_Y16);
    source.setIndex(12);
    source.setTimeStamp(3000);
    source.setSystemTimeStamp(4000);
    source.setMetadataSize(2);
    source.getMetadata()[0] = 0xA1;
    source.getMetadata()[1] = 0xA2;
    IRFrame target;
    target.setData(reinterpret_cast<uint8_t*>(targetData.data()));
    // The size leaves the guard value out. Apart from data and buffer size the target stays at its
    // defaults, so the fields checked below come from the mirror.
    target.setBufferSize(static_cast<uint32_t>(c.expected.size() * 2));

    ImageProcessor::mirror16(source, target);

    const std::vector<uint16_t> image(targetData.begin(), targetData.end() - 1);
    EXPECT_EQ(image, c.expected);
    EXPECT_EQ(targetData.back(), 0xBEEF);
    EXPECT_EQ(target.getWidth(), c.size.width);
    EXPECT_EQ(target.getHeight(), c.size.height);
    EXPECT_EQ(target.getDataSize(), source.getDataSize());
    EXPECT_EQ(target.getType(), uint32_t{KX_FRAME_IR});
    EXPECT_EQ(target.getFormat(), uint32_t{KX_FORMAT_Y16});
    EXPECT_EQ(target.getIndex(), 12u);
    EXPECT_EQ(target.getTimeStamp(), 3000u);
    EXPECT_EQ(target.getSystemTimeStamp(), 4000u);
    ASSERT_EQ(target.getMetadataSize(), 2u);
    EXPECT_EQ(target.getMetadata()[1], 0xA2);
}

std::vector<uint16_t> ramp(uint32_t count) {
    std::vector<uint16_t> values(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Neighbouring values differ in both bytes, such as 1, 258 (0x0102) and 515 (0x0203), so a
        // mirror that moved single bytes would be noticed. The cast wraps large values modulo
        // 65536.
        values[i] = static_cast<uint16_t>(i * 257 + 1);
    }
    return values;
}
std::vector<uint16_t> mirroredRamp(Size size) {
    std::vector<uint16_t> values = ramp(size.width * size.height);
    for (uint32_t row = 0; row < size.height; ++row) {
        // Reverses within one row at a time; for 3 x 2 the ramp 1, 258, 515, 772, 1029, 1286
        // becomes 515, 258, 1, 1286, 1029, 772.
        std::reverse(values.begin() + row * size.width, values.begin() + (row + 1) * size.width);
    }
    return values;
}

// 67 values per row leave a remainder of 3 after blocks of 4, 8 or 16, so a mirror that works in
// blocks has to handle the rest. NoRows covers an image of zero size.
INSTANTIATE_TEST_SUITE_P(Images, Mirror16,
                         testing::Values(MirrorCase{"ThreeByOne", {3, 1}, {1, 2, 3}, {3, 2, 1}},
                                         MirrorCase{
                                             "FourByTwo", {4, 2}, {1, 2, 3, 4, 5, 6, 7, 8}, {4, 3, 2, 1, 8, 7, 6, 5}},
                                         MirrorCase{"OneByOne", {1, 1}, {9}, {9}}, MirrorCase{"NoRows", {2, 0}, {}, {}},
                                         MirrorCase{"WideRows", {67, 3}, ramp(67 * 3), mirroredRamp({67, 3})},
                                         MirrorCase{"Vga", {640, 480}, ramp(640 * 480), mirroredRamp({640, 480})}),
                         [](const testing::TestParamInfo<MirrorCase>& info) { return std::string(info.param.name); });

struct MirrorRefusal {
    const char* name;
    uint32_t sourceDataSize;
    uint32_t targetBufferSize;
    // False gives the frame a null data pointer while its size stays as stated.
    bool sourceData;
    bool targetData;
};

class Mirror16Refusals : public testing::TestWithParam<MirrorRefusal> {};

TEST_P(Mirror16Refusals, LeaveTheDestinationAlone) {
    const MirrorRefusal& c = GetParam();
    std::vector<uint16_t> sourceData(8, 1);
    std::vector<uint16_t> targetData(8, 0);
    IRFrame source;
    source.setWidth(4);
    source.setHeight(2);
    source.setIndex(5);
    source.setData(c.sourceData ? reinterpret_cast<uint8_t*>(sourceData.data()) : nullptr);
    source.setDataSize(c.sourceDataSize);
    IRFrame target;
    target.setData(c.targetData ? reinterpret_cast<uint8_t*>(targetData.data()) : nullptr);
    target.setBufferSize(c.targetBufferSize);
    EXPECT_THROW(ImageProcessor::mirror16(source, target), invalid_value_exception);
    EXPECT_EQ(targetData, std::vector<uint16_t>(8, 0));
    // The source has index 5, so 0 here shows that the refusal came before the description was
    // copied.
    EXPECT_EQ(target.getIndex(), 0u);
}

// A 4 x 2 image takes 8 * 2 = 16 bytes. Each case breaks a single condition: one byte short on
// either side, or one null pointer.
INSTANTIATE_TEST_SUITE_P(Frames, Mirror16Refusals,
                         testing::Values(MirrorRefusal{"ShortSource", 15, 16, true, true},
                                         MirrorRefusal{"SmallDestination", 16, 15, true, true},
                                         MirrorRefusal{"NoSourceData", 16, 16, false, true},
                                         MirrorRefusal{"NoDestinationBuffer", 16, 16, true, false}),
                         [](const testing::TestParamInfo<MirrorRefusal>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace libkxsensor
