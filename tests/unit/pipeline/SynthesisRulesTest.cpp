// Frame-set synthesis, one collection at a time: frames go through the frame handlers, each
// collection moves one frame per started type into the caches and applies the composition rule
// (sync off) or the sync rule (sync on). A table of scenarios, each a series of collections with
// the set it makes and the lines it logs, and a reference audit once the run is stopped.
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/stream/BufferManager.hpp"
#include "core/stream/DepthFrame.hpp"
#include "core/stream/VideoFrame.hpp"
#include "kxtest/LogCapture.hpp"
#include "pipeline/FrameSetSynthesizer.hpp"

namespace libkxsensor {
namespace {

// The values also choose a pool in Synthesis, as index type - 1 into an array of three, so they
// have to lie in 1 to 3.
constexpr uint32_t C = KX_FRAME_COLOR;
constexpr uint32_t D = KX_FRAME_DEPTH;
constexpr uint32_t I = KX_FRAME_IR;

struct Injected {
    uint32_t type;
    uint64_t timeStamp;
    uint32_t fps = 30;
};

struct Member {
    uint32_t type;
    uint64_t timeStamp;
    // EXPECT_EQ compares whole vectors of members, so slot order and time stamps must match as
    // well as the types.
    bool operator==(const Member&) const = default;
};

// Prints C100 for a colour frame at 100 when a comparison fails. A type that is neither colour nor
// depth is shown as I.
std::ostream& operator<<(std::ostream& out, const Member& m) {
    return out << "CDI"[m.type == C ? 0 : m.type == D ? 1 : 2] << m.timeStamp;
}

// A scenario runs its collections on one synthesizer, so what a step leaves in the caches is the
// starting state of the next one.
struct Collection {
    std::vector<Injected> frames;  // handed to the handlers before the collection
    std::vector<Member> set;       // the set it makes, in slot order; empty: none
    std::vector<std::string> log;  // the pipeline's lines, in order: "I "/"W "/"E " and the text
};

struct Scenario {
    const char* name;
    std::vector<uint32_t> started;
    bool sync;
    std::vector<Collection> collections;
};

// googletest finds this by name lookup and prints the scenario's name instead of the bytes of the
// struct.
void PrintTo(const Scenario& s, std::ostream* out) { *out << s.name; }

// Lines of the collection that say a queue had nothing.
const std::string kNoDepth = "W Pipeline::Depth Frame is nullptr ";
// The trailing blank belongs to the text, since logged lines are compared whole.
const std::string kNoIr = "E ir Frame is nullptr ";
const std::string kHasColor = "I synthesisFrames_ has color stream ";
const std::string kColorFirst = "I single stream ,Priority output color FrameSet";
const std::string kSyncFailed = "E sync frame faild  ,send frameSet";

// Takes depth first, in the order of the message: dropped(80, 100) reads "E Drop depthFrame0: 80,
// 100". timeStampError() takes colour first.
std::string dropped(uint64_t depth, uint64_t color) {
    return "E Drop depthFrame0: " + std::to_string(depth) + ", " + std::to_string(color);
}

std::string timeStampError(uint64_t color, uint64_t depth) {
    return "E frame timestamp error, color=" + std::to_string(color) + ", depth=" + std::to_string(depth);
}

// Twelve depth frames while colour has none: the cache keeps eleven, the twelfth goes back.
std::vector<Collection> overfullDepthCache() {
    // Depth frames are stamped 10 to 120. The one at 120 meets a cache that already holds eleven
    // and is turned away, so 110 stays the newest.
    std::vector<Collection> collections;
    for (uint64_t i = 1; i <= 12; ++i) {
        Collection c{{{D, i * 10}}, {}, {kHasColor}};
        // The cache complains while the frame is being moved in, before the composition rule
        // reports the waiting colour stream, hence the insertion at the front.
        if (i == 12) {
            c.log.insert(c.log.begin(), "E cache Depth Frames is fulled ");
        }
        collections.push_back(c);
    }
    // Colour at 200 takes the newest cached depth, 110. Had the cache dropped its oldest frame
    // instead, the set would hold 120.
    collections.push_back({{{C, 200}}, {{C, 200}, {D, 110}}, {kNoDepth}});
    return collections;
}

const std::vector<Scenario>& scenarios() {
    // With sync on, the limits follow from whole milliseconds. At 30 fps, 1000 / 30 gives 33 and
    // half of it 16: depth 116 matches colour 100, while 217 misses 200 by one and stays cached
    // for colour 233. Twenty halves are 320: 420 against 100 is just a failed match, 821 against
    // 500 is a time stamp error. In the wrap case only the low 32 bits count, so 0xFFFFFFF8 and
    // 0x100000002 are 10 apart and pair.
    static const std::vector<Scenario> all = {
        // Frame sync off.
        {"OffColourWithTheNewestDepth",
         {C, D},
         false,
         {{{{D, 10}}, {}, {kHasColor}},
          {{{D, 20}}, {}, {kHasColor}},
          {{{D, 30}}, {}, {kHasColor}},
          {{{C, 40}}, {{C, 40}, {D, 30}}, {kNoDepth}},
          {{{C, 50}}, {{C, 50}}, {kNoDepth}}}},
        {"OffColourAloneOrWithDepth",
         {C, D},
         false,
         {{{{C, 10}, {D, 12}}, {{C, 10}, {D, 12}}, {}}, {{{C, 20}}, {{C, 20}}, {kNoDepth}}}},
        {"OffColourWithTheNewestIr",
         {I, C},
         false,
         {{{{I, 5}}, {}, {kHasColor}}, {{{I, 8}, {C, 9}}, {{C, 9}, {I, 8}}, {}}}},
        {"OffDepthAndIrOnlyTogetherOldestFirst",
         {I, D},
         false,
         {{{{D, 10}}, {}, {kNoIr}},
          {{{D, 20}}, {}, {kNoIr}},
          {{{I, 15}}, {{D, 10}, {I, 15}}, {kNoDepth}},
          {{}, {}, {kNoDepth, kNoIr}},
          {{{I, 25}}, {{D, 20}, {I, 25}}, {kNoDepth}}}},
        {"OffDepthAlone", {D}, false, {{{{D, 10}}, {{D, 10}}, {}}, {{}, {}, {kNoDepth}}}},
        {"OffIrAlone", {I}, false, {{{{I, 10}}, {{I, 10}}, {}}}},
        {"OffCacheLimit", {C, D}, false, overfullDepthCache()},

        // Frame sync on, colour and depth at 30 fps: a period of 33 ms, half a period 16.
        {"SyncDepthFirstMakesNoSet",
         {C, D},
         true,
         {{{{D, 50}}, {}, {kColorFirst, kHasColor}},
          {{{D, 80}}, {}, {kColorFirst, kHasColor}},
          {{{C, 100}, {D, 110}}, {{C, 100}, {D, 110}}, {dropped(80, 100), dropped(50, 100)}}}},
        {"SyncColourFirstGoesAloneUntilBothWereCached",
         {C, D},
         true,
         {{{{C, 100}}, {{C, 100}}, {kNoDepth, kColorFirst}},
          {{{C, 133}, {D, 130}}, {{C, 133}, {D, 130}}, {}},
          {{{C, 166}}, {}, {kNoDepth}},
          {{{D, 165}}, {{C, 166}, {D, 165}}, {}}}},
        {"SyncHalfAPeriodMatchesOneMoreDoesNot",
         {C, D},
         true,
         {{{{C, 100}, {D, 116}}, {{C, 100}, {D, 116}}, {}},
          {{{C, 200}, {D, 217}}, {{C, 200}}, {kSyncFailed}},
          {{{C, 233}}, {{C, 233}, {D, 217}}, {kNoDepth}}}},
        {"SyncWalksFromTheNewestDepthBack",
         {C, D},
         true,
         {{{{D, 90}}, {}, {kColorFirst, kHasColor}},
          {{{D, 105}}, {}, {kColorFirst, kHasColor}},
          {{{C, 100}, {D, 140}}, {{C, 100}, {D, 105}}, {dropped(90, 100)}},
          {{{C, 133}}, {{C, 133}, {D, 140}}, {kNoDepth}}}},
        {"SyncTwentyHalfPeriodsAwayIsAnError",
         {C, D},
         true,
         {{{{C, 100}, {D, 420}}, {{C, 100}}, {kSyncFailed}},
          {{{C, 500}, {D, 821}}, {{C, 500}}, {timeStampError(500, 821)}},
          {{{C, 900}}, {{C, 900}}, {kNoDepth, timeStampError(900, 420)}}}},
        {"SyncOlderDepthIsReleasedUntilANewerComes",
         {C, D},
         true,
         {{{{D, 140}}, {}, {kColorFirst, kHasColor}},
          {{{C, 200}, {D, 150}}, {}, {}},
          {{{D, 201}}, {{C, 200}, {D, 201}}, {}}}},
        {"SyncPeriodFromTheHigherFrameRate",  // 60 fps: a period of 16 ms, half a period 8
         {C, D},
         true,
         {{{{C, 100, 15}, {D, 108, 60}}, {{C, 100}, {D, 108}}, {}},
          {{{C, 200, 15}, {D, 209, 60}}, {{C, 200}}, {kSyncFailed}}}},
        {"SyncWithoutAFrameRatePairsAsWithoutSync",
         {C, D},
         true,
         {{{{C, 100, 0}, {D, 5000, 0}}, {{C, 100}, {D, 5000}}, {}}}},
        {"SyncTimeStampsWrapAt32Bits",
         {C, D},
         true,
         {{{{C, 0xFFFFFFF8}, {D, 0x100000002}}, {{C, 0xFFFFFFF8}, {D, 0x100000002}}, {}},
          {{{C, 0x100000000}, {D, 0x180000000}}, {{C, 0x100000000}}, {timeStampError(0x100000000, 0x180000000)}}}},
        {"SyncIrJoinsEachSet",
         {I, C, D},
         true,
         {{{{I, 80}}, {}, {kNoDepth, kColorFirst, kHasColor}},
          {{{C, 100}, {D, 105}, {I, 95}}, {{C, 100}, {D, 105}, {I, 95}}, {}},
          {{{C, 133}, {I, 130}}, {}, {kNoDepth}},
          {{{D, 200}}, {{C, 133}, {I, 130}}, {kNoIr, kSyncFailed}}}},
    };
    return all;
}

// Every severity other than INFO and WARNING becomes "E ", which includes FATAL.
std::string severityLetter(google::LogSeverity severity) {
    return severity == google::GLOG_INFO ? "I " : severity == google::GLOG_WARNING ? "W " : "E ";
}

// The lines the synthesis logged: those of the pipeline's own files.
std::vector<std::string> synthesisLines(const kxtest::LogCapture& log) {
    std::vector<std::string> lines;
    for (const kxtest::LogLine& line : log.lines()) {
        // Selects by the path of the source file that logged, so lines from the buffer pools or
        // other code do not disturb the exact comparison with a scenario's log.
        if (line.file.find("/pipeline/") != std::string::npos) {
            lines.push_back(severityLetter(line.severity) + line.message);
        }
    }
    return lines;
}

// Empty slots are skipped and the order of the slots is kept, so the result compares directly with
// Collection::set. It copies type and time stamp and takes no reference, so it must run before the
// set is released.
std::vector<Member> membersOf(const FrameSet& set) {
    std::vector<Member> members;
    for (const Frame* frame : set.slots()) {
        if (frame != nullptr) {
            members.push_back({frame->getType(), frame->getTimeStamp()});
        }
    }
    return members;
}

// The synthesizer without its thread, with pools of frames of each type (a new one whenever the
// last is exhausted); sets go to a callback.
class Synthesis {
public:
    // A failed ASSERT leaves a test early with sets still held. They are given back here, before
    // the pools are destroyed.
    ~Synthesis() { releaseSets(); }

