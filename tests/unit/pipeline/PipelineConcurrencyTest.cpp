// The pipeline while frames flow from other threads: start and stop cycles, and stop and delete
// from another thread while the frame-set callback runs. A sanitizer run shows what races.
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FakeVideoSensor.hpp"
#include "SensorDevice.hpp"
#include "kxtest/Eventually.hpp"
#include "pipeline/Pipeline.hpp"

namespace libkxsensor {
namespace {

using kxtest::eventually;
using kxtest::FakeVideoSensor;

// IR, colour and depth sensors, each with a thread that produces frames as fast as its pool
// allows, with time stamps 10 ms apart.
class FlowingSensors {
public:
    // All sensors exist before the first thread starts, and the list does not change afterwards,
    // so the threads and the test can use it without a lock.
    FlowingSensors() {
        for (const uint32_t type : {KX_SENSOR_IR, KX_SENSOR_COLOR, KX_SENSOR_DEPTH}) {
            sensors.push_back(std::make_shared<FakeVideoSensor>(
                type, std::vector<std::shared_ptr<StreamProfile>>{
                          std::make_shared<VideoStreamProfile>(type, KX_FORMAT_Y16, 640, 480, 30)}));
        }
        for (const auto& sensor : sensors) {
            producers_.emplace_back([this, sensor] {
                // The stamp moves on after a failed attempt too: if the tries at 10 and 20 find no
                // frame, the one after 0 is stamped 30.
                for (uint64_t t = 0; !done_; t += 10) {
                    if (!sensor->produce(t)) {
                        std::this_thread::yield();
                    }
                }
            });
        }
    }
    ~FlowingSensors() {
        // Set before the joins, since the producer loops end only on this flag; destroying a
        // thread that was not joined would terminate the program.
        done_ = true;
        for (auto& producer : producers_) {
            producer.join();
        }
    }
    // Each call makes a new device over the same sensors, so successive pipelines draw on the same
    // producers.
    std::shared_ptr<IDevice> device() const {
        return std::make_shared<kxtest::SensorDevice>(
            std::vector<std::shared_ptr<ISensor>>(sensors.begin(), sensors.end()));
    }
    std::shared_ptr<Config> everyStream() const {
        auto config = std::make_shared<Config>();
        for (const auto& sensor : sensors) {
            config->enableStream(sensor->getStreamProfileList()[0]);
        }
        return config;
    }
    bool allFramesBack() const {
        for (const auto& sensor : sensors) {
            if (!sensor->allFramesBack()) {
                return false;
            }
        }
        return true;
    }

    std::vector<std::shared_ptr<FakeVideoSensor>> sensors;

private:
    std::atomic<bool> done_{false};
    std::vector<std::thread> producers_;
};

TEST(PipelineConcurrency, StartStopCyclesWhileFramesFlow) {
    // Declared before the pipeline and so destroyed after it: even when an assertion leaves the
    // test early, the pipeline is deleted while frames still flow.
    FlowingSensors flow;
    auto pipeline = std::make_shared<Pipeline>(flow.device());
    std::atomic<int> delivered{0};
    for (int cycle = 0; cycle < 20; ++cycle) {
        SCOPED_TRACE(cycle);
        // Sync changes with a period of three and the way of receiving sets with a period of two,
        // so cycles 0 to 3 already cover all four combinations.
        if (cycle % 3 == 0) {
            pipeline->enableFrameSync();
        } else {
            pipeline->disableFrameSync();
        }
        if (cycle % 2 == 0) {
            // The counter runs on across cycles, so progress is measured from here: with 5
            // delivered before, the wait ends at 8, three sets later.
            const int before = delivered;
            pipeline->start(
                flow.everyStream(),
                [&](void*, FrameSet* set) {
                    set->release();
                    ++delivered;
                },
                nullptr);
            EXPECT_TRUE(eventually([&] { return delivered > before + 2; }));
        } else {
            pipeline->start(flow.everyStream());
            for (int i = 0; i < 3; ++i) {
                FrameSet* set = pipeline->waitForFrame(5000);
                ASSERT_NE(set, nullptr);
                set->release();
            }
        }
        pipeline->stop();
    }
    // Sets left inside the pipeline could keep frames out of their pools, so it goes before the
    // check.
    pipeline.reset();
    EXPECT_TRUE(eventually([&] { return flow.allFramesBack(); }));
}

TEST(PipelineConcurrency, StopAndDeleteFromAnotherThreadWhileTheCallbackRuns) {
    FlowingSensors flow;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        auto pipeline = std::make_shared<Pipeline>(flow.device());
        std::atomic<int> delivered{0};
        std::atomic<bool> stopped{false};
        std::atomic<int> afterStop{0};
        pipeline->start(
            flow.everyStream(),
            [&](void*, FrameSet* set) {
                if (stopped) {
                    ++afterStop;
                }
                set->release();
                ++delivered;
            },
            nullptr);
        ASSERT_TRUE(eventually([&] { return delivered > 0; }));
        // The move hands the test's only reference to the thread, so the reset there lets the
        // pipeline go on that thread and not on this one.
        std::thread other([&, held = std::move(pipeline)]() mutable {
            // Even rounds stop and then delete; odd rounds delete a running pipeline, which has to
            // silence the callback by itself.
            if (round % 2 == 0) {
                held->stop();
                // Set only once stop has returned, so a callback already running during stop is
                // allowed, while one that begins later counts as a failure.
                stopped = true;
            }
            held.reset();
            stopped = true;
        });
        other.join();
        EXPECT_EQ(afterStop, 0);
    }
    EXPECT_TRUE(eventually([&] { return flow.allFramesBack(); }));
}

}  // namespace
}  // namespace libkxsensor
