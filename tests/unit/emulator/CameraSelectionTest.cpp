#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kxemu/CameraSelection.hpp"

namespace kxemu {
namespace {

TEST(CameraSelection, MakesEachFamilysCameraWithItsIdsSerialsAndOwnPort) {
    const std::vector<CameraDescription> cameras =
        parseCameraSelection("quilo, quilo2::QII0042,tof:0x0638 ,quilo:0637, bellwick,boot:401");
    ASSERT_EQ(cameras.size(), 6u);
    const CameraDescription& quilo = cameras[0];
    EXPECT_EQ(quilo.name, "Quilo");
    EXPECT_EQ(quilo.devices.at(0).pid, 0x0636);
    EXPECT_EQ(quilo.devices.at(0).serial, "QL0001");
    EXPECT_EQ(quilo.hubs.at(0).location, (UsbLocation{1, {1}}));
    EXPECT_EQ(cameras[1].devices.at(0).pid, 0x0660);
    EXPECT_EQ(cameras[1].devices.at(0).serial, "QII0042");
    EXPECT_EQ(cameras[1].devices.at(0).location, (UsbLocation{1, {2}}));
    EXPECT_EQ(cameras[2].devices.at(0).pid, 0x0638);
    EXPECT_EQ(cameras[2].devices.at(0).serial, "TOF0001");
    EXPECT_EQ(cameras[3].devices.at(0).pid, 0x0637);
    EXPECT_EQ(cameras[3].devices.at(0).serial, "QL0002");
    EXPECT_EQ(cameras[4].devices.at(0).serial, "BW0001");
    EXPECT_EQ(cameras[5].devices.at(0).pid, 0x0401);
    EXPECT_EQ(cameras[5].devices.at(0).serial, "");
    EXPECT_EQ(cameras[5].devices.at(0).location, (UsbLocation{1, {6}}));
}

TEST(CameraSelection, NothingSelectedGivesNoCamera) {
    EXPECT_TRUE(parseCameraSelection("").empty());
    EXPECT_TRUE(parseCameraSelection("  ").empty());
}

TEST(CameraSelection, RefusesWhatItCannotMakeNamingTheEntry) {
    for (const char* text : {"quilo,webcam", "quilo,", "tof:0xZZ", "tof:0x10000", "boot::B1", "quilo:0632:QL1:x"}) {
        EXPECT_THROW(parseCameraSelection(text), std::invalid_argument) << text;
    }
    try {
        parseCameraSelection("quilo, webcam:0x1");
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("\"webcam:0x1\""), std::string::npos) << e.what();
    }
    std::string many = "boot";
    for (size_t i = 1; i <= kMaxSelectedCameras; ++i) {
        many += ",boot";
    }
    EXPECT_THROW(parseCameraSelection(many), std::invalid_argument);
}

}  // namespace
}  // namespace kxemu