    // The callback captures this object and keeps each set without releasing it. The reference
    // that comes with the set stays with the sets vector until releaseSets(), so the object must
    // stay in place while sets can arrive.
    void open(std::vector<uint32_t> started, bool sync) {
        synthesizer->setFrameSync(sync);
        synthesizer->open(
            std::move(started), [this](void*, FrameSet* set) { sets.push_back(set); }, nullptr);
    }
    // Tries the newest pool of the type and adds another when it has no frame left. A scenario can
    // thus hold as many frames as it likes, and a missing frame is never the cause of a missing
    // set.
    Frame* frame(uint32_t type, uint64_t timeStamp, uint32_t fps = 30) {
        Frame* made = !pools_[type - 1].empty() ? acquire(*pools_[type - 1].back(), type) : nullptr;
        if (made == nullptr) {
            pools_[type - 1].push_back(BufferManager::create());
            // A small buffer will do, because the tests look at types, time stamps and log lines
            // and never at image data.
            pools_[type - 1].back()->setFrameBufferSize(16);
            made = acquire(*pools_[type - 1].back(), type);
        }
        // This is the reference that goes to the handler with the frame. Queue, cache and set have
        // to give it up in the end, or allFramesBack() finds the frame missing.
        made->addRef();
        made->setTimeStamp(timeStamp);
        made->setFps(fps);
        return made;
    }
    // The last argument is the line the handler logs if its queue is full and it has to drop the
    // frame.
    void inject(const Injected& f) { synthesizer->handleFrame(f.type, frame(f.type, f.timeStamp, f.fps), "dropped"); }
    // The vector is cleared after the release, so a second call, such as the one from the
    // destructor, does not release a set twice.
    void releaseSets() {
        for (FrameSet* set : sets) {
            set->release();
        }
        sets.clear();
    }
    // The reference audit: a frame that is queued, cached or part of a held set is not idle and
    // makes this false. It looks at every pool, the exhausted ones too, so it means something only
    // after the test has released its sets and the synthesizer has let go of its frames.
    bool allFramesBack() const {
        for (const auto& pools : pools_) {
            for (const auto& pool : pools) {
                if (pool->getIdleFrameCount() != pool->getFrameCount()) {
                    return false;
                }
            }
        }
        return true;
    }

