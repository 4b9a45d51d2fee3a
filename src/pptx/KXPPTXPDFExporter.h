#pragma once
// The exporter of the "pptx" output type: every PDF page becomes one slide of the page's size,
// its text in text boxes of paragraphs and runs, its painted paths as freeform shapes, and its
// images, shadings and pattern fills as pictures.
//
// The slide: the page's crop box as the page's rotation shows it, moved to the slide's origin and
// scaled so that its longer side is at most 1583 points and, where that allows, its shorter side
// at least 72 (the smallest slide a presentation may have).
//
// Text: every shown string goes into a text box, but for a string whose glyph lies wholly off the
// slide (a page that shows one part of a larger sheet draws the whole sheet) and one that copies a
// string shown before at its place (a block drawn over itself; found as flow text finds such
// copies). A box is opened by a string that is not a lone blank, turned as its text is (angles
// below 5 degrees count as 0, 85 to 95 as 90, 265 to 275 as 270, any other angle as it is);
// strings turned the same way go on in it: on the same line after blanks for the gap, on the next
// line (less than 96 points further across the text, not before the box's start) in a new
// paragraph; anything else opens a new box. A gap on the line becomes as
// many blanks as it holds whole widths of the font's blank (at most 200), and a gap that parts
// two words at least one. Text turned a quarter is measured along and across its own lines; text
// at any other angle along and across the slide.
//
// A turned box is turned about its centre, and placed so that the corner where its text starts
// stays where the first string's top stood.
//
// Paths: each painted path is a freeform shape, up to 1000 of them on a slide with 50,000 path
// elements in all; a slide with more (a page of a million little rectangles would make a slide part
// of gigabytes, which no presentation program opens) has all its paths drawn into one picture of
// the slide instead, in the place of its first freeform, at the job's image resolution. Pictures
// beyond the 500th of a slide are drawn into that picture too.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "capture/OverprintedRuns.h"
#include "capture/PageCapture.h"
#include "pptx/KXPPTXPropertyRecords.h"

class KXDocxPathCanvas;
class KXPDFRenderState;
class KXPPTXFreeformInfo;
class KXPPTXWriter;
class KXPPTXPage;
class KXPPTXParagraph;
class KXPPTXRun;
class KXPPTXShape;
namespace kx::detail {
class PPTXCaptureDocument;
}

class KXPPTXPDFExporter : public kx::PageCapture {
public:
    KXPPTXPDFExporter();
    ~KXPPTXPDFExporter() override;

    // The output-type key.
    static bool supportType(const std::string& key) { return key == "pptx"; }

    // The presentation being written (nullptr outside a conversion).
    KXPPTXWriter* pdfWriter() const;
    // Whether the slide in progress has no shape yet.
    bool isContentCurrentEmpty() const;
    // The run properties of text shown with the current state.
    KXPPTX_RunPr currentRProperty() const;

    // The slide's scale for a page of the size shown: 1583 / the longer side above 1583 points;
    // else, for a shorter side below 72 points, 72 / that side (no more than keeps the longer
    // side within 1583); else 1.
    static double slideScale(double width, double height);

