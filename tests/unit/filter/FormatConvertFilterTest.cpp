// The format-conversion filter: every conversion beside the bare library call, the MJPEG
// layouts and failures with their standard-output lines, inputs that do not fit, type
// switches, output classes, the pool's limit and the disabled filter.

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libyuv.h>
#include <turbojpeg.h>

#include "FilterFrames.hpp"
#include "core/stream/DepthFrame.hpp"
#include "core/stream/MotionFrame.hpp"
#include "core/stream/VideoFrame.hpp"
#include "kxtest/LogCapture.hpp"
#include "kxtest/StdoutCapture.hpp"
#include "pipeline/Filter/FormatConvertFilter.hpp"

namespace libkxsensor {
namespace {

using kxtest::Bytes;
using kxtest::makeFrame;

// The sizes in bytes for a picture with even sides. For 64 x 48 that is 3072 pixels, 4608 bytes in
// the 4:2:0 layouts and 9216 as RGB.
struct Size {
    uint32_t width;
    uint32_t height;
    // Signed, because libyuv and TurboJPEG take their widths, heights and strides as int.
    int w() const { return static_cast<int>(width); }
    int h() const { return static_cast<int>(height); }
    size_t pixels() const { return size_t{width} * height; }
    size_t yuv420() const { return pixels() * 3 / 2; }
    size_t rgb() const { return pixels() * 3; }
};

// The same seed gives the same bytes on every run, so a failing conversion can be repeated.
Bytes randomBytes(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(count);
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(random());
    }
    return bytes;
}

// A JPEG of a smooth pattern made with libjpeg-turbo.
Bytes jpegOf(Size size, int subsampling) {
    Bytes rgb(size.rgb());
    for (size_t p = 0; p < size.pixels(); ++p) {
        const size_t x = p % size.width;
        const size_t y = p / size.width;
        rgb[p * 3] = static_cast<uint8_t>(x * 4);
        rgb[p * 3 + 1] = static_cast<uint8_t>(y * 5);
        // The cast keeps the low eight bits: from x + y = 86 on the product passes 255, and 258
        // becomes 2.
        rgb[p * 3 + 2] = static_cast<uint8_t>((x + y) * 3);
    }
    tjhandle handle = tjInitCompress();
    // A null pointer with size 0 lets TurboJPEG allocate the output itself, which is why it has to
    // go back through tjFree.
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    const int result =
        tjCompress2(handle, rgb.data(), size.w(), 0, size.h(), TJPF_RGB, &jpeg, &jpegSize, subsampling, 90, 0);
    // Copied before the buffer is freed. A failed compression gives an empty vector, which the
    // conversion test refuses as a payload.
    Bytes sample = result == 0 ? Bytes(jpeg, jpeg + jpegSize) : Bytes{};
    tjFree(jpeg);
    tjDestroy(handle);
    return sample;
}

// The bare library calls on planes laid out as the filter lays them out.
Bytes mjpegToI420(const Bytes& jpeg, Size s) {
    // The three planes lie one after the other without padding: Y, then U at pixels(), then V at
    // 5/4 of it. For 64 x 48 they begin at 0, 3072 and 3840, and the chroma rows are half as wide.
    Bytes i420(s.yuv420());
    uint8_t* y = i420.data();
    EXPECT_EQ(libyuv::MJPGToI420(jpeg.data(), jpeg.size(), y, s.w(), y + s.pixels(), s.w() / 2, y + s.pixels() * 5 / 4,
                                 s.w() / 2, s.w(), s.h(), s.w(), s.h()),
              0);
    return i420;
}

Bytes i420ToRaw(const Bytes& i420, Size s) {
    Bytes rgb(s.rgb());
    const uint8_t* y = i420.data();
    // RAW is libyuv's name for the byte order R, G, B in memory; its RGB24 is B, G, R, so taking
    // that call would swap red and blue.
    libyuv::I420ToRAW(y, s.w(), y + s.pixels(), s.w() / 2, y + s.pixels() * 5 / 4, s.w() / 2, rgb.data(), s.w() * 3,
                      s.w(), s.h());
    return rgb;
}

Bytes yuyvToRaw(const Bytes& yuyv, Size s) {
    Bytes i420(s.yuv420());
    uint8_t* y = i420.data();
    // The way through I420 is part of the expected result. It halves the chroma rows of YUYV, so a
    // direct conversion to RGB would give other bytes than the filter does.
    libyuv::YUY2ToI420(yuyv.data(), s.w() * 2, y, s.w(), y + s.pixels(), s.w() / 2, y + s.pixels() * 5 / 4, s.w() / 2,
                       s.w(), s.h());
    return i420ToRaw(i420, s);
}

Bytes nv21ToRaw(const Bytes& nv21, Size s) {
    Bytes rgb(s.rgb());
    // NV21 has a single chroma plane after Y with V and U interleaved, so its stride is the full
    // width and not half of it.
    libyuv::NV21ToRAW(nv21.data(), s.w(), nv21.data() + s.pixels(), s.w(), rgb.data(), s.w() * 3, s.w(), s.h());
    return rgb;
}

Bytes mjpegToNv21(const Bytes& jpeg, Size s) {
    Bytes nv21(s.yuv420());
    EXPECT_EQ(libyuv::MJPGToNV21(jpeg.data(), jpeg.size(), nv21.data(), s.w(), nv21.data() + s.pixels(), s.w(), s.w(),
                                 s.h(), s.w(), s.h()),
              0);
    return nv21;
}

Bytes reversedPixels(const Bytes& rgb) {
    Bytes bgr(rgb.size());
    // The bound leaves out an incomplete pixel at the end, whose bytes would stay zero.
    for (size_t p = 0; p + 2 < rgb.size(); p += 3) {
        bgr[p] = rgb[p + 2];
        bgr[p + 1] = rgb[p + 1];
        bgr[p + 2] = rgb[p];
    }
    return bgr;
}

// Copies the bytes, so the result stays valid after the frame has gone back to its pool.
Bytes payloadOf(const Frame& frame) { return Bytes(frame.getData(), frame.getData() + frame.getDataSize()); }

// One conversion with a maker for its input and the library calls that give the expected output.
// Both take the size, so a case serves any even-sided picture.
struct ConversionCase {
    const char* name;
    uint32_t type;
    uint32_t inputFormat;
    std::function<Bytes(Size)> input;
    // Gets the payload that the filter was given and returns the bytes that the filter must
    // produce.
    std::function<Bytes(const Bytes&, Size)> reference;
    uint32_t outputFormat;
    // The exact standard output of the conversion; an empty string means that it must print
    // nothing.
    const char* printed;
};

const std::vector<ConversionCase>& conversionCases() {
    const auto jpeg420 = [](Size s) { return jpegOf(s, TJSAMP_420); };
    // Built on the first call and kept to the end of the program, so the returned reference stays
    // valid for the loops that use it.
    static const std::vector<ConversionCase> cases = {
        {"YUYV to RGB888", KX_CONVERT_YUYV_TO_RGB888, KX_FORMAT_YUYV,
         [](Size s) { return randomBytes(s.pixels() * 2, 1); }, yuyvToRaw, KX_FORMAT_RGB888, ""},
        {"I420 to RGB888", KX_CONVERT_I420_TO_RGB888, KX_FORMAT_I420, [](Size s) { return randomBytes(s.yuv420(), 2); },
         i420ToRaw, KX_FORMAT_RGB888, ""},
        {"NV21 to RGB888", KX_CONVERT_NV21_TO_RGB888, KX_FORMAT_NV21, [](Size s) { return randomBytes(s.yuv420(), 3); },
         nv21ToRaw, KX_FORMAT_RGB888, ""},
        {"NV21 to RGB888, second name", KX_CONVERT_NV21_TO_RGB888_ALT, KX_FORMAT_NV21,
         [](Size s) { return randomBytes(s.yuv420(), 4); }, nv21ToRaw, KX_FORMAT_RGB888, ""},
        {"MJPEG to I420", KX_CONVERT_MJPG_TO_I420, KX_FORMAT_MJPG, jpeg420, mjpegToI420, KX_FORMAT_I420,
         "JpegCopyI420 ret=1\n"},
        {"RGB888 to BGR", KX_CONVERT_RGB888_TO_BGR, KX_FORMAT_RGB888, [](Size s) { return randomBytes(s.rgb(), 5); },
         [](const Bytes& rgb, Size) { return reversedPixels(rgb); }, KX_FORMAT_BGR, ""},
        {"MJPEG to NV21", KX_CONVERT_MJPG_TO_NV21, KX_FORMAT_MJPG, jpeg420, mjpegToNv21, KX_FORMAT_NV21, ""},
        {"MJPEG to RGB888", KX_CONVERT_MJPG_TO_RGB888, KX_FORMAT_MJPG, jpeg420,
         [](const Bytes& jpeg, Size s) { return i420ToRaw(mjpegToI420(jpeg, s), s); }, KX_FORMAT_RGB888,
         "JpegCopyI420 ret=1\n"},
    };
    return cases;
}

TEST(FormatConvertFilter, EachConversionMatchesTheBareLibraryCall) {
    // 30 rows leave the decoder a part of a block row at the bottom.
    for (const Size size : {Size{64, 48}, Size{40, 30}}) {
        for (const ConversionCase& conversion : conversionCases()) {
            SCOPED_TRACE(std::string(conversion.name) + " at " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            // A new filter for each case, so no pool or buffer of an earlier conversion can help
            // or disturb this one.
            const auto filter = std::make_shared<FormatConvertFilter>();
            filter->setFormat(conversion.type);
            const Bytes payload = conversion.input(size);
            ASSERT_FALSE(payload.empty());
            const auto input = makeFrame<ColorFrame>(conversion.inputFormat, size.width, size.height, payload, 42);
            // Begins after the payload was made, so that only what the filter prints is captured.
            kxtest::StdoutCapture printed;
            const FrameReference<> output(filter->process(input.get()));
            ASSERT_NE(output, nullptr);
            // Read before the reference conversion runs, which goes through the same libraries and
            // must not add to the text.
            EXPECT_EQ(printed.text(), conversion.printed);

            const Bytes expected = conversion.reference(payload, size);
            EXPECT_EQ(output->getFormat(), conversion.outputFormat);
            EXPECT_EQ(output->getDataSize(), expected.size());
            // Compared inside EXPECT_TRUE, so that a mismatch does not print thousands of bytes.
            EXPECT_TRUE(payloadOf(*output) == expected);
            EXPECT_TRUE(output->is<ColorFrame>());
            EXPECT_EQ(output->getIndex(), 42u);
            // makeFrame derives the stamps from the index: 1000 + 42 here and 5000 + 42 below.
            EXPECT_EQ(output->getTimeStamp(), 1042u);
            EXPECT_EQ(output->getSystemTimeStamp(), 5042u);
            EXPECT_EQ(output->getFps(), 30u);
            EXPECT_EQ(output->getWidth(), size.width);
            EXPECT_EQ(output->getHeight(), size.height);
            ASSERT_EQ(output->getMetadataSize(), 3u);
            EXPECT_EQ(output->getMetadata()[2], 42);
            // The conversion must write to a frame of its own and leave the payload and format of
            // its input as they were.
            EXPECT_TRUE(payloadOf(*input) == payload);
            EXPECT_EQ(input->getFormat(), conversion.inputFormat);
        }
    }
}

TEST(FormatConvertFilter, RgbToBgrReversesTheBytesOfEachPixel) {
    const auto filter = std::make_shared<FormatConvertFilter>();
    filter->setFormat(KX_CONVERT_RGB888_TO_BGR);
    // Fixed numbers, so this check does not depend on the reversing helper that the table above
    // uses: 10, 20, 30 must come out as 30, 20, 10.
    const auto input = makeFrame<ColorFrame>(KX_FORMAT_RGB888, 2, 1, Bytes{10, 20, 30, 40, 50, 60});
    const FrameReference<> output(filter->process(input.get()));
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(payloadOf(*output), (Bytes{30, 20, 10, 60, 50, 40}));
}

struct LayoutCase {
    const char* name;
    int subsampling;
    const char* printed;
};

TEST(FormatConvertFilterMjpeg, EachLayoutTakenDecodesAsTheLibraryDoesAndPrintsItsLine) {
    const Size size{48, 32};
    const LayoutCase cases[] = {
        {"4:2:0", TJSAMP_420, "JpegCopyI420 ret=1\n"},
        {"4:2:2", TJSAMP_422, "JpegI422ToI420 ret=1\n"},
        {"4:4:4", TJSAMP_444, "JpegI444ToI420 ret=1\n"},
        {"grey", TJSAMP_GRAY, "&JpegI400ToI420 ret=1\n"},
    };
    // One filter takes the layouts in turn, so a decoder state left over from one of them would
    // show in the next.
    const auto filter = std::make_shared<FormatConvertFilter>();
    filter->setFormat(KX_CONVERT_MJPG_TO_I420);
    for (const LayoutCase& layout : cases) {
        SCOPED_TRACE(layout.name);
        const Bytes jpeg = jpegOf(size, layout.subsampling);
        const auto input = makeFrame<ColorFrame>(KX_FORMAT_MJPG, size.width, size.height, jpeg);
        kxtest::StdoutCapture printed;
        const FrameReference<> output(filter->process(input.get()));
        ASSERT_NE(output, nullptr);
        EXPECT_EQ(printed.text(), layout.printed);
        // Whatever the sampling of the JPEG, the result is I420, here 48 * 32 * 3 / 2 = 2304
        // bytes.
        EXPECT_TRUE(payloadOf(*output) == mjpegToI420(jpeg, size));
    }
}

// An input that gives no frame, what the conversion prints and what it logs.
struct RefusalCase {
    const char* name;
    uint32_t type;
    // A maker and not a frame, so the input comes into being inside the loop and is let go with
    // its case.
    std::function<FrameReference<>()> input;
    const char* printed;
    // A part of the error line; it must be found exactly once for each refused frame.
    const char* logged;
};

TEST(FormatConvertFilter, InputsThatDoNotConvertGiveNullWithTheirLines) {
    const Size size{64, 48};
    // Gives back a maker that holds its own copies of size and sample, since the argument is gone
    // by the time the loop calls it.
    const auto mjpeg = [size](Bytes sample) {
        return [size, sample] { return makeFrame<ColorFrame>(KX_FORMAT_MJPG, size.width, size.height, sample); };
    };
    // A sound JPEG of 32 x 32 in a frame that claims 64 x 48, so the dimensions are the only thing
    // wrong with it.
    const Bytes otherSize = jpegOf(Size{32, 32}, TJSAMP_420);
    Bytes truncated = jpegOf(size, TJSAMP_420);
    truncated.resize(truncated.size() / 2);
    // The common start of the line for a frame that does not fit, cut off before the part that
    // depends on the conversion.
    const char* kMisfit = "FormatConvertFilter: frame does not fit conversion ";
    // The cases after the JPEG ones are wrong in one respect each. A 4 x 2 picture needs 12 bytes
    // as I420, 16 as YUYV and 24 as RGB888, and the short frames have 11, 15 and 23. The YUYV
    // frame for I420 has the right 12 bytes but the wrong format. The accelerometer frame fits in
    // format and size, yet its class gets no output frame, which is logged with the same line as
    // an exhausted pool.
    const RefusalCase cases[] = {
        {"4:4:0 MJPEG", KX_CONVERT_MJPG_TO_I420, mjpeg(jpegOf(size, TJSAMP_440)),
         "convert MJPEG frame because format is not supported1\n", "mjpeg to yuv error"},
        {"MJPEG of another size", KX_CONVERT_MJPG_TO_I420, mjpeg(otherSize), "MJPEG frame has unexpected dimensions\n",
         "mjpeg to yuv error"},
        {"truncated MJPEG", KX_CONVERT_MJPG_TO_I420, mjpeg(truncated), "", "mjpeg to yuv error"},
        {"no JPEG at all", KX_CONVERT_MJPG_TO_I420, mjpeg(randomBytes(500, 9)), "", "mjpeg to yuv error"},
        {"MJPEG of another size to NV21", KX_CONVERT_MJPG_TO_NV21, mjpeg(otherSize), "", "mjpeg to nv21 error"},
        {"MJPEG of another size to RGB888", KX_CONVERT_MJPG_TO_RGB888, mjpeg(otherSize),
         "MJPEG frame has unexpected dimensions\n", "mjpeg to yuv error"},
        {"no MJPEG data", KX_CONVERT_MJPG_TO_NV21, mjpeg(Bytes{}), "",
         "ImageProcessor mjpegFrame is null or dstFrame is null"},
        {"YUYV frame for I420", KX_CONVERT_I420_TO_RGB888,
         [] { return makeFrame<ColorFrame>(KX_FORMAT_YUYV, 4, 2, Bytes(12)); }, "", kMisfit},
        {"short I420 frame", KX_CONVERT_I420_TO_RGB888,
         [] { return makeFrame<ColorFrame>(KX_FORMAT_I420, 4, 2, Bytes(11)); }, "", kMisfit},
        {"short YUYV frame", KX_CONVERT_YUYV_TO_RGB888,
         [] { return makeFrame<IRFrame>(KX_FORMAT_YUYV, 4, 2, Bytes(15)); }, "", kMisfit},
        {"short RGB888 frame", KX_CONVERT_RGB888_TO_BGR,
         [] { return makeFrame<ColorFrame>(KX_FORMAT_RGB888, 4, 2, Bytes(23)); }, "", kMisfit},
        {"no width", KX_CONVERT_NV21_TO_RGB888, [] { return makeFrame<ColorFrame>(KX_FORMAT_NV21, 0, 2, Bytes(12)); },
         "", kMisfit},
        {"accelerometer frame", KX_CONVERT_I420_TO_RGB888,
         [] { return makeFrame<AccelFrame>(KX_FORMAT_I420, 4, 2, Bytes(12)); }, "",
         "FormatConvertFilter: bufferManager_ fulled!"},
    };
    for (const RefusalCase& refusal : cases) {
        SCOPED_TRACE(refusal.name);
        kxtest::LogCapture log;
        const auto filter = std::make_shared<FormatConvertFilter>();
        filter->setFormat(refusal.type);
        // Holds the only reference, so the count of 1 at the end of the case shows that the
        // refused call kept none.
        const FrameReference<> input = refusal.input();
        kxtest::StdoutCapture printed;
        EXPECT_EQ(filter->process(input.get()), nullptr);
        EXPECT_EQ(printed.text(), refusal.printed);
        EXPECT_EQ(log.find(refusal.logged, google::GLOG_ERROR).size(), 1u);
        EXPECT_EQ(input->getRefCount(), 1u);
    }
}

TEST(FormatConvertFilter, AnOutOfRangeTypeIsLoggedAndTheConversionKept) {
    kxtest::LogCapture log;
    const auto filter = std::make_shared<FormatConvertFilter>();
    filter->setFormat(KX_CONVERT_YUYV_TO_RGB888);
    // Both values are out of range and must leave the YUYV conversion in force, which the RGB888
    // result below confirms.
    filter->setFormat(8);
    filter->setFormat(0xFFFFFFFF);
    EXPECT_EQ(log.find("Invalid type", google::GLOG_ERROR).size(), 2u);
    // Sixteen bytes are exactly what a 4 x 2 YUYV picture needs, so the frame fits only while the
    // first conversion is kept.
    const auto input = makeFrame<ColorFrame>(KX_FORMAT_YUYV, 4, 2, Bytes(16, 128));
    const FrameReference<> output(filter->process(input.get()));
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->getFormat(), uint32_t{KX_FORMAT_RGB888});
}

TEST(FormatConvertFilter, TheTypeMaySwitchToLargerOutputsBetweenFrames) {
    const Size size{64, 48};
    const Bytes jpeg = jpegOf(size, TJSAMP_420);
    const auto input = makeFrame<ColorFrame>(KX_FORMAT_MJPG, size.width, size.height, jpeg);
    const auto filter = std::make_shared<FormatConvertFilter>();
    filter->setFormat(KX_CONVERT_MJPG_TO_I420);
    // Held to the end of the test, so the filter has to make its larger outputs while a smaller
    // one is still out.
    const FrameReference<> i420(filter->process(input.get()));
    ASSERT_NE(i420, nullptr);

    filter->setFormat(KX_CONVERT_MJPG_TO_RGB888);
    // The output grows from 4608 to 9216 bytes for the same input, so a buffer sized for the first
    // conversion would be too small.
    const FrameReference<> rgb(filter->process(input.get()));
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->getDataSize(), size.rgb());
    EXPECT_TRUE(payloadOf(*rgb) == i420ToRaw(mjpegToI420(jpeg, size), size));
    EXPECT_TRUE(payloadOf(*i420) == mjpegToI420(jpeg, size));  // the earlier result is untouched

