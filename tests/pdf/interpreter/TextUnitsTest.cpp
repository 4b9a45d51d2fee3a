// The two text-unit functions the text-showing routine does not use.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pdf/interpreter/TextUnits_p.h"

using kx::detail::isFourUnitSpaceList;
using kx::detail::writeCodePointAsTwoBytes;

TEST(TextUnits, ACodePointIsWrittenAsTwoBytesHighByteFirst) {
    struct Case {
        std::uint32_t codePoint;
        std::size_t capacity;
        std::vector<int> bytes;  // written; empty when nothing is
    } cases[] = {
        {0x0041, 2, {0x00, 0x41}}, {0x20AC, 4, {0x20, 0xAC}}, {0xFFFF, 2, {0xFF, 0xFF}},
        {0xD800, 2, {0xD8, 0x00}},  // a surrogate like any other unit
        {0x10000, 4, {}},           {0x20AC, 1, {}},
    };
    for (const Case& c : cases) {
        // The 0xEE fill is a sentinel: any byte at or past the returned count that still reads
        // 0xEE shows the call wrote nothing beyond what it reported, and cases with an empty list,
        // such as 0x10000 or a capacity of 1, must leave all four bytes untouched.
        std::uint8_t buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        const std::size_t n = writeCodePointAsTwoBytes(c.codePoint, buffer, c.capacity);
        // ASSERT ends the test on a count mismatch, so the loop below never reads c.bytes past its
        // size.
        ASSERT_EQ(n, c.bytes.size()) << std::hex << c.codePoint;
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(buffer[i], i < n ? c.bytes[i] : 0xEE) << std::hex << c.codePoint << " byte " << i;
    }
    EXPECT_EQ(writeCodePointAsTwoBytes(0x41, nullptr, 2), 0u);
}

TEST(TextUnits, OnlyTabReturnSpaceAndNoBreakSpaceInOrderAreTheFourUnitList) {
    const std::uint32_t four[] = {0x0009, 0x000D, 0x0020, 0x00A0};
    const std::uint32_t swapped[] = {0x000D, 0x0009, 0x0020, 0x00A0};
    const std::uint32_t longer[] = {0x0009, 0x000D, 0x0020, 0x00A0, 0x0020};
    EXPECT_TRUE(isFourUnitSpaceList(four, 4));
    EXPECT_FALSE(isFourUnitSpaceList(swapped, 4));
    // A count of 3 over the same array fails, and the five-unit list fails too, so the length must
    // be exactly four.
    EXPECT_FALSE(isFourUnitSpaceList(four, 3));
    EXPECT_FALSE(isFourUnitSpaceList(longer, 5));
    EXPECT_FALSE(isFourUnitSpaceList(nullptr, 4));
}
