/*
 * Builds random strings of a fixed length from fixed alphabets. Each character is an independent
 * uniform pick from its alphabet.
 */
#include "util/KXRandomString.h"

#include <random>
#include <string_view>

namespace {

constexpr std::string_view kBigLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kSmallLetters = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kLettersAndDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string randomString(size_t length, std::string_view alphabet) {
    // The generator is thread_local and seeded once per thread from std::random_device, so threads
    // never share its state and no lock is needed.
    thread_local std::mt19937 engine{std::random_device{}()};
    // The bounds are inclusive: for 26 letters the index runs from 0 to 25.
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::string s(length, ' ');
    for (char& c : s) c = alphabet[pick(engine)];
    return s;
}

}  // namespace

std::string KXRandomString::Random4BigLetter() { return randomString(4, kBigLetters); }
std::string KXRandomString::Random32BigLetter() { return randomString(32, kBigLetters); }
std::string KXRandomString::Random32SmallLetter() { return randomString(32, kSmallLetters); }
std::string KXRandomString::Random16LetterAndDigit() { return randomString(16, kLettersAndDigits); }
std::string KXRandomString::Random32LetterAndDigit() { return randomString(32, kLettersAndDigits); }
