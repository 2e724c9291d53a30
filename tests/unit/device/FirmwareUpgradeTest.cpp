// Firmware upgrades of both Quilo families over both transports: the image file, the reports
// the caller gets, and every flash fault the camera can meet.
#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "TestDevice.hpp"
#include "common/Types.hpp"
#include "core/command/WireFormat.hpp"
#include "core/device/Quilo2Device.hpp"
#include "core/device/QuiloUvcDevice.hpp"
#include "core/device/firmware/QuiloFirmware.hpp"
#include "kxemu/FlashFaults.hpp"
#include "kxtest/EmulatedPlatform.hpp"
#include "kxtest/Eventually.hpp"
#include "kxtest/LogCapture.hpp"
#include "kxtest/TestDirectory.hpp"

namespace libkxsensor {
namespace {

using kxemu::Transport;
using kxtest::EmulatedPlatform;
using kxtest::errorOf;
using wire::Opcode;

constexpr const char* kUpgrading = "Upgrading...";
constexpr const char* kDone = "Upgrade successful! Please reboot your device munualy!";

enum class Family { Quilo, Quilo2 };

struct Report {
    int state;
    std::string message;
    int percent;
    bool operator==(const Report&) const = default;
};

void PrintTo(const Report& r, std::ostream* out) {
    *out << "(" << r.state << ", " << r.message << ", " << r.percent << ")";
}

// Every report of an upgrade, and the threads they came on.
class Reports {
public:
    UpgradeCallback callback() {
        return [this](KXUpgradeState state, const char* message, uint8_t percent) {
            std::lock_guard lock(mutex_);
            reports_.push_back(Report{state, message, percent});
            threads_.push_back(std::this_thread::get_id());
        };
    }
    std::vector<Report> all() const {
        std::lock_guard lock(mutex_);
        return reports_;
    }
    // The failure states and their messages.
    std::vector<std::pair<int, std::string>> failures() const {
        std::vector<std::pair<int, std::string>> failed;
        for (const Report& r : all()) {
            if (r.state < 0) {
                failed.emplace_back(r.state, r.message);
            }
        }
        return failed;
    }
    bool ended() const {
        const std::vector<Report> reports = all();
        return !reports.empty() && (reports.back().state == KX_UPGRADE_STAT_DONE || reports.back().state < 0);
    }
    bool allOn(std::thread::id thread, size_t from) const {
        std::lock_guard lock(mutex_);
        return std::all_of(threads_.begin() + static_cast<std::ptrdiff_t>(from), threads_.end(),
                           [&](std::thread::id id) { return id == thread; });
    }

private:
    mutable std::mutex mutex_;
    std::vector<Report> reports_;
    std::vector<std::thread::id> threads_;
};

std::string writeImage(const std::string& name, size_t size) {
    const std::vector<uint8_t> bytes = kxemu::patternBytes(size, static_cast<uint32_t>(size));
    return kxtest::writeFile(name, std::string(bytes.begin(), bytes.end())).string();
}

size_t countOf(const kxemu::ProtocolEngine& engine, Opcode opcode) {
    const std::vector<uint16_t> opcodes = kxtest::opcodesOf(engine);
    return static_cast<size_t>(std::count(opcodes.begin(), opcodes.end(), static_cast<uint16_t>(opcode)));
}

// One family's camera, opened over the extension unit or, with the unit failing, the vendor interface.
class UpgradeBench {
public:
    UpgradeBench(Family family, Transport via)
        : family_(family),
          platform_(std::make_shared<EmulatedPlatform>(family == Family::Quilo ? kxemu::quiloCamera({1, {2}})
                                                                               : kxemu::quilo2Camera({1, {3}}))) {
        if (via == Transport::ControlTransfer) {
            platform_->engine()->failTransport(Transport::ExtensionUnit, true);
        }
        if (family == Family::Quilo) {
            device_ = std::make_shared<QuiloUvcDevice>(nullptr, platform_, platform_->matchedCamera());
        } else {
            device_ = std::make_shared<Quilo2Device>(nullptr, platform_, platform_->matchedCamera());
        }
        platform_->engine()->clearLog();
    }

    const char* transferring() const {
        return family_ == Family::Quilo ? "Firmware file transfering..." : "Firmware file transfering!";
    }
    const char* verifying() const { return family_ == Family::Quilo ? "File verifying..." : "Verify image!"; }
    // Where the chip puts an image of 0x30000 bytes.
    uint32_t flashOffset() const { return family_ == Family::Quilo ? 0x10000 : 0x20000; }