    // Four times the pixels of the first size, so this output needs 36,864 bytes.
    const Size larger{128, 96};
    const Bytes largerI420 = randomBytes(larger.yuv420(), 6);
    const auto largerInput = makeFrame<ColorFrame>(KX_FORMAT_I420, larger.width, larger.height, largerI420);
    filter->setFormat(KX_CONVERT_I420_TO_RGB888);
    const FrameReference<> largerRgb(filter->process(largerInput.get()));
    ASSERT_NE(largerRgb, nullptr);
    EXPECT_TRUE(payloadOf(*largerRgb) == i420ToRaw(largerI420, larger));
}

TEST(FormatConvertFilter, OutputsHaveTheClassOfTheirInputAlsoWhenRecycled) {
    const Bytes i420 = randomBytes(12, 7);
    const auto ir = makeFrame<IRFrame>(KX_FORMAT_I420, 4, 2, i420);
    const auto colour = makeFrame<ColorFrame>(KX_FORMAT_I420, 4, 2, i420);
    const auto depth = makeFrame<DepthFrame>(KX_FORMAT_I420, 4, 2, i420);
    const auto filter = std::make_shared<FormatConvertFilter>();
    // The three results are released at the end of each round, so later rounds can get used frames
    // back. A recycled frame must still match the class of its input, although one filter serves
    // all three classes.
    for (int round = 0; round < 3; ++round) {
        const FrameReference<> fromIr(filter->process(ir.get()));
        const FrameReference<> fromColour(filter->process(colour.get()));
        const FrameReference<> fromDepth(filter->process(depth.get()));
        ASSERT_NE(fromIr, nullptr);
        ASSERT_NE(fromColour, nullptr);
        ASSERT_NE(fromDepth, nullptr);
        EXPECT_TRUE(fromIr->is<IRFrame>());
        EXPECT_TRUE(fromColour->is<ColorFrame>());
        EXPECT_TRUE(fromDepth->is<DepthFrame>());
    }
}

