// Random names: each of its length, drawn from its whole alphabet and nothing else.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "util/KXConverterUtilities.h"
#include "util/KXRandomString.h"

TEST(KXRandomString, NamesHaveTheirLengthAndUseTheirWholeAlphabet) {
    const std::string big = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::string small = "abcdefghijklmnopqrstuvwxyz";
    const std::string alphanumeric = big + small + "0123456789";
    struct Case {
        const char* name;
        std::string (*make)();
        size_t length;
        std::string alphabet;
    } cases[] = {
        {"Random4BigLetter", KXRandomString::Random4BigLetter, 4, big},
        {"KXConverterUtilities::Random4BigLetter", KXConverterUtilities::Random4BigLetter, 4, big},
        {"Random32BigLetter", KXRandomString::Random32BigLetter, 32, big},
        {"Random32SmallLetter", KXRandomString::Random32SmallLetter, 32, small},
        {"Random16LetterAndDigit", KXRandomString::Random16LetterAndDigit, 16, alphanumeric},
        {"Random32LetterAndDigit", KXRandomString::Random32LetterAndDigit, 32, alphanumeric},
    };
    for (const Case& c : cases) {
        std::set<std::string> names;
        std::set<char> seen;
        // 4,000 characters at least: every one of 62 symbols turns up but for a chance below 1e-25.
        const size_t draws = 4000 / c.length;
        for (size_t i = 0; i < draws; ++i) {
            const std::string n = c.make();
            ASSERT_EQ(n.size(), c.length) << c.name;
            for (char ch : n) {
                ASSERT_NE(c.alphabet.find(ch), std::string::npos) << c.name << ": " << n;
                seen.insert(ch);
            }
            names.insert(n);
        }
        EXPECT_EQ(seen.size(), c.alphabet.size()) << c.name;
        // Four letters repeat now and then; longer names never do.
        EXPECT_GT(names.size(), c.length == 4 ? draws * 9 / 10 : draws - 1) << c.name;
    }
}
