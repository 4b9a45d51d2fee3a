#pragma once
// A text run of a spreadsheet page: characters captured together, their properties and width, and
// the grid cell the layout gives them (1-based row and column, and how many further rows and
// columns the run reaches into).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "xlsx/KXExcelRun.h"
#include "xlsx/KXExcelRunTextProperty.h"

class XMLFileWriter;

class KXExcelRunText : public KXExcelRun {
public:
    const std::u16string& text() const { return text_; }
    std::u16string& text() { return text_; }
    void setText(std::u16string v) { text_ = std::move(v); }
    const KXExcelRunTextProperty& rPr() const { return rPr_; }
    KXExcelRunTextProperty& rPr() { return rPr_; }
    void setRPr(KXExcelRunTextProperty v) { rPr_ = std::move(v); }
    // Width in display space.
    double textWidth() const { return textWidth_; }
    void setTextWidth(double v) { textWidth_ = v; }
    std::uint64_t columnIndex() const { return columnIndex_; }
    void setColumnIndex(std::uint64_t v) { columnIndex_ = v; }
    std::uint64_t rowIndex() const { return rowIndex_; }
    void setRowIndex(std::uint64_t v) { rowIndex_ = v; }
    std::uint64_t columnLength() const { return columnLength_; }
    void setColumnLength(std::uint64_t v) { columnLength_ = v; }
    std::uint64_t rowLength() const { return rowLength_; }
    void setRowLength(std::uint64_t v) { rowLength_ = v; }
    // Text drawn at an angle other than a quarter turn is captured in the frame turned with it (its
    // geometry is there); this is the box of its first character on the page as shown, where its
    // line starts. None for upright text and text turned a quarter.
    const std::optional<kx::Rect>& lineStartBox() const { return lineStartBox_; }
    void setLineStartBox(std::optional<kx::Rect> v) { lineStartBox_ = v; }

    // A word of the run that begins after blanks: where it starts in the text, its left edge, the
    // right edge of the last character with ink before the blanks, and how many blanks stand between.
    struct WordStart {
        std::size_t offset = 0;
        double left = 0;
        double inkRightBefore = 0;
        std::size_t blanks = 0;
    };
    const std::vector<WordStart>& wordStarts() const { return wordStarts_; }
    std::vector<WordStart>& wordStarts() { return wordStarts_; }
    // The right edge of the run's last character with ink; none while it has only blanks.
    const std::optional<double>& inkRight() const { return inkRight_; }
    void setInkRight(std::optional<double> v) { inkRight_ = v; }
    // The run begins at a column edge it was parted at: it never joins the text before it as one line.
    bool startsAtColumnEdge() const { return startsAtColumnEdge_; }
    void setStartsAtColumnEdge(bool v) { startsAtColumnEdge_ = v; }

    // x = left edge, y = top, width = textWidth, height = bottom - top.
    kx::Rect frame() const;
    // The run as a rich-text run of a shared string: size, colour, font, bold and italic (default
    // size and name when the format style asks for them), then the text with its blanks kept.
    void writeXMLWith(XMLFileWriter& writer) const;

private:
    std::u16string text_;
    KXExcelRunTextProperty rPr_;
    double textWidth_ = 0;
    std::uint64_t columnIndex_ = 0;
    std::uint64_t rowIndex_ = 0;
    std::uint64_t columnLength_ = 0;
    std::uint64_t rowLength_ = 0;
    std::optional<kx::Rect> lineStartBox_;
    std::vector<WordStart> wordStarts_;
    std::optional<double> inkRight_;
    bool startsAtColumnEdge_ = false;
};
