#pragma once
// Number format codes of the spreadsheet.

#include <string>

class KXExcelTypes {
public:
    KXExcelTypes() = delete;

    // Two decimals, a negative number in red and in parentheses: 0.00_);[Red]\(0.00\).
    static std::string numberFormatCode();
};
