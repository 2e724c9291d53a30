/*
 * Supplies tests of the configuration store with a callback that records what it is told,
 * ready-made events to compare the record with, and an XML document to load. Each event passes
 * through notify into a list guarded by a mutex, from which a test reads a copy or takes the whole
 * list and leaves it empty. The small builder functions make the expected entries, so type and
 * text are compared together.
 */
#pragma once

// Recording the configuration store's events, and a sample configuration, for tests.

#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <kavrix/XmlConfig.hpp>

namespace libkxsensor {

struct ConfigEvent {
    EventType type;
    std::string message;
    // Compares both type and message, which lets a test compare whole vectors of events with one
    // EXPECT_EQ.
    bool operator==(const ConfigEvent&) const = default;
};

// GoogleTest finds this operator by argument-dependent lookup and uses it to print a failed
// comparison readably; the type appears as its number.
inline std::ostream& operator<<(std::ostream& out, const ConfigEvent& event) {
    return out << "{" << static_cast<int>(event.type) << ", \"" << event.message << "\"}";
}

// Records the events of the configuration store; an optional action runs inside notify.
class RecordingCallback : public ICallback {
public:
    void notify(EventType type, std::string message) override {
        // The action is copied under the lock but called after the lock is released. It may
        // therefore call events(), take() or onNotify() on this same object; with the
        // non-recursive mutex still held, that would deadlock.
        std::function<void(EventType)> action;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The event is stored before the action runs, so an action that looks at events()
            // already finds the one that triggered it.
            events_.push_back({type, std::move(message)});
            action = action_;
        }
        if (action) {
            action(type);
        }
    }

    void onNotify(std::function<void(EventType)> action) {
        std::lock_guard<std::mutex> lock(mutex_);
        action_ = std::move(action);
    }

    std::vector<ConfigEvent> events() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

    std::vector<ConfigEvent> take() {
        std::lock_guard<std::mutex> lock(mutex_);
        // Reading and clearing happen under one lock, so an event arriving from another thread
        // lands either in this result or in the next one and is not lost between the two.
        return std::exchange(events_, {});
    }

private:
    mutable std::mutex mutex_;
    std::vector<ConfigEvent> events_;
    std::function<void(EventType)> action_;
};

inline ConfigEvent readEvent(const std::string& path) { return {XML_CONFIG_EVENT_READ, path}; }
inline ConfigEvent writeEvent(const std::string& path) { return {XML_CONFIG_EVENT_WRITE, path}; }
inline ConfigEvent saveEvent(const std::string& path) { return {XML_CONFIG_EVENT_SAVE, path}; }
inline ConfigEvent errorEvent(const std::string& reason) { return {XML_CONFIG_EVENT_ERROR, reason}; }

inline const char* const kConfigFileName = "KavrixSDKConfig_v1.0.xml";
inline const char* const kNotLoaded = "Default configuration file do not exist,or load failed!";

// A configuration with the keys the library reads and a value of every kind.
inline const char* const kSampleConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- Kavrix SDK settings -->
<Config>
    <Log>
        <LogLevel>2</LogLevel>
        <OutPutDir>Log/</OutPutDir>
    </Log>
    <Device>
        <QuiloPlus>
            <Depth><Width>640</Width><Height>480</Height><FPS>30</FPS><Format>Y16</Format></Depth>
        </QuiloPlus>
    </Device>
    <Values>
        <Flag>TRUE</Flag>
        <Spaced> 12 </Spaced>
        <Tabbed>	12</Tabbed>
        <Bad>12abc</Bad>
        <Word>abc</Word>
        <Half>0.5</Half>
        <Text> spaced &lt;a&amp;b&gt; </Text>
        <Ints>[1, 2,3]</Ints>
        <Floats>[0.5,1e1]</Floats>
        <Strings>[a, b]</Strings>
        <Grid>[1,2,3,4,5,6]</Grid>
        <Broken>[1,2,x,4]</Broken>
        <Empty/>
        <Nested><Inner>1</Inner></Nested>
        <Commented><!-- first -->5</Commented>
    </Values>
</Config>
)";

}  // namespace libkxsensor