TEST(FormatConvertFilter, FortyOutputsHeldExhaustThePool) {
    kxtest::LogCapture log;
    const auto input = makeFrame<ColorFrame>(KX_FORMAT_I420, 4, 2, Bytes(12, 90));
    const auto filter = std::make_shared<FormatConvertFilter>();
    // Keeps the outputs out of the pool; if they were released in the loop, the limit would never
    // be reached.
    std::vector<FrameReference<>> held;
    for (int n = 0; n < 40; ++n) {
        held.emplace_back(filter->process(input.get()));
        ASSERT_NE(held.back(), nullptr);
    }
    // The forty-first output has no frame left: the call gives null and logs once, and it does not
    // wait for one to come back.
    EXPECT_EQ(filter->process(input.get()), nullptr);
    EXPECT_EQ(log.find("FormatConvertFilter: bufferManager_ fulled!", google::GLOG_ERROR).size(), 1u);
    // Kept only to compare addresses. Removing the last element gives its frame back to the pool,
    // and the next call must hand out that same object.
    Frame* returned = held.back().get();
    held.pop_back();
    const FrameReference<> again(filter->process(input.get()));
    EXPECT_EQ(again.get(), returned);
}

TEST(FormatConvertFilter, ResetIsRefusedWhileRunningAndDropsThePoolOtherwise) {
    kxtest::LogCapture log;
    const auto filter = std::make_shared<FormatConvertFilter>();
    ASSERT_TRUE(filter->start());
    try {
        filter->reset();
        // Reached only if reset() did not throw, since otherwise control has already gone to the
        // handler.
        ADD_FAILURE() << "reset while running went through";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Filter running");
    }
    filter->stop();

    const auto input = makeFrame<ColorFrame>(KX_FORMAT_I420, 4, 2, Bytes(12, 90));
    // The temporary releases the output at the end of the statement, so no frame is still out to
    // keep the filter's pool alive during the reset.
    FrameReference<>(filter->process(input.get()));
    // Drops the lines logged so far, so the one counted below comes from the reset. The input is
    // still held and keeps its own pool from adding another.
    log.clear();
    filter->reset();
    EXPECT_EQ(log.find("  BufferManager destory ").size(), 1u);
}

