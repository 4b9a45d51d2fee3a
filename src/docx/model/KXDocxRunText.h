#pragma once
// A piece of text of one run-property set: the unit from which lines, paragraphs and text boxes are
// built. The exporter makes one per shown character, the line code fuses neighbours into longer
// runs, and the paragraph code adjusts blanks and spacing before the run writes itself as one
// "w:r". Besides its text a run keeps its widths in display space (points), the extra character
// spacing that makes Word set the text as wide as the PDF did, the single-line metrics Word gives
// its font, and its places in the page's reading order.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "docx/model/KXDocxRun.h"

#include <unordered_map>

class KXDocxRunText;
using KXDocxRunTextArray = std::vector<std::shared_ptr<KXDocxRunText>>;

class KXDocxRunText : public KXDocxRun {
public:
    KXDocxRunText() = default;
    ~KXDocxRunText() override = default;

    std::shared_ptr<KXDocxRun> copy() const override;
    // A one-line dump for debugging.
    std::string description() const;

    // Same text, left edges within 1.5 and within half its width, baselines within 1.0 and equal
    // run properties but for the colour: text drawn twice over itself (overprinted bold, or drawn
    // again in another colour over a tint). The distances are the page's points (pagePoint): on a
    // page scaled down to Word's largest, the rows of a long table come within a point of each
    // other, and a row's cells are no copies of the row above.
    bool isDuplicateRunText(const KXDocxRunText& other) const;
    // Neither underlined nor struck through, and nothing but white space.
    bool isBankSpaceRunText() const;
    // The frame without the blanks at the end of the text (one blank width each).
    kx::Rect trimBehindTextRect() const;
    // A merged run gives its trailing blank (or, without one, an empty gap) to a new blank run that
    // follows it; null for a run that stands for fewer than two shown pieces.
    std::shared_ptr<KXDocxRunText> splitBlackSpaceRunTextBehind();
    // Appends one blank, widening the run by a blank width; returns that width.
    double addBlankSpaceTextBehind();
    // Appends a character the page draws as a shape after the run's text, widening the run to the
    // shape's right end.
    void addDrawnCharacterBehind(char16_t character, double right);
    void updateToNewFontWidth(double width);
    kx::Rect displayRect() const override;
    // Where a line drawn under the run would lie: 1.5 line heights below the frame's top, plus 1.
    double doubleBottomLine() const;
    // What optimizePropertyAtStart works out of a run-property record alone (the fonts to name and
    // to measure with, the size, Word's line metrics), kept for the runs that share the record.
    // Valid while those records live (a page's runs keep them).
    class PropertyCache;
    // Sizes are rounded down to half points (Word's step) and the lost width comes back as
    // spacing; with replaceFont, the text is measured in the installed font (or its replacement)
    // and the run takes that width; last, Word's single-line metrics of the font.
    void optimizePropertyAtStart(bool replaceFont, PropertyCache* cache = nullptr);
    // "w:r" with the run properties (the spacing spread over the characters) and "w:t".
    void writeWithXMLWriter(XMLFileWriter& writer) override;
    // The run properties as written: the spacing spread over the characters.
    KXDocx_RPr writtenRProperty() const;
    // The same for a run written after others of its line: `carried` (points) is what the whole
    // twentieths of the runs before it left out of their widths; it joins this run's spacing and
    // comes back as what this run's own rounding leaves out.
    KXDocx_RPr writtenRProperty(double& carried) const;
    // Whether the run is one character that its face sets wider than its own place on the page by
    // more than spacing may condense it (a bar of a font of ornaments a fallback face draws, a
    // glyph number read as a letter): it is written scaled to its place, less what the next run
    // sets over it, as a run of several characters is. LibreOffice applies no spacing to a run's
    // last character, and the only one of such a run: condensed by spacing, a row of such bars
    // came out twice as long as on the page and wrapped. A character set over its neighbour (a
    // fraction, an accent) keeps its shape: its overlap is where it stands, not the width of a
    // face, and stays spacing.
    bool isScaledToItsPlace() const;
    // The share of its width in its face that a run of a face narrower than the one it is set in
    // is drawn at, as a whole percent: 100 unless FitFacesEvenly found the run's style so.
    float fittedScale() const { return fittedScale_; }
    // How much narrower the fitted scale sets the run's text (points). The blanks between the
    // words of a fitted face are fitted with them: at full width, each took its excess from the
    // word before it.
    double fittedNarrowing() const;
    // The run's "w:r" with `property` as its run properties.
    void writeWithRProperty(const KXDocx_RPr& property, XMLFileWriter& writer) const;

