#pragma once
// Finds the CMap resources that ship beside the program: the encoding CMaps under
// "PDFEncodings/CMap" and the CID-to-Unicode tables of the four Adobe collections under
// "PDFEncodings/CIDToUnicode".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One range of codes of a CMap section, from its "Begin" code to its "End" code (both included).
struct KXPDFMapRange {
    std::uint32_t Begin = 0;
    std::uint32_t End = 0;
};

class KXPDFMapTool {
public:
    // The text of the encoding CMap of that name (the collection is not part of the path); none when
    // the resource is missing, unreadable, or the name is not a plain file name.
    static std::optional<std::string> FindCMapFile(const std::string& collection, const std::string& cMapName);
    // The text of the CID-to-Unicode table of a collection given as Registry-Ordering
    // ("Adobe-Japan1"); none for any collection without a table.
    static std::optional<std::string> FindToUnicodeFile(const std::string& collection);
    // Whether a code lies in one of the ranges (a range whose End is below its Begin holds none).
    // Nothing in the system asks: the encoding CMaps are read into their own tables.
    static bool isCodeInRanges(std::uint32_t code, const std::vector<KXPDFMapRange>& ranges);
};
