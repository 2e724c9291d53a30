// GUID memory layout, subtype codes and ordering.
#include <cstring>

#include <gtest/gtest.h>

#include "platform/winapi/base/Guid.hpp"

namespace winapi {
namespace {

TEST(Guid, HasTheWindowsMemoryLayout) {
    // A media subtype made from a four-character code carries the code in its first four bytes.
    constexpr GUID yuy2 = guid("32595559-0000-0010-8000-00aa00389b71");
    unsigned char bytes[16];
    std::memcpy(bytes, &yuy2, sizeof bytes);
    EXPECT_EQ(std::memcmp(bytes, "YUY2", 4), 0);
    EXPECT_EQ(bytes[4], 0x00);
    EXPECT_EQ(bytes[6], 0x10);  // Data3 low byte first
    EXPECT_EQ(bytes[8], 0x80);  // Data4 as written
    EXPECT_EQ(bytes[15], 0x71);
    EXPECT_EQ(guidText(yuy2), "{32595559-0000-0010-8000-00aa00389b71}");
}

TEST(Guid, OrdersAndComparesByValue) {
    constexpr GUID a = guid("00000001-0000-0000-0000-000000000000");
    constexpr GUID b = guid("00000001-0000-0000-0000-000000000001");
    EXPECT_TRUE(GuidLess{}(a, b));
    EXPECT_FALSE(GuidLess{}(b, a));
    EXPECT_FALSE(GuidLess{}(a, a));
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(guid("ABCDEF01-2345-6789-ABCD-EF0123456789") == guid("abcdef01-2345-6789-abcd-ef0123456789"));
}

}  // namespace
}  // namespace winapi