    double spaceWidth() const { return spaceWidth_; }
    void setSpaceWidth(double width) { spaceWidth_ = width; }
    // The share of its full width the run's type is drawn at along its line (the horizontal
    // scaling, as a magnitude): 1 unless the page condenses or widens the type.
    double drawnShare() const { return drawnShare_; }
    void setDrawnShare(double share) { drawnShare_ = share > 0 && std::isfinite(share) ? share : 1.0; }
    // The width of a blank of the run's type as the page draws it, the unit a gap between runs is
    // read in: the blank width, or, once the run is measured in the word processor's face (whose
    // blank is at full width), that blank condensed or widened as the page draws the type. The
    // blank width itself stays the face's: a blank the document adds is set at that width.
    double drawnSpaceWidth() const { return measuredInFace_ ? spaceWidth_ * drawnShare_ : spaceWidth_; }
    double textWidth() const { return textWidth_; }
    void setTextWidth(double width) { textWidth_ = width; }
    double insideSpacing() const { return insideSpacing_; }
    void setInsideSpacing(double spacing) { insideSpacing_ = spacing; }
    double outsideSpacing() const { return outsideSpacing_; }
    void setOutsideSpacing(double spacing) { outsideSpacing_ = spacing; }
    const std::u16string& runText() const { return runText_; }
    // Sets isSpaceFirst / isSpaceLast when the text begins / ends with a blank; an empty text
    // clears both, a non-empty one never clears them.
    void setRunText(std::u16string text);
    // Appends in place; the blank flags stay as they are.
    void appendRunText(std::u16string_view text) { runText_.append(text); }
    std::uint64_t pdfScanIndex_BegainText() const { return pdfScanIndex_BegainText_; }
    void setPdfScanIndex_BegainText(std::uint64_t index) { pdfScanIndex_BegainText_ = index; }
    std::uint64_t pdfScanIndex_ShowText() const { return pdfScanIndex_ShowText_; }
    void setPdfScanIndex_ShowText(std::uint64_t index) { pdfScanIndex_ShowText_ = index; }
    // How far the numbers of its TJ array set the run's first glyph back after the glyph shown
    // before it in that array (kerns), on the page.
    double setBackByAdjustment() const { return setBackByAdjustment_; }
    void setSetBackByAdjustment(double width) { setBackByAdjustment_ = width; }
    // The length in display space of one point of the page the run was shown on: 1 unless the page
    // was scaled to the sizes Word shows.
    double pagePoint() const { return pagePoint_; }
    void setPagePoint(double length) { pagePoint_ = length > 0 && std::isfinite(length) ? length : 1.0; }
    bool isSpaceFirst() const { return isSpaceFirst_; }
    void setIsSpaceFirst(bool value) { isSpaceFirst_ = value; }
    bool isSpaceLast() const { return isSpaceLast_; }
    void setIsSpaceLast(bool value) { isSpaceLast_ = value; }
    // Word's single-line height of the run's font at its size, 0 when unknown.
    double wordSingleLineHeight() const { return wordSingleLineHeight_; }
    void setWordSingleLineHeight(double height) { wordSingleLineHeight_ = height; }
    // The blank part of that line above the glyphs, 0 when unknown.
    double wordSingleLineBlankTop() const { return wordSingleLineBlankTop_; }
    void setWordSingleLineBlankTop(double top) { wordSingleLineBlankTop_ = top; }
    std::uint64_t textScanIndex() const { return textScanIndex_; }
    void setTextScanIndex(std::uint64_t index) { textScanIndex_ = index; }
    std::uint64_t textScanLength() const { return textScanLength_; }
    void setTextScanLength(std::uint64_t length) { textScanLength_ = length; }
    // Where the page's text, before it reached this run, left its row to read lines of the row's
    // cells above or below and came back: the text position right after the run of this run's line
    // it left from (kNoRowResumed when it did not). The text goes on from that run to this one as
    // in one row, a break in reading order only in appearance.
    static constexpr std::uint64_t kNoRowResumed = ~std::uint64_t{0};
    std::uint64_t rowResumedAfter() const { return rowResumedAfter_; }
    void setRowResumedAfter(std::uint64_t position) { rowResumedAfter_ = position; }

