/*
 * Checks MD5 at two levels: the Md5 class, fed from memory in pieces, and md5File, which reads a
 * file, fills a 16-byte buffer, prints to standard output and returns 0 or -1. Both are measured
 * against the same table of known digests, compared as lowercase hex text. The file tests capture
 * standard output around the call, and several treat the printed text as part of the result.
 */
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "common/FileDigest.hpp"
#include "common/Md5.hpp"
#include "kxtest/StdoutCapture.hpp"
#include "kxtest/TestDirectory.hpp"

namespace libkxsensor {
namespace {

std::string hex(const uint8_t* bytes, size_t size) {
    std::string text;
    // Room for two digits and the terminating zero; a uint8_t never needs more than two hex
    // digits.
    char two[3];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        text += two;
    }
    return text;
}

struct Vector {
    std::string message;
    const char* digest;
};

// The test suite of RFC 1321, and one message that needs a second padding block.
const Vector kVectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
    {std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},
};

// Feeds each message in pieces of several sizes, since the digest must not depend on where the
// input is cut. The 56-byte message is the shortest that needs an extra block: with one marker
// byte and eight length bytes it comes to 65, one more than a block of 64.
TEST(Md5, GivesTheStandardDigestsHoweverTheInputIsCut) {
    for (const Vector& v : kVectors) {
        SCOPED_TRACE("message '" + v.message + "'");
        const auto* bytes = reinterpret_cast<const uint8_t*>(v.message.data());
        // Pieces of 7 do not divide 64 and so straddle block borders, pieces of 64 fill a block
        // exactly, and size() + 1 passes the whole message in one call. For the empty message the
        // inner loop does not run, so finish() is called without any update().
        for (const size_t piece : {size_t{1}, size_t{7}, size_t{64}, v.message.size() + 1}) {
            Md5 md5;
            for (size_t at = 0; at < v.message.size(); at += piece) {
                // Trims the last piece: 80 bytes in sevens are eleven full pieces up to 77 and
                // then one of 3.
                md5.update(bytes + at, std::min(piece, v.message.size() - at));
            }
            const Md5::Digest digest = md5.finish();
            EXPECT_EQ(hex(digest.data(), digest.size()), v.digest) << "pieces of " << piece;
        }
    }
}

// A million bytes are exactly 15625 blocks of 64, so the padding takes a block of its own, and the
// length of 8000000 bits needs three bytes.
TEST(Md5, DigestsAMillionBytes) {
    const std::string million(1000000, 'a');
    Md5 md5;
    md5.update(reinterpret_cast<const uint8_t*>(million.data()), million.size());
    const Md5::Digest digest = md5.finish();
    EXPECT_EQ(hex(digest.data(), digest.size()), "7707d6ae4e027c70eea2a935c2296f21");
}

// The printed form differs from the hex text: a digest byte below 0x10 appears as a space and one
// digit, so 90 01 50 is printed as "90 150". The second line shows the file's last byte, here 0x63
// for 'c'.
TEST(Md5File, DigestsTheFileAndPrintsItWithTheLastByte) {
    const std::filesystem::path path = kxtest::writeFile("abc.bin", "abc");
    std::array<uint8_t, 16> digest{};
    kxtest::StdoutCapture out;
    EXPECT_EQ(md5File(path.c_str(), digest.data()), 0);
    EXPECT_EQ(hex(digest.data(), digest.size()), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(out.text(), "90 150983cd24fb0d6963f7d28e17f72\nlast: 63\n");
}

TEST(Md5File, MatchesTheStandardVectorsOfEveryLength) {
    for (const Vector& v : kVectors) {
        // md5File reports an empty file as a failure, which FailsWithoutTouchingTheDigest covers.
        if (v.message.empty()) {
            continue;
        }
        SCOPED_TRACE("message '" + v.message + "'");
        const std::filesystem::path path = kxtest::writeFile("vector.bin", v.message);
        std::array<uint8_t, 16> digest{};
        kxtest::StdoutCapture out;
        ASSERT_EQ(md5File(path.c_str(), digest.data()), 0);
        EXPECT_EQ(hex(digest.data(), digest.size()), v.digest);
    }
}

// The newline is byte 0x0A and so prints as " a". No byte of this digest is below 0x10, which is
// why its printed line equals the hex text.
TEST(Md5File, PrintsALowLastByteAsASpaceAndOneDigit) {
    const std::filesystem::path path = kxtest::writeFile("one.bin", "\n");
    std::array<uint8_t, 16> digest{};
    kxtest::StdoutCapture out;
    EXPECT_EQ(md5File(path.c_str(), digest.data()), 0);
    EXPECT_EQ(hex(digest.data(), digest.size()), "68b329da9893e34099c7d8ad5cb9c940");
    EXPECT_EQ(out.text(), "68b329da9893e34099c7d8ad5cb9c940\nlast:  a\n");
}

// The buffer is filled with 0xAA beforehand, so any write to it on a failing path shows. Only the
// empty file gets as far as the read error message; the missing file and the directory fail
// without printing.
TEST(Md5File, FailsWithoutTouchingTheDigest) {
    struct Case {
        const char* name;
        std::string path;
        const char* printed;
    };
    const std::filesystem::path empty = kxtest::writeFile("empty.bin", "");
    std::filesystem::create_directory("folder");
    const Case cases[] = {
        {"missing file", "missing.bin", ""},
        {"empty file", empty.string(), "fread error !\n"},
        {"directory", "folder", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<uint8_t, 16> digest;
        digest.fill(0xAA);
        kxtest::StdoutCapture out;
        EXPECT_EQ(md5File(c.path.c_str(), digest.data()), -1);
        EXPECT_EQ(out.text(), c.printed);
        for (const uint8_t byte : digest) {
            EXPECT_EQ(byte, 0xAA);
        }
    }
}

// Attribute files report a size of a page but deliver only their few bytes of content.
TEST(Md5File, FailsWhenTheReadDeliversLessThanTheSize) {
    const char* const path = "/sys/devices/system/cpu/online";
    // The keyword struct is needed because the function stat has the same name and hides the type.
    struct stat info {};
    // Skips where the file is absent or reports another size, for example on a system with larger
    // pages, because the short read could then not be provoked this way.
    if (stat(path, &info) != 0 || info.st_size != 4096) {
        GTEST_SKIP() << "no attribute file that reads shorter than its size";
    }
    std::array<uint8_t, 16> digest;
    digest.fill(0xAA);
    kxtest::StdoutCapture out;
    EXPECT_EQ(md5File(path, digest.data()), -1);
    EXPECT_EQ(out.text(), "fread error !\n");
    EXPECT_EQ(digest[0], 0xAA);
}

}  // namespace
}  // namespace libkxsensor
