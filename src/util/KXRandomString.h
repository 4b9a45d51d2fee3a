#pragma once
// Random names: four capital letters for the names of generated picture files, and longer names of
// capitals, small letters, or letters and digits. Each character is drawn uniformly from its
// alphabet, by a generator of the calling thread seeded from the system's random source.

#include <string>

class KXRandomString {
public:
    // Characters from "A" to "Z".
    static std::string Random4BigLetter();
    static std::string Random32BigLetter();
    // Characters from "a" to "z".
    static std::string Random32SmallLetter();
    // Characters from "A" to "Z", "a" to "z" and "0" to "9".
    static std::string Random16LetterAndDigit();
    static std::string Random32LetterAndDigit();
};