    void didScanPath(KXPDFConentParser& parser, const kx::Path& path, bool stroke, bool fill) override;
    void didScanXObjectImage(KXPDFConentParser& parser, const std::shared_ptr<KXPDFXObject>& image) override;
    void didScanPaintShading(KXPDFConentParser& parser, const std::shared_ptr<KXPDFShading>& shading) override;
    void didScanPatternPath(KXPDFConentParser& parser, const kx::Path& path, bool stroke, bool fill) override;
    // Soft masks are drawn at the resolution of the slide's pictures.
    double softMaskResolution() const override;
    // Glyphs no text can be read from are drawn as freeforms of their outlines where the page shows
    // them; no letter is written for them.
    bool drawsGlyphsWithoutText() const override { return true; }

protected:
    kx::CaptureDocument* openDocument(const std::string& destPath, const std::shared_ptr<kx::PDFDocument>& document) override;
    KXPDFPageGeometry pageGeometryOf(const kx::PDFPage& page) const override;
    kx::Size pageSizeOf(const KXPDFPageGeometry& geometry) const override { return geometry.cropBox.size; }
    // Text the clip hides wholly is not written.
    bool dropsTextOutsideClip() const override { return true; }
    // All text goes into text boxes.
    kx::TextPlace placeOfText(const KXPDF_CTMInfo&) const override { return kx::TextPlace::TextBox; }
    // 90 above 85 and below 95 degrees, 270 above 265 and below 275, 0 below 5, else the angle.
    double textBoxAngle(double rotation) const override;
    void makeMainTextRun(const std::u16string&, kx::Size, const kx::AffineTransform&, const KXPDF_CTMInfo&) override {}
    void openTextBox(const std::u16string& text, kx::Size offset, const KXPDF_CTMInfo& g, double angle) override;
    kx::TextBoxStep continueTextBox(const std::u16string& text, kx::Size offset, const KXPDF_CTMInfo& g) override;
    void closeTextBox() override;

private:
    KXPPTXPage* currentSlide() const;
    // The resolution of the pictures the slide's paths are drawn into: the job's, from 72 to 600.
    int pictureDPI() const;
    // Where the current string starts in a box at `angle`: in an upright box, on the font's ascent
    // line above where the string's baseline starts (slanted glyphs lean from the baseline); in a box
    // turned any other way, at the string's origin moved up by the ascent in the text's own "up"
    // direction, the corner of the box that its turn keeps in place.
    kx::Point textTop(const kx::AffineTransform& t, double angle) const;
    // Whether the string about to be shown, of geometry `g`, in a box at `angle`, is left out: its
    // glyph lies wholly outside the slide, or it copies a string shown before on the slide. A copy
    // in another colour is the one seen (a label drawn as a white halo, then in its colour): the
    // string it copies takes its colour when the slide ends (showCopiesInTheirColours). A copy drawn
    // over a paint that covers the string it copies is the one seen too: that string's box moves in
    // front of the paint (liftBoxOfRun). Kept beside it, a table whose rows the page drew twice,
    // the next row's band painted in between, came out with every row written twice over itself,
    // read as bold.
    bool isLeftOut(const std::u16string& text, kx::Size offset, const KXPDF_CTMInfo& g, double angle);
    // The strings whose copies were painted in another colour take that colour: their runs are
    // cut where the colour changes.
    void showCopiesInTheirColours();
    // An area is painted over the slide's text so far (a fill, a picture; display space): a string
    // drawn again after it over a string it covers is the one seen, as the string it copies may lie
    // hidden under the paint (text drawn, covered by a box, and drawn again on the box). A paint
    // elsewhere (a rule under a line drawn twice for a bolder look) leaves the copies as found.
    void paintedOverText(const kx::Rect& area);
    // Whether an area painted since the `since`th one covers any of `box` (display space).
    bool isPaintedOver(const kx::Rect& box, std::uint32_t since) const;
    // The text box on the slide that holds `run` moves in front of every shape so far (the page
    // drew the run's text again over what it painted since); false when it is not found.
    bool liftBoxOfRun(const KXPPTXRun* run);
    // Adds the string to the box's last paragraph, `blankWidth` points of blanks in front of it;
    // the first `blanks` characters of `text` are those blanks.
    void appendPPTXTextBox(const std::u16string& text, kx::Size offset, double blankWidth, std::size_t blanks = 0);
    // A new paragraph of the box for the string at `top`, `lineSpacing` below the last one.
    void newParagraph(const kx::Point& top, double lineSpacing, double height);
    // A picture drawn over the text of the open text box (a shading or a pattern over `area`)
    // stands in front of it: the box ends before the picture. Left open, it was placed after the
    // picture, over it. A picture elsewhere leaves the box open.
    void closeTextUnder(const kx::Rect& area);
    // A picture of the page: the file placed as `info` says, its area painted over the slide's
    // text (paintedOverText).
    void addPicture(const std::string& file, const struct KXPPTXImageInfo& info);
    // The same for a picture whose area was counted as painted already: an area counts once
    // among the paints a copy of a string is checked against.
    void placePicture(const std::string& file, const struct KXPPTXImageInfo& info);
    // The slide's pictures that only repeat the text shown over them leave it
    // (picturesRepeatingText): a line's soft shadow drawn as a picture showed as a grey copy
    // beside the line wherever the reader's face set the text off the page's place.
    void removePicturesRepeatingText();
    // The slide's last shape is a picture painted in `blendMode` over `area`: the text boxes before
    // it there whose letters show through it as they are (keepsLetters) move in front of it, in
    // their order. Laid under it, they were hidden by a picture that shows the page's colours.
    void liftLettersOver(KXPPTXPage& slide, const kx::Rect& area, int blendMode);
    // The slide's paths become one picture: the freeforms made so far are drawn into it and leave
    // the slide; false when no picture can be made.
    bool startPathPicture(KXPPTXPage& slide);
    // Draws a path (display space) on the picture of the slide's paths, within the clip paths when
    // given (page space).
    void drawOnPathPicture(const kx::Path& displayPath, const KXPPTXFreeformInfo& info,
                           const kx::ClipPathChain* clips = nullptr);
    // A path the clip cuts becomes a picture of what the clip lets show of it, over `area` (display
    // space; the part of the slide where it may show), placed where a freeform would go. False when
    // no picture could be made.
    bool placeClippedPath(const kx::Path& displayPath, const KXPPTXFreeformInfo& info, const kx::ClipPathChain& clips,
                          const kx::Rect& area);
    // The picture of the slide's paths, if there is one, takes the place of its first freeform;
    // the next slide starts without.
    void placePathPicture();
    // Whether the slide holds as many pictures as it takes, so that the next goes into the
    // picture of its paths (made when there is none yet).
    bool isCrowdedWithPictures(KXPPTXPage& slide);
    // The picture in a file, read once for the draws of it that follow one another.
    kx::ImageRef pictureOfFile(const std::string& file);