    // A face the page sets narrower than the face that stands in for it (a narrow or condensed
    // face set in its normal stand-in, type the page condenses) is narrowed alike in every run of
    // its style: each run optimised with `cache` takes the style's share of its face's width as its
    // fitted scale, and spacing makes up only what its own words differ from the rest. Decided run
    // by run, short words were scaled and long ones condensed by spacing until their letters
    // touched, side by side in one line.
    static void FitFacesEvenly(const KXDocxRunTextArray& runs, const PropertyCache& cache);
    // Orders the runs by reading position and numbers their text positions 0, 1, 2, ...
    static void UpdateRunTextArrayPDFScanIndex(KXDocxRunTextArray& runs);
    // The union of the frames; the empty rectangle for no runs.
    static kx::Rect FrameOfRunTextArray(const KXDocxRunTextArray& runs);
    // The run whose doubleBottomLine is lowest, the first of equals; null for no runs.
    static std::shared_ptr<KXDocxRunText> FindBottomAfterRunText(const KXDocxRunTextArray& runs);
    // The run with the smallest baseline y, the first of equals; null for no runs.
    static std::shared_ptr<KXDocxRunText> FindMinBaseLineRunText(const KXDocxRunTextArray& runs);
    // The first run and every later one whose baseline is within 1.0 of it.
    static KXDocxRunTextArray CollectSameBaseLineRunTexts(const KXDocxRunTextArray& runs);
    // The first run and every later annotation run of the same annotation.
    static KXDocxRunTextArray FindSameAnnotionRunText(const KXDocxRunTextArray& runs);
    // Cuts the runs (consumed) into such groups, in the order found.
    static std::vector<KXDocxRunTextArray> FindGroupSameAnnotionRunText(KXDocxRunTextArray& runs);

protected:
    KXDocxRunText(const KXDocxRunText&) = default;

public:
    struct OptimizedStyle {
        std::shared_ptr<const KXDocx_RPr> record;  // fonts named, size in half points, no spacing
        float size = 0, roundedSize = 0, scale = 1;
        std::string measuringFace;  // empty: the text keeps the PDF's widths
        double blankWidth = 0;      // a space in measuringFace at roundedSize; 0 when not measured
        bool metricsFace = false;   // the face named for Word's metrics is installed
        double lineHeightFactor = 0, ascentFactor = 0;
    };
    // How wide the text of a style stands on the page and how wide its face sets it (points).
    struct StyleWidths {
        double page = 0, face = 0;
        std::size_t characters = 0;
    };
    class PropertyCache {
    public:
        std::unordered_map<const KXDocx_RPr*, OptimizedStyle> styles;
        // By the record a style's runs take once optimised.
        std::unordered_map<const KXDocx_RPr*, StyleWidths> widths;
        // Width of a text in a style's measuring face at its rounded size: the same words come
        // back run after run, and measuring them means a font lookup and a glyph walk each time.
        std::unordered_map<const KXDocx_RPr*, std::unordered_map<std::u16string, double>> textWidths;
    };

    // The style a run of `property` is written in: its font named as a word processor knows it
    // (when `replaceFont`), its size in half points, no spacing; and how it is measured.
    static OptimizedStyle optimizedStyle(const KXDocx_RPr& property, bool replaceFont);

private:
    // A run's text as spacing is spread over it: its UTF-16 units, and its characters as a reader
    // spaces them (a letter and the marks set on it are one).
    struct SpacedText {
        double units = 0, characters = 0;
    };
    SpacedText spacedText() const;
    // A run of a fitted face first takes the face's scale into `property` and `total` what is left.
    // Where `total` (points of spacing over the characters of `n`, two or more) would condense each
    // character past what LibreOffice applies, or where the run is a lone character scaled to its
    // place, sets the horizontal scale of `property` to the whole percent that takes the run (the
    // lone character's own width) to its place and answers the spacing left to write; otherwise
    // answers `total`.
    double narrowedPastCondensingLimit(KXDocx_RPr& property, double total, const SpacedText& n) const;
    // The width the run's text takes written with `property` (its horizontal scale and type size).
    double writtenTextWidth(const KXDocx_RPr& property) const;
    // The spacing a character (points) that spreads `total` over `spaced` characters, condensing
    // the run at most to nothing.
    double spacingGoingNoFurtherBack(const KXDocx_RPr& property, double total, double spaced) const;
    // Over how many units or characters of a run's text `n` its spacing `total` (points) is spread.
    static double SpacedCharacters(double total, const SpacedText& n);
    // The most a run written with `property` may be condensed a character (points).
    static double condensingLimit(const KXDocx_RPr& property);

private:
    double spaceWidth_ = 0;
    double textWidth_ = 0;
    // The type size textWidth is taken at (0: not known).
    double measuredSize_ = 0;
    double insideSpacing_ = 0;
    double outsideSpacing_ = 0;
    std::u16string runText_;
    std::uint64_t pdfScanIndex_BegainText_ = 0;
    std::uint64_t pdfScanIndex_ShowText_ = 0;
    double setBackByAdjustment_ = 0;
    double pagePoint_ = 1;
    double drawnShare_ = 1;
    float fittedScale_ = 100;
    bool measuredInFace_ = false;  // spaceWidth_ is the blank of the word processor's face
    bool isSpaceFirst_ = false;
    bool isSpaceLast_ = false;
    double wordSingleLineHeight_ = 0;
    double wordSingleLineBlankTop_ = 0;
    std::uint64_t textScanIndex_ = 0;
    std::uint64_t textScanLength_ = 1;
    std::uint64_t rowResumedAfter_ = kNoRowResumed;
};