    Family family_;
    std::shared_ptr<EmulatedPlatform> platform_;
    std::shared_ptr<IDevice> device_;
};

struct UpgradeCase {
    Family family;
    Transport via;
    bool async;
};

std::string nameOf(const ::testing::TestParamInfo<UpgradeCase>& info) {
    return std::string(info.param.family == Family::Quilo ? "Quilo" : "Quilo2") +
           (info.param.via == Transport::ExtensionUnit ? "OverTheExtensionUnit" : "OverControlTransfers") +
           (info.param.async ? "Async" : "Sync");
}

class FirmwareUpgrade : public ::testing::TestWithParam<UpgradeCase> {
protected:
    // Starts the upgrade and, when asynchronous, waits for its last report.
    bool upgrade(const std::string& path) {
        const bool result = bench_.device_->deviceUpgrade(path, reports_.callback(), GetParam().async);
        if (GetParam().async && result) {
            EXPECT_TRUE(kxtest::eventually([&] { return reports_.ended(); }, std::chrono::seconds(30)));
        }
        return result;
    }

    UpgradeBench bench_{GetParam().family, GetParam().via};
    Reports reports_;
};

TEST_P(FirmwareUpgrade, ReportsEveryChunkThenVerifiesBeforeItReportsSuccess) {
    const std::string image = writeImage("image.bin", 0x30000);
    const std::thread::id caller = std::this_thread::get_id();

    EXPECT_TRUE(upgrade(image));

    const kxemu::ProtocolEngine& engine = *bench_.platform_->engine();
    const size_t writes = countOf(engine, Opcode::WriteFlashChunk);
    const size_t reads = countOf(engine, Opcode::ReadFlashChunk);
    ASSERT_GT(writes, 1u);
    const std::vector<Report> reports = reports_.all();
    ASSERT_EQ(reports.size(), 2 + writes + reads + 2);
    EXPECT_EQ(reports[0], (Report{4, kUpgrading, 0}));
    EXPECT_EQ(reports[1], (Report{4, bench_.transferring(), 0}));
    int last = 0;
    for (size_t i = 2; i < 2 + writes; ++i) {
        EXPECT_EQ(reports[i].state, 4);
        EXPECT_EQ(reports[i].message, bench_.transferring());
        EXPECT_GE(reports[i].percent, last);
        last = reports[i].percent;
    }
    EXPECT_EQ(last, 100);
    last = 0;
    for (size_t i = 2 + writes; i < reports.size() - 1; ++i) {
        EXPECT_EQ(reports[i].state, 0);
        EXPECT_EQ(reports[i].message, bench_.verifying());
        EXPECT_GE(reports[i].percent, last);
        last = reports[i].percent;
    }
    EXPECT_EQ(last, 100);
    EXPECT_EQ(reports.back(), (Report{3, kDone, 100}));

    const std::vector<uint8_t> expected = kxemu::patternBytes(0x30000, 0x30000);
    EXPECT_EQ(engine.flash(bench_.flashOffset(), 0x30000), expected);
    for (const kxemu::ExchangeRecord& exchange : engine.exchanges()) {
        EXPECT_EQ(exchange.via, GetParam().via);
    }
    // A synchronous upgrade reports on the caller's thread, an asynchronous one on its own.
    EXPECT_EQ(reports_.allOn(caller, 1), !GetParam().async);
}

TEST_P(FirmwareUpgrade, EveryFlashFaultEndsInAFailureAndNeverInSuccess) {
    const std::string image = writeImage("image.bin", 0x30000);
    const bool quilo = GetParam().family == Family::Quilo;
    const bool sync = !GetParam().async;
    const std::pair<int, std::string> failed{-6, "Upgrade failed!"};
    const struct {
        const char* name;
        kxemu::ProtocolFault fault;
        std::pair<int, std::string> failure;
        bool raises;  // the synchronous transfer raises, which is reported once more
    } cases[] = {
        {"erase", kxemu::eraseFails(), failed, true},
        {"third chunk", kxemu::flashChunkFails(3), failed, true},
        {"read-back", kxemu::readBackFlipsBit(13, 2),
         quilo ? std::pair<int, std::string>{-1, "Verify failed!"} : failed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reports reports;
        // A camera of its own per fault: an asynchronous transfer stays busy a little past its
        // last report, until its thread ends, which the camera's end (before the reports') waits for.
        UpgradeBench bench(GetParam().family, GetParam().via);
        bench.platform_->engine()->script(c.fault);
        const bool result = bench.device_->deviceUpgrade(image, reports.callback(), GetParam().async);
        EXPECT_EQ(result, !sync);
        EXPECT_TRUE(kxtest::eventually([&] { return reports.ended(); }, std::chrono::seconds(30)));
        std::vector<std::pair<int, std::string>> expected{c.failure};
        if (sync && c.raises) {
            expected.emplace_back(-6, "upgrade failed!");
        }
        EXPECT_EQ(reports.failures(), expected);
        const std::vector<Report> all = reports.all();
        EXPECT_TRUE(std::none_of(all.begin(), all.end(), [](const Report& r) { return r.state == 3; }));
        EXPECT_EQ(all.front(), (Report{4, kUpgrading, 0}));
    }
}

INSTANTIATE_TEST_SUITE_P(FamiliesAndTransports, FirmwareUpgrade,
                         ::testing::Values(UpgradeCase{Family::Quilo, Transport::ExtensionUnit, false},
                                           UpgradeCase{Family::Quilo, Transport::ExtensionUnit, true},
                                           UpgradeCase{Family::Quilo, Transport::ControlTransfer, false},
                                           UpgradeCase{Family::Quilo, Transport::ControlTransfer, true},
                                           UpgradeCase{Family::Quilo2, Transport::ExtensionUnit, false},
                                           UpgradeCase{Family::Quilo2, Transport::ExtensionUnit, true},
                                           UpgradeCase{Family::Quilo2, Transport::ControlTransfer, false},
                                           UpgradeCase{Family::Quilo2, Transport::ControlTransfer, true}),
                         nameOf);

TEST(FirmwareUpgradeStart, ASecondUpgradeWhileOneRunsIsBusy) {
    for (Family family : {Family::Quilo, Family::Quilo2}) {
        SCOPED_TRACE(family == Family::Quilo ? "Quilo" : "Quilo2");
        UpgradeBench bench(family, Transport::ExtensionUnit);
        const std::string image = writeImage("image.bin", 0x30000);
        // Slow chunks keep the first upgrade running.
        bench.platform_->engine()->script(kxemu::ProtocolFault{.opcode = static_cast<uint16_t>(Opcode::WriteFlashChunk),
                                                               .times = 100000,
                                                               .delay = std::chrono::milliseconds(2)});
        Reports first;
        ASSERT_TRUE(bench.device_->deviceUpgrade(image, first.callback(), true));

        Reports second;
        EXPECT_FALSE(bench.device_->deviceUpgrade(image, second.callback(), true));
        EXPECT_EQ(second.all(), (std::vector<Report>{{4, kUpgrading, 0}, {-6, "uprgade busy!", 0}}));
        Reports third;
        EXPECT_FALSE(bench.device_->deviceUpgrade(image, third.callback(), false));
        std::vector<Report> synchronous{{4, kUpgrading, 0}};
        if (family == Family::Quilo2) {
            synchronous.push_back({-6, "uprgade busy!", 0});
        }
        EXPECT_EQ(third.all(), synchronous);

        bench.platform_->engine()->clearScript();
        EXPECT_TRUE(kxtest::eventually([&] { return first.ended(); }, std::chrono::seconds(30)));
        EXPECT_EQ(first.all().back(), (Report{3, kDone, 100}));
    }
}

TEST(FirmwareUpgradeStart, ImagesAreCheckedBeforeAnythingIsSent) {
    for (Family family : {Family::Quilo, Family::Quilo2}) {
        SCOPED_TRACE(family == Family::Quilo ? "Quilo" : "Quilo2");
        UpgradeBench bench(family, Transport::ExtensionUnit);
        Reports reports;
        const std::string missing = (kxtest::workingDirectory() / "missing.bin").string();
        EXPECT_EQ(errorOf([&] { bench.device_->deviceUpgrade(missing, reports.callback(), false); }),
                  "getBinSize from (" + missing + ") failed!");
        const std::string empty = writeImage("empty.bin", 0);
        EXPECT_EQ(errorOf([&] { bench.device_->deviceUpgrade(empty, reports.callback(), true); }),
                  "getBinSize from (" + empty + ") failed!");
        EXPECT_TRUE(reports.all().empty());

        // The first-generation chip takes two sizes, which the device checks itself; the second
        // generation leaves it to its protocol, which refuses a size it has no place for.
        const std::string odd = writeImage("odd.bin", 0x10001);
        EXPECT_FALSE(bench.device_->deviceUpgrade(odd, reports.callback(), true));
        const std::vector<Report> refused = family == Family::Quilo
                                                ? std::vector<Report>{{-1, "firmware is not valid!", 0}}
                                                : std::vector<Report>{{4, kUpgrading, 0}, {-6, "uprgade busy!", 0}};
        EXPECT_EQ(reports.all(), refused);
        EXPECT_THROW(bench.device_->deviceUpgrade(writeImage("image.bin", 0x20000), nullptr, false),
                     std::bad_function_call);
        EXPECT_TRUE(bench.platform_->engine()->exchanges().empty());
    }
}

TEST(FirmwareImage, IsReadWholeAndNeverWrittenBack) {
    QuiloFirmware image;
    EXPECT_EQ(image.getData(), nullptr);
    EXPECT_FALSE(image.isValid());
    const struct {
        size_t size;
        bool valid;
    } cases[] = {{0x20000, true}, {0x30000, true}, {0x10000, false}, {0x30001, false}, {1, false}};
    for (const auto& c : cases) {
        image.load(writeImage("image.bin", c.size).c_str());
        EXPECT_EQ(image.getSize(), c.size);
        EXPECT_EQ(image.isValid(), c.valid) << c.size;
    }
    EXPECT_EQ(image.getData()[0], kxemu::patternBytes(1, 1)[0]);
    EXPECT_THROW(image.load(nullptr), invalid_value_exception);

    kxtest::LogCapture log;
    EXPECT_EQ(errorOf([&] { image.saveToFile(); }), "saveToFile");
    EXPECT_EQ(log.find("saveToFile  is not support ", google::GLOG_ERROR).size(), 1u);
}

}  // namespace
}  // namespace libkxsensor