TEST(FormatConvertFilter, ADisabledFilterHandsItsInputsOnUnchanged) {
    const auto filter = std::make_shared<FormatConvertFilter>();
    // No conversion type is set here: the disabled filter has to pass the frame on without looking
    // for one.
    filter->setEnable(false);
    EXPECT_FALSE(filter->isEnable());
    kxtest::FrameCollector results;
    kxtest::collectResults(*filter, results);
    ASSERT_TRUE(filter->start());
    const Bytes payload = randomBytes(12, 8);
    const auto input = makeFrame<ColorFrame>(KX_FORMAT_I420, 4, 2, payload);
    filter->pushFrame(input.get());
    ASSERT_TRUE(results.waitFor(1));
    filter->stop();
    // The same object has to arrive, not a copy with equal bytes.
    EXPECT_EQ(results.at(0), input.get());
    EXPECT_EQ(input->getFormat(), uint32_t{KX_FORMAT_I420});
    EXPECT_TRUE(payloadOf(*input) == payload);
    EXPECT_EQ(input->getRefCount(), 2u);  // the test's and the callback's
}

TEST(FormatConvertFilter, EveryFrameGoesBackToItsPoolOnceReleased) {
    // Declared outside the inner block, so it is still listening when the filter, the collector
    // and the input go and their pools are destroyed.
    kxtest::LogCapture log;
    {
        const auto filter = std::make_shared<FormatConvertFilter>();
        // Declared after the filter and so destroyed before it. The 25 outputs it gathers stay
        // below the forty that the pool can give out.
        kxtest::FrameCollector results;
        kxtest::collectResults(*filter, results);
        ASSERT_TRUE(filter->start());
        const auto input = makeFrame<ColorFrame>(KX_FORMAT_I420, 4, 2, Bytes(12, 90));
        for (size_t n = 1; n <= 25; ++n) {
            filter->pushFrame(input.get());
            // Waiting for each result before the next push keeps the queue from filling, so no
            // frame is dropped and the count comes out at exactly 25.
            ASSERT_TRUE(results.waitFor(n));
        }
        filter->clearCallback();
        // One more frame with nobody to take its result. Whether it is converted or dropped by the
        // stop, its reference must come back and the collector must stay at 25.
        filter->pushFrame(input.get());
        filter->stop();
        EXPECT_EQ(input->getRefCount(), 1u);
        EXPECT_EQ(results.size(), 25u);
    }
    // A frame still out keeps its pool alive: every pool made went.
    EXPECT_EQ(log.find("  BufferManager create ").size(), log.find("  BufferManager destory ").size());
}

}  // namespace
}  // namespace libkxsensor