    std::shared_ptr<FrameSetSynthesizer> synthesizer = FrameSetSynthesizer::create();
    std::vector<FrameSet*> sets;

private:
    // The casts give the branches of the conditional one common type. The result is null when the
    // pool is exhausted, which frame() takes as the sign to add a pool.
    static Frame* acquire(BufferManager& pool, uint32_t type) {
        return type == C   ? static_cast<Frame*>(pool.acquireFrame<ColorFrame>())
               : type == D ? static_cast<Frame*>(pool.acquireFrame<DepthFrame>())
                           : static_cast<Frame*>(pool.acquireFrame<IRFrame>());
    }

    std::array<std::vector<std::shared_ptr<BufferManager>>, 3> pools_;
};

class SynthesisRules : public testing::TestWithParam<Scenario> {};

// Checks lines and set after each collection rather than at the end, so a failure names the step
// at which the synthesis went wrong.
TEST_P(SynthesisRules, MakeTheSetsAndLogTheLinesOfTheScenario) {
    const Scenario& scenario = GetParam();
    Synthesis synthesis;
    synthesis.open(scenario.started, scenario.sync);
    for (size_t i = 0; i < scenario.collections.size(); ++i) {
        SCOPED_TRACE("collection " + std::to_string(i + 1));
        const Collection& step = scenario.collections[i];
        for (const Injected& frame : step.frames) {
            synthesis.inject(frame);
        }
        // The capture begins after the frames are handed over, so only what collect() logs is
        // compared.
        kxtest::LogCapture log;
        synthesis.synthesizer->collect();
        EXPECT_EQ(synthesisLines(log), step.log);
        if (step.set.empty()) {
            EXPECT_TRUE(synthesis.sets.empty());
        } else {
            // Stops the test if the count is wrong, as the next lines read sets[0].
            ASSERT_EQ(synthesis.sets.size(), 1u);
            EXPECT_EQ(synthesis.sets[0]->getType(), uint32_t{KX_FRAME_SET});
            EXPECT_EQ(membersOf(*synthesis.sets[0]), step.set);
        }
        // Leaves the vector empty for the next step, whose checks expect no set or exactly one.
        synthesis.releaseSets();
    }
    synthesis.synthesizer->stop();  // cached frames go back
    EXPECT_TRUE(synthesis.allFramesBack());
}

// The scenario's name becomes part of the test's name, so it must be unique in the table and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(Scenarios, SynthesisRules, testing::ValuesIn(scenarios()),
                         [](const testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

TEST(SynthesisQueues, TheEleventhFrameWaitingIsDroppedAndTheTenOldestStay) {
    Synthesis synthesis;
    synthesis.open({D}, false);
    kxtest::LogCapture log;
    // Nothing is collected in between, so the frames pile up in the handler's queue and not in the
    // cache. Ten fit, and the one stamped 11 is refused.
    for (uint64_t t = 1; t <= 11; ++t) {
        synthesis.synthesizer->handleFrame(D, synthesis.frame(D, t), "Drop frame by  HandleDepthFrame");
    }
    EXPECT_EQ(log.find("Drop frame by  HandleDepthFrame", google::GLOG_ERROR).size(), 1u);
    // Each collection moves one depth frame, and with depth alone started each frame makes a set
    // of its own. The times of the sets therefore show what the queue kept and in which order.
    for (uint64_t t = 1; t <= 10; ++t) {
        synthesis.synthesizer->collect();
    }
    std::vector<uint64_t> times;
    for (FrameSet* set : synthesis.sets) {
        times.push_back(set->getDepthFrame()->getTimeStamp());
    }
    EXPECT_EQ(times, (std::vector<uint64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    synthesis.releaseSets();
    synthesis.synthesizer->stop();
    EXPECT_TRUE(synthesis.allFramesBack());
}

TEST(SynthesisQueues, FramesStillQueuedGoBackAtStop) {
    Synthesis synthesis;
    synthesis.open({I, C, D}, true);
    // Without a collection the frames never reach the caches, so this covers the emptying of the
    // handler queues by stop(). The second depth frame makes sure that more than the head of a
    // queue is returned.
    for (const uint32_t type : {I, C, D, D}) {
        synthesis.inject({type, 10});
    }
    synthesis.synthesizer->stop();
    EXPECT_TRUE(synthesis.allFramesBack());
}

TEST(SynthesisOutput, WithoutACallbackSetsWaitInTheOutputQueueUpToTen) {
    Synthesis synthesis;
    // The empty function means no callback, so finished sets are kept for waitForFrame().
    synthesis.synthesizer->open({D}, {}, nullptr);
    for (uint64_t t = 1; t <= 11; ++t) {
        synthesis.inject({D, t});
        synthesis.synthesizer->collect();
    }
    std::vector<uint64_t> times;
    // A wait of 0 returns null as soon as the queue is empty, which ends the loop. Each set taken
    // out has to be released by the caller.
    while (FrameSet* set = synthesis.synthesizer->waitForFrame(0)) {
        times.push_back(set->getDepthFrame()->getTimeStamp());
        set->release();
    }
    EXPECT_EQ(times, (std::vector<uint64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));  // the eleventh went back
    EXPECT_TRUE(synthesis.allFramesBack());
}

TEST(SynthesisOutput, ACallbackThatThrowsIsLoggedAndTheNextSetStillComes) {
    Synthesis synthesis;
    synthesis.synthesizer->open(
        {D},
        [&](void*, FrameSet* set) {
            // The set is stored before the throw, so it still belongs to the test and is released
            // below. The exception must not leave collect(), or the second round would never run.
            synthesis.sets.push_back(set);
            throw std::runtime_error("application failed");
        },
        nullptr);
    kxtest::LogCapture log;
    for (uint64_t t = 1; t <= 2; ++t) {
        synthesis.inject({D, t});
        synthesis.synthesizer->collect();
    }
    EXPECT_EQ(synthesis.sets.size(), 2u);
    EXPECT_EQ(log.find("Frame set callback failed: application failed", google::GLOG_ERROR).size(), 2u);
    synthesis.releaseSets();
    synthesis.synthesizer->stop();
    EXPECT_TRUE(synthesis.allFramesBack());
}

TEST(SynthesisOutput, AnExhaustedSetPoolDropsTheSetAndRecoversOnceASetComesBack) {
    Synthesis synthesis;
    synthesis.open({D}, false);
    // Holding every set uses up the set pool: 40 sets can be out at once, and the next one cannot
    // be allocated.
    for (uint64_t t = 1; t <= 40; ++t) {
        synthesis.inject({D, t});
        synthesis.synthesizer->collect();
    }
    ASSERT_EQ(synthesis.sets.size(), 40u);  // all held by the application

    kxtest::LogCapture log;
    synthesis.inject({D, 41});
    synthesis.synthesizer->collect();
    EXPECT_EQ(log.find("no valid synthesis frameSet allocated, frameSetBufferManager_ is fulled, please release "
                       "frameset in time",
                       google::GLOG_ERROR)
                  .size(),
              1u);
    EXPECT_EQ(synthesis.sets.size(), 40u);
    // One release is enough for recovery, as it returns a single set to the pool for the frame
    // stamped 42.
    synthesis.sets.back()->release();
    synthesis.sets.pop_back();

    synthesis.inject({D, 42});
    synthesis.synthesizer->collect();
    // Back to 40: 39 sets were still held and the new one was added. Reading its time stamp tells
    // it from a late delivery of frame 41.
    ASSERT_EQ(synthesis.sets.size(), 40u);
    EXPECT_EQ(synthesis.sets.back()->getDepthFrame()->getTimeStamp(), 42u);  // 41 was dropped with its set
    synthesis.releaseSets();
    synthesis.synthesizer->stop();
    EXPECT_TRUE(synthesis.allFramesBack());
}

}  // namespace
}  // namespace libkxsensor
