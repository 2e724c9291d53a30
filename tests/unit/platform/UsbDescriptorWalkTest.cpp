// The walk of descriptors packed in extra bytes stops at lengths that cannot be right.
#include <gtest/gtest.h>

#include "platform/libusb/UsbDeviceLibusb.hpp"

namespace {

using libkxsensor::pal::appendPackedDescriptors;
using libkxsensor::pal::UsbDescriptor;

// Feeds packed bytes to appendPackedDescriptors and compares what it appends with the lengths
// expected. The running offset ties each descriptor to its place in the input, so the ones taken
// must follow one another from byte 0 without gaps.
TEST(UsbDescriptorWalk, StopsAtLengthsThatCannotBeRight) {
    struct Case {
        const char* name;
        std::vector<uint8_t> extra;
        // The first byte of a descriptor counts itself: {3, 0x24, 1, 9, 0x24, 1} gives 3, then a 9
        // with three bytes left, which ends the walk.
        std::vector<size_t> lengths;  // of the descriptors taken
    } cases[] = {
        {"two whole descriptors", {3, 0x24, 1, 5, 0x24, 2, 3, 4}, {3, 5}},
        {"zero length", {3, 0x24, 1, 0, 0x24, 9, 9}, {3}},
        {"length one", {1, 0x24, 4, 0x24, 0, 0}, {}},
        {"runs past the end", {3, 0x24, 1, 9, 0x24, 1}, {3}},
        {"a lone byte left", {2, 0x24, 2}, {2}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<UsbDescriptor> descriptors;
        appendPackedDescriptors(c.extra.data(), static_cast<int>(c.extra.size()), descriptors);
        // Must stop the test on a mismatch, since the loop below indexes lengths by the number of
        // descriptors.
        ASSERT_EQ(descriptors.size(), c.lengths.size());
        size_t offset = 0;
        for (size_t i = 0; i < descriptors.size(); ++i) {
            EXPECT_EQ(descriptors[i].length, c.lengths[i]);
            EXPECT_EQ(descriptors[i].type, 0x24);
            EXPECT_EQ(descriptors[i].data,
                      std::vector<uint8_t>(c.extra.begin() + offset, c.extra.begin() + offset + c.lengths[i]));
            offset += c.lengths[i];
        }
    }
}

}  // namespace
