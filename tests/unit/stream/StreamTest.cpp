/*
 * Runs four stream classes through one shared set of lifecycle tests, then checks the processing
 * chain of the depth stream on its own. A fixture joins a stub sensor, a frame pool, a stream and
 * a frame collector; a test takes a frame from the pool, hands it to the sensor, and the stream's
 * worker thread passes it on to the collector. The reference count of a frame shows who still
 * holds it, and zero means it is back in the pool. Settings and callback actions are put in place
 * before the stream runs, except where a change during the run is the point of the test. Because
 * delivery is asynchronous, results are read after a bounded wait.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "StubSensor.hpp"
#include "common/Types.hpp"
#include "core/stream/BufferManager.hpp"
#include "core/stream/DepthFrame.hpp"
#include "core/stream/DepthStream.hpp"
#include "core/stream/IrStream.hpp"
#include "core/stream/RgbStream.hpp"
#include "core/stream/TofDepthStream.hpp"
#include "core/stream/VideoFrame.hpp"
#include "core/stream/processing/DisparityTable.hpp"
#include "kxemu/DepthRleEncoder.hpp"
#include "kxtest/DepthSettings.hpp"
#include "kxtest/Eventually.hpp"
#include "kxtest/FrameCollector.hpp"
#include "kxtest/LogCapture.hpp"

namespace libkxsensor {
namespace {

using kxtest::FrameCollector;
using kxtest::StubSensor;

constexpr uint32_t kWidth = 16;
constexpr uint32_t kHeight = 8;
// Two bytes for a pixel: 16 * 8 * 2 = 256 bytes.
constexpr uint32_t kImageBytes = kWidth * kHeight * 2;
// Bounds a wait for the worker, so that a stream that never ends fails instead of hanging.
constexpr std::chrono::seconds kLiveness{10};

// What the shared tests need to know about one stream class. The log texts are compared whole, so
// their uneven blanks and capitals matter.
struct StreamClass {
    const char* name;
    uint32_t streamType;
    uint32_t frameType;
    std::function<std::shared_ptr<IStream>(std::shared_ptr<StreamProfile>, std::weak_ptr<ISensor>,
                                           std::shared_ptr<BufferManager>)>
        make;
    std::vector<std::string> initTexts;  // start, done; none for the time-of-flight stream
    std::vector<std::string> deInitTexts;
    std::vector<std::string> startTexts;  // begin, done, failure
    // Same order as startTexts; the sensor-gone test reads the failure text at index 2.
    std::vector<std::string> stopTexts;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StreamClass. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const StreamClass& c, std::ostream* out) { *out << c.name; }

// Gives the constructors of the stream classes one common signature, so that they fit the make
// field of the table.
template <class T>
std::shared_ptr<IStream> makeStream(std::shared_ptr<StreamProfile> profile, std::weak_ptr<ISensor> sensor,
                                    std::shared_ptr<BufferManager> pool) {
    return std::make_shared<T>(profile, std::move(sensor), std::move(pool));
}

const std::vector<StreamClass>& streamClasses() {
    // Built on first use, so the table is ready when the test suite is instantiated during static
    // initialization. It then lives until the program ends, which lets fixtures keep references to
    // its rows.
    static const std::vector<StreamClass> classes = {
        {"Depth",
         KX_STREAM_DEPTH,
         KX_FRAME_DEPTH,
         makeStream<DepthStream>,
         {"DepthStream::init()  start  ", "DepthStream::init()  done  "},
         {"DepthStream::deInit()  start  ", "DepthStream::deInit()  done  "},
         {"DepthStream::start()  start  ", "DepthStream::start()  done   ",
          "DepthStream::start() failed! sensor has been destroyed!"},
         {"DepthStream::stop() start  ", "DepthStream::stop() done   ",
          "DepthStream::stop() failed! sensor has been destroyed!"}},
        {"Ir",
         KX_STREAM_IR,
         KX_FRAME_IR,
         makeStream<IrStream>,
         {"IrStream::Init()  start  ", "IrStream::Init()  done  "},
         {"IrStream::deInit()  start  ", "IrStream::deInit()  done  "},
         {"IrStream::start()  start  ", "IrStream::start()  done   ",
          "IrStream::start failed! sensor has been destroyed"},
         {"IrStream::stop() start  ", "IrStream::stop() done  ", "IrStream::stop failed! sensor has been destroyed"}},
        {"Rgb",
         KX_STREAM_COLOR,
         KX_FRAME_COLOR,
         makeStream<RgbStream>,
         {"RgbStream::Init()  start  ", "RgbStream::Init()  done   "},
         {"RgbStream::deInit()  start  ", "RgbStream::deInit()  done  "},
         {"RgbStream::start()  start   ", "RgbStream::start()  done   ",
          "RgbStream::start failed! sensor has been destroyed"},
         {"RgbStream::stop start", "RgbStream::stop done", "RgbStream::stop failed! sensor has been destroyed"}},
        {"TofDepth",
         KX_STREAM_DEPTH,
         KX_FRAME_DEPTH,
         makeStream<TofDepthStream>,
         {},
         {},
         {"TofDepthStream::start start", "TofDepthStream::start done",
          "TofDepthStream::start failed! sensor has been destroyed"},
         {"TofDepthStream::stop start", "TofDepthStream::stop done",
          "TofDepthStream::stop failed! sensor has been destroyed"}},
    };
    return classes;
}

// The INFO lines of the log that are among the texts, in log order.
std::vector<std::string> linesAmong(const kxtest::LogCapture& log, const std::vector<std::string>& texts) {
    // Repeated lines are kept, so a text logged twice breaks a comparison with the expected list.
    // An empty list of texts gives an empty result, which is what the time-of-flight row expects
    // for init and deInit.
    std::vector<std::string> found;
    for (const auto& line : log.lines()) {
        if (std::find(texts.begin(), texts.end(), line.message) != texts.end())
            found.push_back(line.message);
    }
    return found;
}

// A stream of one class over a stub sensor, with a pool of image-sized frames.
class StreamFixture {
public:
    // Sets the buffer size before a frame is taken, with room for one image of the given width:
    // 1280 wide gives 1280 * 8 * 2 = 20480 bytes. The stream is built but neither initialized nor
    // started, which leaves a test free to change settings first. The row is kept by reference and
    // must outlive the fixture.
    explicit StreamFixture(const StreamClass& c, uint32_t format = KX_FORMAT_Y16, uint32_t width = kWidth)
        : kind(c), sensor(std::make_shared<StubSensor>()), pool(BufferManager::create()) {
        pool->setFrameBufferSize(width * kHeight * 2);
        profile = std::make_shared<VideoStreamProfile>(c.streamType, format, width, kHeight, 30);
        stream = c.make(profile, sensor, pool);
    }
    // The worker has to be finished before the collector goes, because the callback writes into
    // it. Members are destroyed in reverse order, which would take frames before stream, hence the
    // explicit sequence here. The stream is null when a test has moved it out.
    ~StreamFixture() {
        if (stream) {
            stream->deInit();  // waits for a callback still running
        }
        stream.reset();
        frames.releaseAll();
    }
    // The init call registers the stream at the sensor and starts the worker, so it comes before
    // start. The collector is also the user data, which lets tests see whose callback was invoked.
    void run() {
        stream->init();
        stream->start(frames.callback(), &frames, profile);
    }
    // A frame of the stream's kind, with the producer's reference.
    Frame* frame(const std::vector<uint16_t>& pixels = std::vector<uint16_t>(kWidth * kHeight, 7),
                 uint32_t format = KX_FORMAT_Y16) {
        // The casts bring the three branches to one pointer type. Both depth classes end up in the
        // last branch.
        Frame* taken = kind.frameType == KX_FRAME_IR      ? static_cast<Frame*>(pool->acquireFrame<IRFrame>())
                       : kind.frameType == KX_FRAME_COLOR ? static_cast<Frame*>(pool->acquireFrame<ColorFrame>())
                                                          : static_cast<Frame*>(pool->acquireFrame<DepthFrame>());
        // This hold passes to the stream when the frame is delivered. A test that keeps a frame
        // back has to release it itself.
        taken->addRef();
        // The width follows from the pixel count, 128 / 8 = 16 by default, so the count should be
        // a multiple of the height.
        taken->setWidth(static_cast<uint32_t>(pixels.size()) / kHeight);
        taken->setHeight(kHeight);
        taken->setFormat(format);
        taken->setDataSize(static_cast<uint32_t>(pixels.size() * 2));
        std::memcpy(taken->getData(), pixels.data(), pixels.size() * 2);
        // Numbering starts at 0 in each fixture, so the first frame has index 0, which the chain
        // test looks for on the output.
        taken->setIndex(next++);
        return taken;
    }

    // A reference, not a copy: it points into the static table or at the test's parameter.
    const StreamClass& kind;
    std::shared_ptr<StubSensor> sensor;
    std::shared_ptr<BufferManager> pool;
    std::shared_ptr<StreamProfile> profile;
    std::shared_ptr<IStream> stream;
    FrameCollector frames;
    uint32_t next = 0;
};

class StreamTest : public testing::TestWithParam<StreamClass> {};

TEST_P(StreamTest, InitRegistersAtTheSensorAndStartsTheWorker) {
    StreamFixture s(GetParam());
    kxtest::LogCapture log;
    s.stream->init();
    // The log capture was set up before init, so both lines must appear once and in this order.
    EXPECT_EQ(linesAmong(log, GetParam().initTexts), GetParam().initTexts);
    ASSERT_TRUE(s.sensor->hasCallback());
    EXPECT_EQ(s.sensor->userData(), s.stream.get());
    // Registering must not set the sensor going; that is left to start.
    EXPECT_EQ(s.sensor->starts, 0);

    s.stream->start(s.frames.callback(), &s.frames, s.profile);
    // Takes the first two texts, begin and done. The third is the failure text, which must not
    // appear here.
    EXPECT_EQ(linesAmong(log, GetParam().startTexts),
              std::vector<std::string>(GetParam().startTexts.begin(), GetParam().startTexts.begin() + 2));
    EXPECT_EQ(s.sensor->starts, 1);
    EXPECT_EQ(s.sensor->started, s.profile);
    EXPECT_TRUE(s.stream->isStarted());
    EXPECT_EQ(s.stream->getSensor(), s.sensor);

    // An empty chain hands on the very frame the sensor made, on the worker thread.
    Frame* frame = s.frame();
    s.sensor->deliver(frame);
    ASSERT_TRUE(s.frames.waitFor(1));
    EXPECT_EQ(s.frames.at(0), frame);
    // The stream has dropped its own hold, leaving the collector's.
    EXPECT_EQ(frame->getRefCount(), 1u);
    EXPECT_EQ(s.frames.userData().front(), &s.frames);
    EXPECT_FALSE(s.frames.threads().contains(std::this_thread::get_id()));
}

TEST_P(StreamTest, StopStopsTheSensorAndNoFrameFollows) {
    StreamFixture s(GetParam());
    s.run();
    // Capturing begins after the run has started, which keeps the log to what stop writes.
    kxtest::LogCapture log;
    s.stream->stop();
    EXPECT_EQ(s.sensor->stops, 1);
    EXPECT_FALSE(s.stream->isStarted());
    EXPECT_EQ(linesAmong(log, GetParam().stopTexts),
              std::vector<std::string>(GetParam().stopTexts.begin(), GetParam().stopTexts.begin() + 2));
    // A late frame goes back to its pool instead of reaching the callback.
    Frame* late = s.frame();
    s.sensor->deliver(late);
    // The worker gives the frame back on its own thread, so the count has to be polled. Once it is
    // zero the frame has been dealt with, and the empty collector below is conclusive.
    EXPECT_TRUE(kxtest::eventually([&] { return late->getRefCount() == 0; }, kLiveness));
    EXPECT_EQ(s.frames.size(), 0u);
    // Started again, frames flow again.
    s.stream->start(s.frames.callback(), &s.frames, s.profile);
    // No second init is needed: stop leaves the worker and the registration at the sensor in
    // place.
    s.sensor->deliver(s.frame());
    EXPECT_TRUE(s.frames.waitFor(1));
}

TEST_P(StreamTest, RefusedSecondStartLeavesTheRunningStreamAsItWas) {
    StreamFixture s(GetParam());
    s.run();
    FrameCollector other;
    // The refusal has to come before the callback, the user data or the sensor is touched.
    // Otherwise the frame below would reach the other collector or the sensor would count a second
    // start.
    EXPECT_THROW(s.stream->start(other.callback(), &other, s.profile), wrong_api_call_sequence_exception);
    EXPECT_TRUE(s.stream->isStarted());
    Frame* frame = s.frame();
    s.sensor->deliver(frame);
    ASSERT_TRUE(s.frames.waitFor(1));
    EXPECT_EQ(s.frames.at(0), frame);
    EXPECT_EQ(s.frames.userData().front(), &s.frames);
    EXPECT_EQ(other.size(), 0u);
    EXPECT_EQ(s.sensor->starts, 1);
}

TEST_P(StreamTest, DeInitStopsTheWorkerPromptlyWithoutAnyFrame) {
    StreamFixture s(GetParam());
    s.run();
    kxtest::LogCapture log;
    // No frame has arrived, so the worker is idle and deInit has to wake it rather than wait for
    // work. The fixture's destructor calls deInit again, so a repeated call must be harmless.
    s.stream->deInit();
    EXPECT_EQ(linesAmong(log, GetParam().deInitTexts), GetParam().deInitTexts);
    // Frames offered afterwards are given back.
    Frame* late = s.frame();
    s.sensor->deliver(late);
    // Read without waiting: the frame must already be given back when deliver returns, as no
    // worker is left to do it later.
    EXPECT_EQ(late->getRefCount(), 0u);
    EXPECT_EQ(s.frames.size(), 0u);
}

TEST_P(StreamTest, GoneSensorIsLoggedAndNothingThrows) {
    StreamFixture s(GetParam());
    // The fixture held the owning pointer and the stream has a weak one, so the sensor ends here.
    // The three calls below each find it gone and must log that instead of throwing.
    s.sensor.reset();
    kxtest::LogCapture log;
    EXPECT_NO_THROW(s.stream->init());
    EXPECT_NO_THROW(s.stream->start(s.frames.callback(), nullptr, s.profile));
    EXPECT_NO_THROW(s.stream->stop());
    EXPECT_EQ(log.find("registerFrameCallbackToDriver failed! sensor has been destroyed", google::GLOG_ERROR).size(),
              1u);
    EXPECT_EQ(log.find(GetParam().startTexts[2], google::GLOG_ERROR).size(), 1u);
    EXPECT_EQ(log.find(GetParam().stopTexts[2], google::GLOG_ERROR).size(), 1u);
    EXPECT_FALSE(s.stream->isStarted());
    EXPECT_EQ(s.stream->getSensor(), nullptr);
}

TEST_P(StreamTest, CallbackExceptionsAreLoggedAndTheNextFrameArrives) {
    StreamFixture s(GetParam());
    // A plain int is enough, because the action that counts runs on the worker alone.
    int calls = 0;
    s.frames.setAction([&](Frame*) {
        ++calls;
        if (calls == 1)
            throw invalid_value_exception("bad frame");
        if (calls == 2)
            throw std::runtime_error("boom");
    });
    s.run();
    kxtest::LogCapture log;
    for (int i = 0; i < 3; ++i)
        s.sensor->deliver(s.frame());
    // The wait covers the two failing calls as well. One worker takes the frames in turn, so when
    // the third arrives the errors of the first two are already in the log.
    ASSERT_TRUE(s.frames.waitFor(3));
    // An exception of the library is logged with its type number after the message, while a
    // standard exception, checked next, is logged with its text alone.
    EXPECT_EQ(log.find("Stream process and invoke FrameCallback from lowLevel API abnormal***bad frame***Type=3",
                       google::GLOG_ERROR)
                  .size(),
              1u);
    EXPECT_EQ(log.find("Stream process and invoke FrameCallback from lowLevel API abnormal***boom", google::GLOG_ERROR)
                  .size(),
              1u);
}

TEST_P(StreamTest, StreamMayBeLetGoFromItsOwnCallback) {
    StreamFixture s(GetParam());
    // Moving the pointer out leaves the fixture's stream empty, so its destructor skips deInit,
    // and the callback can drop the last reference. The raw pointer below must not be used once
    // the callback has run.
    std::shared_ptr<IStream> owner = std::move(s.stream);
    IStream* stream = owner.get();
    std::atomic<bool> released{false};
    s.frames.setAction([&](Frame*) {
        // The collected frame goes back while the stream still exists.
        s.frames.releaseAll();
        owner.reset();  // the last reference: the stream ends on its own worker
        released = true;
    });
    stream->init();
    stream->start(s.frames.callback(), nullptr, s.profile);
    s.sensor->deliver(s.frame());
    // Until the stream is gone: then the test's is the last hold of the pool.
    ASSERT_TRUE(kxtest::eventually([&] { return released && s.pool.use_count() == 1; }, kLiveness));
    std::weak_ptr<ISensor> sensor = s.sensor;
    // If the stream had kept an owning pointer somewhere, the sensor would survive this.
    s.sensor.reset();
    EXPECT_TRUE(sensor.expired());  // the stream held only a weak reference
}

TEST_P(StreamTest, CallbackMayStopAndDeInitItsOwnStream) {
    StreamFixture s(GetParam());
    // A raw pointer keeps the callback from becoming an owner of the stream that runs it.
    IStream* stream = s.stream.get();
    std::atomic<bool> done{false};
    s.frames.setAction([&](Frame*) {
        stream->stop();
        // This runs on the worker itself, so deInit must not wait for that thread to end, or it
        // would wait for itself forever.
        stream->deInit();
        done = true;
    });
    s.run();
    s.sensor->deliver(s.frame());
    // The second frame may already be queued when the first callback stops the stream, and it must
    // still not be handed out.
    s.sensor->deliver(s.frame());
    ASSERT_TRUE(s.frames.waitFor(1));
    ASSERT_TRUE(kxtest::eventually([&] { return done.load(); }, kLiveness));
    // There is no event to wait for when a frame must not come. The pause gives a wrongly
    // delivered second frame time to show up in the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(s.frames.size(), 1u);
    EXPECT_EQ(s.sensor->stops, 1);
}

INSTANTIATE_TEST_SUITE_P(EveryClass, StreamTest, testing::ValuesIn(streamClasses()),
                         [](const testing::TestParamInfo<StreamClass>& info) { return std::string(info.param.name); });

TEST(StreamConstruction, RefusesAProfileThatIsNoVideoProfile) {
    auto sensor = std::make_shared<StubSensor>();
    // The constructor needs a video view of the profile and lets the exception of the failed cast
    // through.
    EXPECT_THROW(DepthStream(std::make_shared<AccelStreamProfile>(1, 2), sensor, BufferManager::create()),
                 unsupported_operation_exception);
}

// The depth chain.
DepthProcessParam conversion() {
    // Shared by the stream under test and the expected table, so that both are computed from the
    // same settings.
    DepthProcessParam param = kxtest::disparitySettings();
    param.disparityToDepth = 1;
    return param;
}

std::vector<uint16_t> pixelsOf(const Frame* frame) {
    // The count is taken from the data size, 256 bytes giving 128 pixels, so a frame of the wrong
    // size fails the comparison as well.
    std::vector<uint16_t> pixels(frame->getDataSize() / 2);
    std::memcpy(pixels.data(), frame->getData(), pixels.size() * 2);
    return pixels;
}

std::vector<uint16_t> codes() {
    // The values run from 600 to 727. They are all different, so a shifted or swapped pixel shows,
    // and they fit in 12 bits, so the mask used with the disparity table leaves them unchanged.
    std::vector<uint16_t> values(kWidth * kHeight);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = uint16_t(600 + i);
    return values;
}

// Relies on the depth class being the first row of the table.
const StreamClass& depthClass() { return streamClasses()[0]; }

TEST(DepthStreamChain, EnabledBlockHandsOnAPoolFrameAndGivesTheInputBack) {
    StreamFixture s(depthClass());
    std::static_pointer_cast<DepthStream>(s.stream)->setDisparityParam(conversion());
    s.run();
    Frame* input = s.frame(codes());
    // Scale and time stamp are given values a fresh output frame would hardly have by chance, to
    // show that the chain carries them over from the input.
    input->as<DepthFrame>()->setValueScale(0.5f);
    input->setTimeStamp(1234);
    s.sensor->deliver(input);
    ASSERT_TRUE(s.frames.waitFor(1));
    Frame* output = s.frames.at(0);
    EXPECT_NE(output, input);
    // Checked straight after the frame has arrived, so the chain has to release its input before
    // the callback is invoked.
    EXPECT_EQ(input->getRefCount(), 0u);  // back in the pool
    EXPECT_EQ(output->getRefCount(), 1u);
    ASSERT_TRUE(output->is<DepthFrame>());
    EXPECT_EQ(output->as<DepthFrame>()->getValueScale(), 0.5f);
    EXPECT_EQ(output->getTimeStamp(), 1234u);
    EXPECT_EQ(output->getIndex(), 0u);
    DisparityTable table;
    buildDisparityTable(conversion(), table);
    std::vector<uint16_t> expected = codes();
    for (uint16_t& value : expected)
        value = table[value & 0x0FFF];
    EXPECT_EQ(pixelsOf(output), expected);
}

TEST(DepthStreamChain, SettingsReachTheChainFromTheNextFrame) {
    StreamFixture s(depthClass());
    auto depth = std::static_pointer_cast<DepthStream>(s.stream);
    depth->setDisparityParam(conversion());
    s.run();
    s.sensor->deliver(s.frame(codes()));
    ASSERT_TRUE(s.frames.waitFor(1));
    DepthProcessParam off = conversion();
    off.disparityToDepth = 0;
    // Changed while the stream is running and without a restart. The first frame has already been
    // collected, so the new setting can only affect the next one.
    depth->setDisparityParam(off);
    Frame* plain = s.frame(codes());
    s.sensor->deliver(plain);
    ASSERT_TRUE(s.frames.waitFor(2));
    EXPECT_EQ(s.frames.at(1), plain);  // no block enabled: the sensor's frame itself
    EXPECT_EQ(pixelsOf(plain), codes());
}

// A depth stream that decodes run-length-coded frames, and a coded image for it.
class CodedDepthStream : public StreamFixture {
public:
    // The profile announces the coded format, and the decode switch is set before the stream runs.
    // The pixels are 0, 37, 74 and so on up to 127 * 37 = 4699, which is below the mask, so no
    // value wraps and no two neighbours are equal.
    CodedDepthStream() : StreamFixture(depthClass(), KX_FORMAT_RLE), image(kWidth * kHeight) {
        DepthProcessParam param;
        param.rleDecode = true;
        std::static_pointer_cast<DepthStream>(stream)->setDisparityParam(param);
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = uint16_t((i * 37) & 0x3FFF);
    }
    void deliverCoded() {
        // The coded bytes overwrite the default pixels of an ordinary frame, so they have to fit
        // into its 256-byte buffer. Size and format are set afterwards, because the frame was made
        // as a plain Y16 image.
        const std::vector<uint8_t> coded = kxemu::encodeRleDepth(image.data(), kWidth, kHeight);
        Frame* input = frame();
        std::memcpy(input->getData(), coded.data(), coded.size());
        input->setDataSize(static_cast<uint32_t>(coded.size()));
        input->setFormat(KX_FORMAT_RLE);
        sensor->deliver(input);
    }

    std::vector<uint16_t> image;
};

TEST(DepthStreamChain, RunLengthCodedDepthIsDecodedWhenStartedWithItsFormat) {
    CodedDepthStream s;
    s.run();
    s.deliverCoded();
    ASSERT_TRUE(s.frames.waitFor(1));
    Frame* output = s.frames.at(0);
    EXPECT_EQ(output->getFormat(), uint32_t{KX_FORMAT_Y16});
    EXPECT_EQ(output->getDataSize(), kImageBytes);
    // Decoding has to restore each pixel exactly, not just the size and the format.
    EXPECT_EQ(pixelsOf(output), s.image);
}

TEST(DepthStreamChain, RefusedSecondStartKeepsTheChainOfTheRun) {
    CodedDepthStream s;
    s.run();
    const auto plain = std::make_shared<VideoStreamProfile>(KX_STREAM_DEPTH, KX_FORMAT_Y16, kWidth, kHeight, 30);
    // The refused profile has another format. If start set up the chain before refusing, the coded
    // frame that follows would no longer be decoded.
    EXPECT_THROW(s.stream->start(s.frames.callback(), &s.frames, plain), wrong_api_call_sequence_exception);
    s.deliverCoded();
    ASSERT_TRUE(s.frames.waitFor(1));
    EXPECT_EQ(s.frames.at(0)->getFormat(), uint32_t{KX_FORMAT_Y16});
    EXPECT_EQ(pixelsOf(s.frames.at(0)), s.image);
}

TEST(DepthStreamChain, ExhaustedPoolPassesTheFrameOnUnprocessed) {
    StreamFixture s(depthClass());
    std::static_pointer_cast<DepthStream>(s.stream)->setDisparityParam(conversion());
    s.run();
    std::vector<Frame*> held;
    // Stops one short of the limit, so that the input below takes the last frame and the chain
    // finds none for its output. The held frames keep their references, which makes the pool grow
    // instead of reusing them.
    while (s.pool->getFrameCount() < BufferManager::kMaxFrames - 1)
        held.push_back(s.frame());
    kxtest::LogCapture log;
    Frame* input = s.frame(codes());
    s.sensor->deliver(input);
    ASSERT_TRUE(s.frames.waitFor(1));
    EXPECT_EQ(s.frames.at(0), input);
    // The frame has gone through to the collector with no hold left over from the failed attempt
    // to process it.
    EXPECT_EQ(input->getRefCount(), 1u);
    EXPECT_EQ(pixelsOf(input), codes());
    EXPECT_EQ(log.find("bufferManager_ fulled! This frame will not be processed!", google::GLOG_ERROR).size(), 1u);
    // These frames were not delivered, so the producer's references have to be dropped here.
    for (Frame* frame : held)
        frame->release();
}

TEST(DepthStreamChain, ChainErrorsAreLoggedAndGiveBothFramesBack) {
    StreamFixture s(depthClass(), KX_FORMAT_RLE);
    DepthProcessParam param;
    param.rleDecode = true;
    std::static_pointer_cast<DepthStream>(s.stream)->setDisparityParam(param);
    s.run();
    Frame* input = s.frame();
    input->setFormat(KX_FORMAT_RLE);
    // The frame now claims 16 * 32 * 2 = 1024 bytes of image, while the pool's buffers hold 256,
    // so decoding must be refused with an exception.
    input->setHeight(kHeight * 4);  // an image the frames cannot hold
    kxtest::LogCapture log;
    s.sensor->deliver(input);
    // Proves that the worker survives the error. It also marks the end of the failed turn, as the
    // frames are taken in order.
    s.sensor->deliver(s.frame());
    ASSERT_TRUE(s.frames.waitFor(1));
    EXPECT_EQ(
        log.find("Stream process and invoke FrameCallback from lowLevel API abnormal***", google::GLOG_ERROR).size(),
        1u);
    // The failed turn's frames went back to the pool, which may already have handed one of them
    // out again; once the delivered frame is released, every frame is idle.
    s.frames.releaseAll();
    EXPECT_EQ(s.pool->getIdleFrameCount(), s.pool->getFrameCount());
}

// The limit the device reports and the limits expected after init and after start. The last two
// differ when init leaves a value alone that start then fills in.
struct SpeckleCase {
    uint32_t width;
    int32_t deviceSpeckle;
    int32_t atInit;
    int32_t atStart;
};

void PrintTo(const SpeckleCase& c, std::ostream* out) { *out << c.width << " wide, device " << c.deviceSpeckle; }

class DepthStreamSpeckleLimits : public testing::TestWithParam<SpeckleCase> {};

// In the 640 row the width decides: the device's 7 becomes 480 at init and stays so. At 800 the
// device's 100 is kept, while a 0 stays 0 through init and becomes 960 at start.
TEST_P(DepthStreamSpeckleLimits, FollowTheProfileWidth) {
    StreamFixture s(depthClass(), KX_FORMAT_Y16, GetParam().width);
    auto depth = std::static_pointer_cast<DepthStream>(s.stream);
    DepthProcessParam param;
    param.maxSpeckleSize = GetParam().deviceSpeckle;
    // Expected to read back as 4 after init in each row, whatever the width.
    param.maxDiff = 9;
    depth->setDisparityParam(param);
    s.stream->init();
    EXPECT_EQ(depth->getDisparityParam().maxSpeckleSize, GetParam().atInit);
    EXPECT_EQ(depth->getDisparityParam().maxDiff, 4);
    // No frame is delivered in this test, so null user data is enough; starting is what applies
    // the second set of limits.
    s.stream->start(s.frames.callback(), nullptr, s.profile);
    EXPECT_EQ(depth->getDisparityParam().maxSpeckleSize, GetParam().atStart);
}

INSTANTIATE_TEST_SUITE_P(Widths, DepthStreamSpeckleLimits,
                         testing::Values(SpeckleCase{160, 0, 30, 30}, SpeckleCase{320, 0, 120, 120},
                                         SpeckleCase{640, 7, 480, 480}, SpeckleCase{1280, 0, 1920, 1920},
                                         SpeckleCase{800, 100, 100, 100}, SpeckleCase{800, 0, 0, 960}));

}  // namespace
}  // namespace libkxsensor
