// The test main: GoogleMock set-up, a fixed time zone and a fresh working directory.
#include <cstdlib>
#include <ctime>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kxtest/TestDirectory.hpp"

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    // Log time stamps read the time zone on every line. With TZ unset the C library replaces its
    // copy of the zone's name each time, a race between logging threads that no lock it shows
    // ThreadSanitizer guards; with TZ set (to the same local zone) it keeps the copy.
    setenv("TZ", ":/etc/localtime", 0);
    tzset();
    kxtest::workingDirectory();  // enter the fresh directory before any test code runs
    return RUN_ALL_TESTS();
}