    // The strings of the slide shown so far, for their copies to be found (isLeftOut): each by its
    // run, an index into shownRuns_ with the angle of the run's box, and where it stands in the
    // run's text. Emptied as each slide ends.
    struct ShownString {
        std::uint32_t run = 0, offset = 0, length = 0;
        // How many areas had been painted on the slide when the string was shown.
        std::uint32_t paints = 0;
    };
    struct ShownRun {
        KXPPTXRun* run = nullptr;
        double angle = 0;
        // The run's size as shown (its box may set it smaller when it closes).
        float size = 0;
    };
    static std::size_t shownKey(std::u16string_view text, double angle);
    // The copies are looked for in the page's own points, not the slide's: a page scaled down to
    // fit the slide (a table of two thousand rows on one tall page) brings its rows within a point
    // of each other, and a row's cells are no copies of the row above. The slide's length of one
    // point of the page.
    double pagePointOnSlide() const;
    kx::OverprintIndex<ShownString> shownText_;
    std::vector<ShownRun> shownRuns_;
    // The areas painted on the slide since its strings were last forgotten, in the order painted.
    std::vector<kx::Rect> paintedAreas_;
    // Pieces of a line that blanks place over other text. A line may be shown in turns (the figures
    // of a date with blanks between them, then the characters that stand in those blanks, or the
    // other way round): each piece set by blanks as wide as the reader's face makes them lands on
    // the other's. Where the ink of the upright strings of the slide stood (each from the top of its
    // type to its foot, along its advance, display space, with the number of its box on the
    // slide) is kept in the cells of a grid; where a string followed blanks in its box, the
    // stretch of the blanks. When the slide ends, the piece after each stretch that holds ink of
    // another box becomes a box of its own, at its place (standPiecesApart). Emptied as each slide
    // ends.
    // A place in a run: the characters before it, and how long the page and the reader set them.
    struct SpacingMark {
        std::size_t characters = 0;
        double page = 0, reader = 0;
    };
    struct ShownInk {
        kx::Rect area;
        std::uint32_t box = 0;
    };
    struct BlankStretch {
        std::uint32_t box = 0;
        KXPPTXParagraph* paragraph = nullptr;
        KXPPTXRun* run = nullptr;
        std::size_t offset = 0;    // where the piece starts in the run's text
        double widthBefore = 0;    // the run's width before it
        kx::Rect between;          // from the end of the ink before to the piece
        kx::Point start;           // the top-left corner of the piece
        double height = 0;         // the piece's type
        // The run's measures before the string of the piece (spacing marks: the page's length
        // and the reader's from the run's start, with the length the page adds in words) and of
        // the blanks before it; none where the run is not measured.
        bool measured = false;
        SpacingMark before, blanks;
        double inWordsBefore = 0;
    };
    void keepShownBox(const kx::Rect& box);
    bool isShownTextIn(const kx::Rect& stretch, std::uint32_t box) const;
    void standPiecesApart();
    // The line height of a box of one line set in smaller type than measured shrinks with it.
    void keepBaselinesOfSmallerType();
    std::unordered_map<std::uint64_t, std::vector<ShownInk>> shownBoxes_;
    std::size_t shownBoxCount_ = 0;
    // The upright rules painted on the slide (a table's column rules: a line stroked up or down, a
    // thin tall fill; display space), kept in a grid of the same cells. A stretch of blanks a rule
    // crosses parts two cells: the piece after it stands apart too, where blanks in the reader's
    // face set it across the rule. Emptied as each slide ends.
    void keepRules(const kx::Path& displayPath, bool stroke, double width);
    bool isRuleIn(const kx::Rect& stretch) const;
    std::unordered_map<std::uint64_t, std::vector<kx::Rect>> shownRules_;
    std::size_t shownRuleCount_ = 0;  // places taken in the grid
    std::vector<BlankStretch> blankStretches_;
    std::uint32_t textBoxesOnSlide_ = 0;
    // Where the ink of the open box's line last ended (display x), none at the start of a line.
    std::optional<double> inkEnd_;
    // Character spacing. The reader sets a run in the face it names, whose widths need not be the
    // page's: a justified line, TeX's leaders of dots set apart, figures parted by gaps wider than
    // the blank written for them come out shorter or longer than on the page, and what follows
    // moves with them. The runs of the open box keep how far they reach on the page and in the
    // reader's face (the standard fonts' widths stand for the faces readers set them in), and for
    // each string, the characters, the page's length and the reader's before it. When the box
    // closes, a run is given the spacing that makes it as long as on the page, its letters spaced
    // out no further than kMostLetterSpacing (closeTextBox); a
    // string that one spacing for its run would set further from its place than the run's type
    // allows starts a run of its own (setsRunApart).
    struct RunSpacing {
        bool measured = true;
        std::size_t characters = 0;
        double page = 0, reader = 0;
        // How much longer the page sets the run's strings than the reader, the gaps before them
        // left out.
        double inWords = 0;
        std::vector<SpacingMark> marks;
    };
    bool setsRunApart(const RunSpacing& spacing, const SpacingMark& start, const SpacingMark& end, double size) const;
    void spaceRunsAsOnThePage();
    std::unordered_map<const KXPPTXRun*, RunSpacing> runSpacing_;
    // The measures of the slide's spaced runs, kept for the pieces a run is cut into when the slide
    // ends (standPiecesApart): each piece is spaced for itself, at the run's size as shown. Emptied
    // as each slide ends.
    struct RunMeasure {
        double page = 0, reader = 0, inWords = 0;
        std::size_t characters = 0;
        float size = 0;
    };
    std::unordered_map<const KXPPTXRun*, RunMeasure> spacedRuns_;
    // The last string of the open box: its run, where it stands in the run's text, and its ink
    // along the line and across it (display space), for an accent drawn apart from its letter
    // (placesAccentOnLetter).
    struct LastString {
        KXPPTXRun* run = nullptr;
        std::size_t offset = 0, length = 0;
        double left = 0, right = 0, top = 0, foot = 0;
    };
    std::optional<LastString> lastString_;
    // An accent drawn as a glyph of its own over the letter shown before it, or a letter under the
    // accent shown before it, joins that letter as its combining mark. Answers whether it did.
    bool placesAccentOnLetter(const std::u16string& text, kx::Size offset, const KXPDF_CTMInfo& g);
    // The parts of the slide's runs to be shown in the colour of a copy painted over them, in the
    // order the copies came.
    struct Recolouring {
        KXPPTXRun* run = nullptr;
        std::uint32_t offset = 0, length = 0;
        std::optional<std::string> color;
    };
    std::vector<Recolouring> recolourings_;

    std::unique_ptr<kx::detail::PPTXCaptureDocument> document_;
    // The open box's anchor (the top of its first character) and direction.
    kx::Point boxAnchor_;
    double boxAngle_ = 0;
    // The freeforms of the slide and the elements of their paths; beyond kMostFreeforms of them or
    // kMostPathElements, the slide's paths are drawn into one picture, which goes where the first
    // freeform was.
    std::size_t freeformsOnSlide_ = 0;
    std::size_t pathElementsOnSlide_ = 0;
    std::unique_ptr<KXDocxPathCanvas> pathPicture_;
    std::size_t pathPictureAt_ = 0;
    // The pictures of the slide; beyond kMostPictures the next are drawn into that picture too.
    std::size_t picturesOnSlide_ = 0;
    // The pictures of the slide that may only repeat the text shown over them, by their number
    // among the pictures kept for that (keepPictureUnderText).
    std::vector<const KXPPTXShape*> picturesUnderText_;
    std::string lastPictureFile_;
    kx::ImageRef lastPicture_;
};
