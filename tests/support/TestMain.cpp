#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kxtest/TestDirectory.hpp"

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    kxtest::workingDirectory();  // enter the fresh directory before any test code runs
    return RUN_ALL_TESTS();
}
