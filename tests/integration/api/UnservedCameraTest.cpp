#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <kavrix/KavrixSDK.h>

#include "PlatformBedTest.hpp"
#include "common/Constants.hpp"
#include "core/DeviceManager.hpp"
#include "impl/FlatHandles.hpp"

namespace libkxsensor {
namespace {

// A camera that the manager lists but no device class serves opens to nothing: the flat
// interface hands out no handle around the empty device.
class UnservedCamera : public kxtest::PlatformBedTest {};

TEST_F(UnservedCamera, OpensToNoHandleAndARecord) {
    emulator_->attach(kxemu::quiloCamera({1, {1}}, "QL0001"));
    platform_ = pal::createPlatform();
    {
        auto manager = std::make_shared<DeviceManager>(platform_, std::vector<DeviceFamily>{{quiloUvcPids, {}}});
        kx_device_list list{manager, manager->getDeviceInfoList()};
        ASSERT_EQ(list.infos.size(), 1u);
        kx_error* error = nullptr;
        EXPECT_EQ(kx_get_device(&list, 0, &error), nullptr);
        ASSERT_NE(error, nullptr);
        EXPECT_STREQ(kx_error_message(error), "No device class serves this camera!");
        EXPECT_EQ(kx_error_exception_type(error), KX_EXCEPTION_TYPE_UNSUPPORTED_OPERATION);
        kx_delete_error(error);
    }
}

}  // namespace
}  // namespace libkxsensor
