// The QP2000 chip: configuration fields served from a host copy of the flash block, the
// software-align sets rewritten inside their flash block, firmware offsets.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EmulatedCamera.hpp"
#include "TransferRecorder.hpp"
#include "common/Types.hpp"
#include "core/command/VendorUsbHostProtocolForQP2000.hpp"
#include "kxtest/Eventually.hpp"
#include "kxtest/LogCapture.hpp"

namespace libkxsensor {
namespace {

using kxemu::ProtocolFault;
using kxtest::Report;
using kxtest::Via;
using Qp2000 = VendorUsbHostProtocolForQP2000;

constexpr uint32_t kConfig = kxemu::kConfigBlockAddress;
constexpr uint32_t kAlign = kxemu::kAlignBlockAddress;
constexpr uint32_t kSetSize = kxemu::kAlignSetSize;

ProtocolFault refuse(uint16_t opcode, unsigned skip = 0) {
    return ProtocolFault{.opcode = opcode, .skip = skip, .errorCode = 0x8009, .errorText = "refused"};
}

std::vector<uint8_t> le32(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

class Qp2000Protocol : public testing::TestWithParam<Via> {
protected:
    kxtest::EmulatedCamera camera{GetParam()};
    std::shared_ptr<Qp2000> protocol = camera.make<Qp2000>();
    const std::vector<uint8_t> originalConfig = camera.engine->flash(kConfig, 0x10000);
    const std::vector<uint8_t> originalAlign = camera.engine->flash(kAlign, 0x10000);

    size_t count(uint16_t opcode) const {
        const auto exchanges = camera.engine->exchanges();
        return static_cast<size_t>(std::count_if(exchanges.begin(), exchanges.end(),
                                                 [&](const kxemu::ExchangeRecord& e) { return e.opcode == opcode; }));
    }
    std::optional<int32_t> property(uint32_t id) {
        int32_t value = 0;
        KXIntPropertyRange range{-1, -1, -1, -1, -1};
        if (!protocol->getPropertyValue(id, &value, &range)) {
            return std::nullopt;
        }
        if (Qp2000::findConfigField(id)) {
            EXPECT_EQ(range.cur, -1) << "a field leaves the range as it was";
        }
        return value;
    }
    size_t blockReadChunks() const { return GetParam() == Via::ExtensionUnit ? 66 : 133; }
};

TEST_P(Qp2000Protocol, FirstFieldRequestLoadsTheBlockOnceAndFieldsAreReadFromIt) {
    EXPECT_EQ(property(KX_DEVICE_PROPERTY_FAN_WORK_MODE_CONFIG_INT), 1);
    EXPECT_EQ(count(25), blockReadChunks());
    EXPECT_EQ(kxtest::fieldsOf(camera.engine->exchanges().front().payload).front(), kConfig);

    EXPECT_EQ(property(KX_DEVICE_PROPERTY_TEC_MAX_CURRENT_CONFIG_INT), 1200);
    uint8_t serial[16] = {};
    uint32_t size = sizeof serial;
    ASSERT_TRUE(protocol->getStructuredData(KX_DATA_TYPE_DEVICE_SERIAL_NUMBER, serial, &size));
    EXPECT_EQ(size, 12u);
    EXPECT_STREQ(reinterpret_cast<const char*>(serial), "T0001");
    EXPECT_EQ(count(25), blockReadChunks()) << "no second load";
    EXPECT_EQ(count(1) + count(3), 0u) << "fields never ask the device";

    // Other ids reach the device.
    EXPECT_EQ(property(KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT), 5);
    EXPECT_EQ(count(1), 1u);
}

TEST_P(Qp2000Protocol, FieldWriteRewritesTheWholeBlockAndTheCacheKeepsIt) {
    ASSERT_TRUE(protocol->setPropertyValue(KX_DEVICE_PROPERTY_TEC_MAX_CURRENT_CONFIG_INT, 5));
    std::vector<uint8_t> expected = originalConfig;
    std::copy_n(le32(5).begin(), 4, expected.begin() + 148);
    EXPECT_EQ(camera.engine->flash(kConfig, 0x10000), expected);
    const auto exchanges = camera.engine->exchanges();
    const auto erase = std::find_if(exchanges.begin(), exchanges.end(), [](const auto& e) { return e.opcode == 13; });
    ASSERT_NE(erase, exchanges.end());
    EXPECT_EQ(kxtest::fieldsOf(erase->payload), (std::vector<uint32_t>{kConfig, 0x10000}));

    camera.engine->clearLog();
    EXPECT_EQ(property(KX_DEVICE_PROPERTY_TEC_MAX_CURRENT_CONFIG_INT), 5);
    EXPECT_TRUE(camera.engine->exchanges().empty());
}

TEST_P(Qp2000Protocol, StructuredFieldsAreCheckedAndBaselineIsAlwaysAskedOfTheDevice) {
    kxtest::LogCapture log;
    const std::vector<uint8_t> tooLong(13, 'x');
    EXPECT_FALSE(protocol->setStructuredData(KX_DATA_TYPE_DEVICE_SERIAL_NUMBER, tooLong.data(), 13));
    EXPECT_TRUE(camera.engine->exchanges().empty());
    EXPECT_TRUE(log.lines().empty());

    const std::vector<uint8_t> baseline = kxemu::patternBytes(8, 77);
    ASSERT_TRUE(protocol->setStructuredData(KX_DATA_TYPE_BASELINE_CALIBRATION_PARA, baseline.data(), 8));
    EXPECT_EQ(camera.engine->flash(kConfig + 16388, 8), baseline);
    EXPECT_EQ(count(4), 0u);

    uint8_t read[8] = {};
    uint32_t size = sizeof read;
    ASSERT_TRUE(protocol->getStructuredData(KX_DATA_TYPE_BASELINE_CALIBRATION_PARA, read, &size));
    EXPECT_EQ(std::vector<uint8_t>(read, read + size), camera.engine->structuredData(1002));
    EXPECT_EQ(count(3), 1u);

    uint8_t small[4];
    size = sizeof small;
    EXPECT_THROW(protocol->getStructuredData(KX_DATA_TYPE_DEVICE_PRODUCT_NUMBER, small, &size), io_exception);
}

TEST_P(Qp2000Protocol, FailedLoadIsReportedAndTheNextRequestReadsTheBlockAgain) {
    camera.engine->script(refuse(25, 3));
    kxtest::LogCapture log;
    EXPECT_EQ(property(KX_DEVICE_PROPERTY_FAN_WORK_MODE_CONFIG_INT), std::nullopt);
    EXPECT_TRUE(log.contains("send cmd read flash failed "));
    EXPECT_EQ(count(25), 4u);

    kxtest::TransferRecorder recorder;
    camera.engine->script(refuse(25));
    EXPECT_FALSE(protocol->getRawData(KX_RAW_DATA_HARDWARE_DISTORTION_PARA, recorder.reads(), false));
    EXPECT_TRUE(log.contains("init config data error !"));
    EXPECT_EQ(recorder.reports(), std::vector<Report>{kxtest::read(KX_DATA_TRAN_ERR_OTHER, 0, 0, 0)});

    EXPECT_EQ(property(KX_DEVICE_PROPERTY_FAN_WORK_MODE_CONFIG_INT), 1);
    EXPECT_EQ(count(25), 5u + blockReadChunks());
}

TEST_P(Qp2000Protocol, FailedFieldWriteRaisesAndRollsTheCacheBack) {
    camera.engine->script(refuse(13));
    EXPECT_THROW(protocol->setPropertyValue(KX_DEVICE_PROPERTY_TEC_MAX_CURRENT_CONFIG_INT, 5), io_exception);
    camera.engine->clearLog();
    EXPECT_EQ(property(KX_DEVICE_PROPERTY_TEC_MAX_CURRENT_CONFIG_INT), 1200);
    EXPECT_TRUE(camera.engine->exchanges().empty()) << "the cache stays loaded";
    EXPECT_EQ(camera.engine->flash(kConfig, 0x10000), originalConfig);
}

TEST_P(Qp2000Protocol, RawFieldsComeFromTheCacheAndOtherIdsFromTheDevice) {
    kxtest::TransferRecorder field;
    ASSERT_TRUE(protocol->getRawData(KX_RAW_DATA_HARDWARE_DISTORTION_PARA, field.reads(), true));
    ASSERT_TRUE(kxtest::waitUntilIdle(*protocol));
    EXPECT_EQ(field.reports(), (std::vector<Report>{kxtest::read(0, 352, 0, 352), kxtest::read(2, 0, 352, 352)}));
    EXPECT_EQ(field.bytes(), camera.engine->flash(kConfig + 8192, 352));

    kxtest::TransferRecorder align;
    ASSERT_TRUE(protocol->getRawData(KX_RAW_DATA_SOFTWARE_ALIGN_PARA_1, align.reads(), false));
    EXPECT_EQ(align.bytes(), camera.engine->flash(kAlign + kSetSize, kSetSize));
    EXPECT_EQ(align.reports().back(), kxtest::read(2, 0, kSetSize, kSetSize));

    camera.engine->clearLog();
    kxtest::TransferRecorder device;
    ASSERT_TRUE(protocol->getRawData(KX_RAW_DATA_DEPTH_CONFIG_PARA, device.reads(), false));
    EXPECT_EQ(device.bytes(), camera.engine->rawData(kxemu::kDepthConfigId));
    EXPECT_EQ(count(17), 1u);
    EXPECT_EQ(count(19), 1u);
}

TEST_P(Qp2000Protocol, RawFieldWritesPatchTheBlockAndRefuseMoreThanTheField) {
    kxtest::LogCapture log;
    kxtest::TransferRecorder tooLarge;
    const std::vector<uint8_t> bytes = kxemu::patternBytes(353, 5);
    EXPECT_FALSE(
        protocol->setRawData(KX_RAW_DATA_HARDWARE_DISTORTION_PARA, bytes.data(), 353, tooLarge.writes(), true));
    EXPECT_TRUE(log.contains("the dataLen too large !"));
    EXPECT_EQ(tooLarge.reports(), std::vector<Report>{kxtest::wrote(KX_DATA_TRAN_ERR_OTHER, 0)});

    kxtest::TransferRecorder written;
    ASSERT_TRUE(protocol->setRawData(KX_RAW_DATA_HARDWARE_ALIGN_PARA_2, bytes.data(), 120, written.writes(), true));
    // The cache answers while the background write runs.
    EXPECT_EQ(property(KX_DEVICE_PROPERTY_FAN_WORK_MODE_CONFIG_INT), 1);
    ASSERT_TRUE(kxtest::waitUntilIdle(*protocol));
    EXPECT_EQ(written.reports().back(), kxtest::wrote(KX_DATA_TRAN_STAT_DONE, 100));
    EXPECT_EQ(camera.engine->flash(kConfig + 4096 + 240, 120),
              std::vector<uint8_t>(bytes.begin(), bytes.begin() + 120));
}

TEST_P(Qp2000Protocol, AlignSetIsRewrittenInsideItsBlock) {
    const std::vector<uint8_t> set = kxemu::patternBytes(kSetSize, 42);
    kxtest::TransferRecorder recorder;
    ASSERT_TRUE(
        protocol->setRawData(KX_RAW_DATA_SOFTWARE_ALIGN_PARA_2, set.data(), kSetSize, recorder.writes(), false));

    std::vector<uint8_t> expected = originalAlign;
    std::copy(set.begin(), set.end(), expected.begin() + 2 * kSetSize);
    EXPECT_EQ(camera.engine->flash(kAlign, 0x10000), expected);

    // The read phase fills 0 to 50, the write phase 50 to 100, done comes last.
    const std::vector<Report> reports = recorder.reports();
    const auto middle = std::find(reports.begin(), reports.end(), kxtest::wrote(0, 50));
    ASSERT_NE(middle, reports.end());
    for (auto it = reports.begin(); it != reports.end(); ++it) {
        EXPECT_GE(it->state, 0);
        EXPECT_LE(it->percent, it <= middle ? 50 : 100);
        EXPECT_GE(it->percent, it <= middle ? 0 : 50);
    }
    EXPECT_EQ(reports.back(), kxtest::wrote(KX_DATA_TRAN_STAT_DONE, 100));
}

TEST_P(Qp2000Protocol, AlignWriteLargerThanItsSetIsRefused) {
    const std::vector<uint8_t> tooLarge(kSetSize + 1, 1);
    kxtest::TransferRecorder recorder;
    const kxtest::CallOutcome outcome = kxtest::outcomeOf([&] {
        return protocol->setRawData(KX_RAW_DATA_SOFTWARE_ALIGN_PARA, tooLarge.data(), kSetSize + 1, recorder.writes(),
                                    false);
    });
    EXPECT_EQ(outcome.error, "Request failed, statusCode: 4, msg: data size too large!");
    EXPECT_EQ(recorder.reports(), std::vector<Report>{kxtest::wrote(KX_DATA_TRAN_ERR_OTHER, 0)});
    EXPECT_TRUE(camera.engine->exchanges().empty());
    EXPECT_EQ(camera.engine->flash(kAlign, 0x10000), originalAlign);
}

TEST_P(Qp2000Protocol, BlockThatWasNotReadWholeIsNeverWrittenBack) {
    camera.engine->script(refuse(25, 5));
    const std::vector<uint8_t> set = kxemu::patternBytes(kSetSize, 43);
    kxtest::TransferRecorder recorder;
    EXPECT_THROW(
        protocol->setRawData(KX_RAW_DATA_SOFTWARE_ALIGN_PARA_1, set.data(), kSetSize, recorder.writes(), false),
        io_exception);
    EXPECT_EQ(recorder.reports().back(), kxtest::wrote(KX_DATA_TRAN_ERR_TRAN_FAILED, 0));
    EXPECT_EQ(count(13) + count(14), 0u);
    EXPECT_EQ(camera.engine->flash(kAlign, 0x10000), originalAlign);
}

struct Qp2000Image {
    uint32_t size;
    std::optional<uint32_t> offset;
};

void PrintTo(const Qp2000Image& c, std::ostream* os) { *os << c.size; }

class Qp2000Upgrade : public testing::TestWithParam<Qp2000Image> {};

TEST_P(Qp2000Upgrade, ImageGoesToItsOffsetAndTheCacheIsReadAgain) {
    kxtest::EmulatedCamera camera(Via::ExtensionUnit);
    auto protocol = camera.make<Qp2000>();
    int32_t value = 0;
    KXIntPropertyRange range{};
    ASSERT_TRUE(protocol->getPropertyValue(KX_DEVICE_PROPERTY_FAN_WORK_MODE_CONFIG_INT, &value, &range));

    const std::vector<uint8_t> image = kxemu::patternBytes(GetParam().size, 99);
    kxtest::TransferRecorder recorder;
    kxtest::LogCapture log;
    const bool result = protocol->upgradeFirmware(image.data(), GetParam().size, recorder.writes(), true);
    if (!GetParam().offset) {
        EXPECT_FALSE(result);
        EXPECT_TRUE(log.contains("UpdateFirmware error fileSize:" + std::to_string(GetParam().size)));
        EXPECT_TRUE(recorder.reports().empty());
        return;
    }
    ASSERT_TRUE(result);
    ASSERT_TRUE(kxtest::waitUntilIdle(*protocol));
    EXPECT_EQ(recorder.reports().back(), kxtest::wrote(KX_DATA_TRAN_STAT_DONE, 100));
    EXPECT_EQ(camera.engine->flash(*GetParam().offset, GetParam().size), image);

    camera.engine->clearLog();
    ASSERT_TRUE(protocol->getPropertyValue(KX_DEVICE_PROPERTY_FAN_WORK_MODE_CONFIG_INT, &value, &range));
    EXPECT_FALSE(camera.engine->exchanges().empty()) << "the block is read again";
    const std::vector<uint8_t> field = camera.engine->flash(kConfig + 144, 4);
    EXPECT_EQ(static_cast<uint32_t>(value), kxtest::fieldsOf(field).front());
}

INSTANTIATE_TEST_SUITE_P(SizeTable, Qp2000Upgrade,
                         testing::Values(Qp2000Image{0x20000, 0x20000}, Qp2000Image{0x30000, 0x10000},
                                         Qp2000Image{0x10000, std::nullopt}, Qp2000Image{0x20001, std::nullopt}),
                         [](const testing::TestParamInfo<Qp2000Image>& info) {
                             return "Size" + std::to_string(info.param.size);
                         });

// A synchronous field write while a background transfer of the same protocol object runs: it
// must not erase and program the configuration block between the transfer's chunks, so it is
// refused as busy, and the flash ends as the background transfer alone leaves it.
struct BackgroundTransfer {
    const char* name;
    // Starts the transfer; true when it started.
    std::function<bool(Qp2000&, const TransferProgressCallback&)> start;
    // The flash from 0x10000 to 0x80000 after it, from the flash before.
    std::function<void(std::vector<uint8_t>&)> apply;
};
struct FieldWrite {
    const char* name;
    std::function<bool(Qp2000&)> write;
};
struct BusyCase {
    BackgroundTransfer background;
    FieldWrite field;
};

void PrintTo(const BusyCase& c, std::ostream* os) { *os << c.background.name << "/" << c.field.name; }

const std::vector<uint8_t> kFieldBytes = kxemu::patternBytes(120, 61);
const std::vector<uint8_t> kAlignSet = kxemu::patternBytes(kSetSize, 62);
const std::vector<uint8_t> kImage = kxemu::patternBytes(0x30000, 63);

const BackgroundTransfer kFieldTransfer{
    "FieldWrite",
    [](Qp2000& protocol, const TransferProgressCallback& report) {
        return protocol.setRawData(KX_RAW_DATA_HARDWARE_ALIGN_PARA_1, kFieldBytes.data(), 120, report, true);
    },
    [](std::vector<uint8_t>& flash) { std::copy(kFieldBytes.begin(), kFieldBytes.end(), flash.begin() + 4216); }};
const BackgroundTransfer kAlignTransfer{
    "AlignRewrite",
    [](Qp2000& protocol, const TransferProgressCallback& report) {
        return protocol.setRawData(KX_RAW_DATA_SOFTWARE_ALIGN_PARA_1, kAlignSet.data(), kSetSize, report, true);
    },
    [](std::vector<uint8_t>& flash) {
        std::copy(kAlignSet.begin(), kAlignSet.end(), flash.begin() + (kAlign - kConfig) + kSetSize);
    }};
const BackgroundTransfer kUpgrade{
    "Upgrade",
    [](Qp2000& protocol, const TransferProgressCallback& report) {
        return protocol.upgradeFirmware(kImage.data(), 0x30000, report, true);
    },
    [](std::vector<uint8_t>& flash) { std::copy(kImage.begin(), kImage.end(), flash.begin()); }};

const FieldWrite kPropertyWrite{"Property", [](Qp2000& protocol) {
                                    return protocol.setPropertyValue(KX_DEVICE_PROPERTY_TEC_MAX_CURRENT_CONFIG_INT, 5);
                                }};
const FieldWrite kStructuredWrite{"StructuredData", [](Qp2000& protocol) {
                                      const std::vector<uint8_t> number = kxemu::patternBytes(12, 64);
                                      return protocol.setStructuredData(KX_DATA_TYPE_DEVICE_PRODUCT_NUMBER,
                                                                        number.data(), 12);
                                  }};

class Qp2000BusyFlash : public testing::TestWithParam<BusyCase> {};

TEST_P(Qp2000BusyFlash, FieldWriteDuringABackgroundTransferIsRefused) {
    kxtest::EmulatedCamera camera(Via::ExtensionUnit);
    auto protocol = camera.make<Qp2000>();
    std::vector<uint8_t> expected = camera.engine->flash(kConfig, kAlign + 0x10000 - kConfig);
    GetParam().background.apply(expected);

    // The transfer waits inside its first report past the middle, with flash written already.
    std::atomic<bool> paused{false};
    std::atomic<bool> resume{false};
    kxtest::TransferRecorder recorder;
    recorder.onReport([&](const Report& report) {
        if (report.state == KX_DATA_TRAN_STAT_TRANSFERRING && report.percent > 50 && !paused.exchange(true)) {
            kxtest::eventually([&] { return resume.load(); }, std::chrono::seconds(20));
        }
    });
    ASSERT_TRUE(GetParam().background.start(*protocol, recorder.writes()));
    ASSERT_TRUE(kxtest::eventually([&] { return paused.load(); }, std::chrono::seconds(20)));

    kxtest::LogCapture log;
    EXPECT_FALSE(GetParam().field.write(*protocol));
    EXPECT_EQ(log.find("Request failed, statusCode: 3, msg: Data transer busy!", google::GLOG_ERROR).size(), 1u);
    resume = true;
    ASSERT_TRUE(kxtest::waitUntilIdle(*protocol));
    EXPECT_EQ(recorder.reports().back(), kxtest::wrote(KX_DATA_TRAN_STAT_DONE, 100));
    EXPECT_TRUE(camera.engine->flash(kConfig, kAlign + 0x10000 - kConfig) == expected) << "flash differs";
}

INSTANTIATE_TEST_SUITE_P(Table, Qp2000BusyFlash,
                         testing::Values(BusyCase{kFieldTransfer, kPropertyWrite},
                                         BusyCase{kFieldTransfer, kStructuredWrite},
                                         BusyCase{kAlignTransfer, kPropertyWrite},
                                         BusyCase{kAlignTransfer, kStructuredWrite}, BusyCase{kUpgrade, kPropertyWrite},
                                         BusyCase{kUpgrade, kStructuredWrite}),
                         [](const testing::TestParamInfo<BusyCase>& info) {
                             return std::string(info.param.background.name) + info.param.field.name;
                         });

TEST(Qp2000Fields, TableOfIds) {
    const struct {
        uint32_t id;
        std::optional<Qp2000::ConfigField> field;
    } cases[] = {
        {71, Qp2000::ConfigField{148, 4}},
        {72, Qp2000::ConfigField{144, 4}},
        {1002, Qp2000::ConfigField{16388, 8}},
        {1035, Qp2000::ConfigField{48, 12}},
        {1036, Qp2000::ConfigField{60, 12}},
        {4005, Qp2000::ConfigField{4096, 120}},
        {4007, Qp2000::ConfigField{8192, 352}},
        {4009, Qp2000::ConfigField{4096, 120}},
        {4010, Qp2000::ConfigField{4216, 120}},
        {4014, Qp2000::ConfigField{4696, 120}},
        {4006, std::nullopt},
        {4008, std::nullopt},
        {70, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto field = Qp2000::findConfigField(c.id);
        ASSERT_EQ(field.has_value(), c.field.has_value()) << c.id;
        if (field) {
            EXPECT_EQ(field->offset, c.field->offset) << c.id;
            EXPECT_EQ(field->size, c.field->size) << c.id;
        }
    }
    EXPECT_EQ(Qp2000::softwareAlignSet(4006), 0u);
    EXPECT_EQ(Qp2000::softwareAlignSet(4016), 0u);
    EXPECT_EQ(Qp2000::softwareAlignSet(4021), 5u);
    EXPECT_EQ(Qp2000::softwareAlignSet(4015), std::nullopt);
    EXPECT_EQ(Qp2000::softwareAlignSet(4022), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(BothTransports, Qp2000Protocol, testing::Values(Via::ExtensionUnit, Via::ControlTransfer),
                         [](const testing::TestParamInfo<Via>& info) { return kxtest::viaName(info.param); });

}  // namespace
}  // namespace libkxsensor
