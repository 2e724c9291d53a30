// The constant tables: USB status and version names, four-character codes, product ids.
#include <algorithm>

#include <gtest/gtest.h>

#include "common/Constants.hpp"

namespace libkxsensor {
namespace {

bool listed(const std::vector<uint16_t>& list, uint16_t pid) {
    return std::find(list.begin(), list.end(), pid) != list.end();
}

// The size, both ends and the missing neighbours 1 and -14 check the range without naming each
// row.
TEST(ConstantTables, UsbStatusNamesCoverZeroToMinusThirteen) {
    EXPECT_EQ(usbStatusNames.size(), 14u);
    EXPECT_EQ(usbStatusNames.at(0), "KX_USB_STATUS_SUCCESS");
    EXPECT_EQ(usbStatusNames.at(-9), "KX_USB_STATUS_PIPE");
    EXPECT_EQ(usbStatusNames.at(-13), "KX_USB_STATUS_OTHER");
    EXPECT_EQ(usbStatusNames.count(-14), 0u);
    EXPECT_EQ(usbStatusNames.count(1), 0u);
}

// The lookup is exact: 0x0201 has no row and is not rounded down to "2.0".
TEST(ConstantTables, UsbSpecNames) {
    EXPECT_EQ(usbSpecNames.size(), 8u);
    EXPECT_EQ(usbSpecNames.at(0x0200), "2.0");
    EXPECT_EQ(usbSpecNames.at(0x0320), "3.2");
    EXPECT_EQ(usbSpecNames.at(0), "Undefined");
    EXPECT_EQ(usbSpecNames.count(0x0201), 0u);
}

// The first character goes into the highest byte and a short code is filled up with 0x20. "Y8"
// becomes 0x59, 0x38, 0x20, 0x20, which is 0x59382020. Filling with zeros would give 0x59380000
// and miss the key that fourccToFormat uses.
TEST(ConstantTables, FourccPackingPadsWithBlanks) {
    EXPECT_EQ(packFourcc("YUY2"), 0x59555932u);
    EXPECT_EQ(packFourcc("Y8"), 0x59382020u);
    EXPECT_EQ(packFourcc("Y16"), 0x59313620u);
    EXPECT_EQ(packFourcc("GRAY"), 0x47524159u);
}

TEST(ConstantTables, FourccToFormatByKeyAndByValue) {
    EXPECT_EQ(fourccToFormat.size(), 15u);
    EXPECT_EQ(fourccToFormat.at(0x59555932u), KX_FORMAT_YUYV);
    EXPECT_EQ(fourccToFormat.at(0x59382020u), KX_FORMAT_Y8);
    EXPECT_EQ(fourccToFormat.at(packFourcc("GRAY")), KX_FORMAT_GRAY);
    EXPECT_EQ(fourccToFormat.count(packFourcc("ABCD")), 0u);

    // Searches the table backwards, from format to code, and stops at the first row in iteration
    // order.
    auto codeOf = [](kx_format format) {
        return std::find_if(fourccToFormat.begin(), fourccToFormat.end(),
                            [format](const auto& row) { return row.second == format; });
    };
    EXPECT_EQ(codeOf(KX_FORMAT_MJPG)->first, packFourcc("MJPG"));
    // The code "YUY2" leads to KX_FORMAT_YUYV, so KX_FORMAT_YUY2 itself stands in no row.
    EXPECT_EQ(codeOf(KX_FORMAT_YUY2), fourccToFormat.end());
    for (const auto& [code, format] : fourccToFormat) {
        // If two codes led to the same format, codeOf would return the first row for both, and the
        // comparison would fail when the loop reached the second. The result needs no check
        // against end() because the format was just read from the table.
        EXPECT_EQ(codeOf(format)->first, code) << "format listed twice: " << format;
    }
}

TEST(ConstantTables, ProductIdLists) {
    EXPECT_EQ(quiloUvcPids.size(), 11u);
    EXPECT_EQ(quiloUvcPids.front(), 0x0100);
    EXPECT_TRUE(listed(quiloUvcPids, 0x0100));
    EXPECT_FALSE(listed(quiloUvc05xxPids, 0x0100));
    EXPECT_TRUE(listed(quiloUvcPids, 0x0508));
    EXPECT_TRUE(listed(quiloUvc05xxPids, 0x0508));
    for (uint16_t pid : quiloUvc05xxPids) {
        EXPECT_TRUE(listed(quiloUvcPids, pid));
    }
    // Comparing whole vectors fixes the order of the ids as well as their values.
    EXPECT_EQ(bootDevicePids, (std::vector<uint16_t>{0x0501, 0x0401}));
    EXPECT_EQ(bellwickPids, (std::vector<uint16_t>{0x0630}));
    EXPECT_EQ(quilo2Pids, (std::vector<uint16_t>{0x0660}));
    EXPECT_EQ(tofDevicePids, (std::vector<uint16_t>{0x053E, 0x062E, 0x0635, 0x0638, 0x0668}));

    // Apart from the 05xx sub-list, no product id stands in two lists.
    const std::vector<const std::vector<uint16_t>*> classLists = {&quiloUvcPids, &bootDevicePids, &bellwickPids,
                                                                  &quilo2Pids, &tofDevicePids};
    for (size_t i = 0; i < classLists.size(); ++i) {
        // Starting at i + 1 compares each pair of lists once and never a list with itself; five
        // lists give ten pairs.
        for (size_t j = i + 1; j < classLists.size(); ++j) {
            for (uint16_t pid : *classLists[i]) {
                EXPECT_FALSE(listed(*classLists[j], pid)) << std::hex << pid;
            }
        }
    }
}

}  // namespace
}  // namespace libkxsensor
