#pragma once
// A list of widths (subWidths), empty or filled with the given ones.

#include <vector>

class KXExcelWidth {
public:
    KXExcelWidth() = default;
    explicit KXExcelWidth(std::vector<double> widths) : subWidths_(std::move(widths)) {}  // initWithArray:

    const std::vector<double>& subWidths() const { return subWidths_; }
    std::vector<double>& subWidths() { return subWidths_; }

private:
    std::vector<double> subWidths_;
};
