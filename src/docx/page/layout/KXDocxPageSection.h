#pragma once
// One Word section of the DOCX output: a horizontal band of a page (or of a table cell or a text
// box) as wide as the text area, holding one or more side-by-side columns of text lines. The
// section lays its lines out as paragraphs whose spacing reproduces their vertical places, fills
// empty space with blank paragraphs, recognises alignment and indents, joins lines into running
// paragraphs, and writes itself followed by the section break that carries its column layout.
//
// The operations fall into parts, each in a file of its own:
//   KXDocxPageSection.cpp            the model, construction and look-ups
//   KXDocxPageSection_Columns.cpp    the Word column layout and the text frame
//   KXDocxPageSection_Layout.cpp     lines to paragraphs and blank space
//   KXDocxPageSection_Create.cpp     sections from a set of text runs
//   KXDocxPageSection_Alignment.cpp  text alignment and indents
//   KXDocxPageSection_Merging.cpp    joining line paragraphs
//   KXDocxPageSection_Spacing.cpp    spacing corrections
//   KXDocxPageSection_Output.cpp     writing and section breaks
//   KXDocxPageSection_Tables.cpp     tables in blank space
//
// Coordinates are page points, origin at the top left, y downward.

#include <limits>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "docx/model/KXDocxParagraph.h"
#include "docx/model/KXDocxPropertyRecords.h"
#include "docx/model/KXDocxRunPath.h"
#include "docx/model/KXDocxRunTextLine.h"
#include "docx/model/KXDocxWriterObject.h"
#include "platform/Geometry.h"

class KXDocxPage;
class KXDocxTable;
using KXDocxTableArray = std::vector<std::shared_ptr<KXDocxTable>>;

using KXDocxParagraphArray = std::vector<std::shared_ptr<KXDocxParagraph>>;
// A column of the section's content: paragraphs, and the tables placed among them.
using KXDocxWriterObjectArray = std::vector<std::shared_ptr<KXDocxWriterObject>>;

class KXDocxPageSection : public KXDocxWriterObject,
                          public std::enable_shared_from_this<KXDocxPageSection> {
public:
    // The section type of a table cell's or text box's own content: it writes no section break.
    static constexpr int kInnerSectionType = 6;

    KXDocxPageSection();
    explicit KXDocxPageSection(const KXDocx_SectPr& sectProperty);
    ~KXDocxPageSection() override = default;

    // The section of a page without text: one empty paragraph of the default line at the top left
    // of the text area.
    static std::shared_ptr<KXDocxPageSection> BankPageSectionWithSectProperty(const KXDocx_SectPr& sectProperty);
    // The runs laid out as sections, top to bottom (duplicate and blank runs are taken out of the
    // array); empty when no text is left.
    // A table cell's sections say so (inTableCell): they keep each line where the page sets it
    // against the lines of the cells beside it (see isInTableCell). With keepLines, each line stays
    // a paragraph of its own (see keepsLines).
    static std::vector<std::shared_ptr<KXDocxPageSection>> CreatePageSection(KXDocxRunTextArray& runs,
                                                                             KXDocx_SectPr sectProperty,
                                                                             bool isColumnMode,
                                                                             bool inTableCell = false,
                                                                             bool keepLines = false);

    std::string description() const;

    // Look-ups over the paragraphs; a paragraph "carries a break" when its section record is to be
    // written.
    std::shared_ptr<KXDocxParagraph> firstParagraph() const;
    std::shared_ptr<KXDocxParagraph> firstTextParagraph() const;
    std::shared_ptr<KXDocxParagraph> lastParagraph() const;
    // The paragraph after which content at the point belongs; null when none.
    std::shared_ptr<KXDocxParagraph> insertParagraph(kx::Point point) const;
    KXDocxRunTextArray allRunTextArray() const;
    // Every paragraph of every column, in order.
    std::vector<std::shared_ptr<KXDocxParagraph>> allParagraphs() const;
    int verticalAlignment() const { return sectProperty_.vAlign; }
    // The leading lines that overlap one another by more than a point, each beside the one before
    // it less than 0.7 of the other's height: one superscript or subscript cluster, set up as such
    // (see KXDocxRunTextLine::SetupScriptRunTextLineArray). Empty when fewer than two lines form it.
    KXDocxRunTextLineArray extractScriptRunTextLine(const KXDocxRunTextLineArray& lines) const;

    // Line extents: 0 for no lines; running extremes in single precision.
    double _minLeftXOfLineArrayA(const KXDocxRunTextLineArray& lines) const;
    double _maxRightXOfLineArrayA(const KXDocxRunTextLineArray& lines) const;
    double _maxRightXOfLineArrayA_SpaceBehind(const KXDocxRunTextLineArray& lines) const;

    // Column layout (KXDocxPageSection_Columns.cpp).
    double minSeparatedColumSpace() const;
    bool IsPageSectionEquallySeparatedColums(double* space) const;
    // Whether the text of every column group lies inside its column of the equal grid with this
    // space between the columns.
    bool isTextInsideEqualColums(double space) const;
    void createSectProperty_Cols();
    void updateColumGroupFrame();

    // Layout (KXDocxPageSection_Layout.cpp).
    void setColumGroupArray(std::vector<KXDocxRunTextLineArray> groups);
    static std::vector<KXDocxRunTextLineArray> MergeRunTextLineWithColumGroupArray(
        const std::vector<KXDocxRunTextLineArray>& groups);
    static void RemoveScriptIfNeed(const std::vector<KXDocxRunTextLineArray>& groups);
    void createFootBlankParagraphArray();

    // Alignment (KXDocxPageSection_Alignment.cpp).
    static long NumberOf(const KXDocxRunTextLineArray& lines, int textAlign);
    static int RecognizeTextAlignTrend(const KXDocxRunTextLineArray& lines, const kx::Rect& columnContentFrame,
                                       const kx::Rect& columnFrame);
    static int RecognizeTextAlign(const KXDocxRunTextLine* line, const KXDocxRunTextLine* runTextLineLast,
                                  int textAlignLast, int textAlignTrend, const kx::Rect& columnContentFrame,
                                  const kx::Rect& columnFrame);
    static double Ind_MinLeftOfParagraphs(const KXDocxParagraphArray& paragraphs);
    static double Ind_SubMinLeftOfParagraphs(const KXDocxParagraphArray& paragraphs);
    // The mean left indent of all but the first paragraph (the first one's alone).
    static double Ind_AverageLeftOfParagraphs(const KXDocxParagraphArray& paragraphs);
    // The largest right indent: the leftmost right boundary.
    static double Ind_MinRightOfParagraphs(const KXDocxParagraphArray& paragraphs);
    // The indents of a paragraph joined from a group whose first paragraph is `first`.
    static void SetMergedParagraphIndents(KXDocxParagraph& merged, const KXDocxParagraphArray& group);

    // Merging (KXDocxPageSection_Merging.cpp).
    void optimizeParagraphs();
    KXDocxParagraphArray mergeParagraphsIfNeed(const KXDocxParagraphArray& column);
    // blockRight: the right edge of the block of text the lines stand in (BlockRightEdge of its
    // column); below 0, the block is the rest given.
    // blockLeft: its left edge (BlockLeftEdge), where lines of right-to-left writing end; not a
    // number, the block is the rest given.
    KXDocxParagraphArray findMergeParagraphs(const KXDocxParagraphArray& rest, double blockRight = -1,
                                             double blockLeft = std::numeric_limits<double>::quiet_NaN());
    std::shared_ptr<KXDocxParagraph> mergeParagraphs(const KXDocxParagraphArray& group);
    bool canBeExtendWidth(const KXDocxParagraphArray& paragraphs, int textAlign, double blockRight = 0,
                          double blockLeft = std::numeric_limits<double>::quiet_NaN()) const;
    static double BlockRightEdge(const KXDocxParagraphArray& column);
    // The same on the left: the edge that two of its lines reach at least; not a number without
    // two lines.
    static double BlockLeftEdge(const KXDocxParagraphArray& column);
    bool testAllHeightEnough(const KXDocxParagraphArray& paragraphs, double distance) const;
    static int Recognize2LineTextAlignForMerger(const KXDocxParagraphArray& paragraphs);
    static int Recognize3LineTextAlignForMerger(const KXDocxParagraphArray& paragraphs);
    static bool HaveSameFont(const KXDocxParagraph& a, const KXDocxParagraph& b);

    // Spacing (KXDocxPageSection_Spacing.cpp).
    void fixErrorSpaceInParagraphs(const KXDocxParagraphArray& paragraphs);
    std::vector<KXDocxWriterObjectArray> autoFitParagraphSpacing();
    double moveUpParagraphIfNeed(double shift);

    // Output (KXDocxPageSection_Output.cpp). What the section writes (allWriteXMLObjects) is
    // gathered once, before it is written: by the page, which fits its sections into its body
    // first, or by writeWithXMLWriter.
    void prepareWriting();
    void prepareWritingIfNeed() {
        if (!prepared_) prepareWriting();
    }
    void writeWithXMLWriter(XMLFileWriter& writer) override;
    // Whether the flow ends with a table where the band begins (the band above it on the page wrote
    // one last), and whether it does where the band ends: two tables with nothing between them are
    // kept apart across bands too.
    void setFollowsTable(bool follows) { followsTable_ = follows; }
    bool endsWithTable() const;

    // Fitting (KXDocxPageSection_Spacing.cpp). The height the gathered objects take in the text
    // flow as written (a band of columns as high as its highest column, a break a twentieth of a
    // point); `unsure` gets the part of it in lines the word processor measures in its own font's
    // line height, and `blanks` the blank paragraphs of one-column flow that only place the text
    // after them, in order; `others` the other paragraphs and the tables of one-column flow.
    double writtenFlowHeight(double* unsure, KXDocxParagraphArray* blanks,
                             KXDocxWriterObjectArray* others = nullptr) const;
    // The height a paragraph takes as written.
    static double WrittenHeight(const KXDocxParagraph& paragraph);

    // Tables in blank space (KXDocxPageSection_Tables.cpp). Paragraph arrays 0 and N are the content
    // before and after a blank area, as columns of objects; either may be absent.
    // The union of the paragraphs' content frames (more than 0.5 by 0.5); with isMaxWidth the first
    // one's column gives the width.
    static kx::Rect FrameOfParagraphArray(const KXDocxParagraphArray& paragraphs, bool isMaxWidth);
    // The tables that lie inside the blank rectangle, each shrunk by up to 20 pt first.
    static KXDocxTableArray FindBlankParagraphArray(const kx::Rect& blank, const KXDocxTableArray& tables);
    // The objects that replace the blank paragraphs: the tables in the flow with blank paragraphs or
    // spacing round them (the blank paragraphs themselves when nothing fits); the tables that do not
    // fit leave `tables`.
    static KXDocxWriterObjectArray InsertTables(KXDocxTableArray& tables, const KXDocxParagraphArray& blanks,
                                                const std::vector<KXDocxWriterObjectArray>* paragraphArray0,
                                                const std::vector<KXDocxWriterObjectArray>* paragraphArrayN);
    // The tables (sorted in reading order) and blank paragraphs filling the blank rectangle, the
    // space the tables lack borrowed from the content before or after; a table that cannot be fitted
    // leaves `tables`.
    static KXDocxWriterObjectArray CreateParagraphsAndTables(KXDocxTableArray& tables, const kx::Rect& blankFrame,
                                                             const std::shared_ptr<KXDocxParagraph>& example,
                                                             const std::vector<KXDocxWriterObjectArray>* paragraphArray0,
                                                             const std::vector<KXDocxWriterObjectArray>* paragraphArrayN);
    // Whether every column can lend the space (negative: the overlap to remove, 0.1 more is taken)
    // from its paragraphs nearest the blank area; when all can, each does.
    static bool BorrowParagraphArray0(const std::vector<KXDocxWriterObjectArray>* paragraphArray0, double yTopSpace);
    static bool BorrowParagraphArrayN(const std::vector<KXDocxWriterObjectArray>* paragraphArrayN, double yBottomSpace);
    static bool BorrowParagraphColum(const KXDocxWriterObjectArray& column, double ySpace, bool afterFirst, bool isSave);
    // From the spacing next to the blank area, then all its spacing, then an empty paragraph's line,
    // then its lines down to 0.9 of the font size; with isSave the paragraph changes.
    static bool BorrowParagraph(KXDocxParagraph& paragraph, double ySpace, bool afterFirst, bool isSave);
    // Adds the space before the first (beforeLine) or after the last paragraph of every column.
    static bool GiveYSpaceToParagraphColumnArray(double ySpace, bool beforeLine,
                                                const std::vector<KXDocxWriterObjectArray>* columns);
    static bool GiveYSpaceToParagraphColumn(double ySpace, bool beforeLine, const KXDocxWriterObjectArray& column);

    KXDocxPage* superPage() const { return superPage_; }
    void setSuperPage(KXDocxPage* page) { superPage_ = page; }
    // The shapes and the text the page places, read by the joins of lines that keep a form's
    // lines level with its rules; none for a section whose page does not give them.
    void setPlacedContent(const KXDocxRunPathArray* paths, const KXDocxRunTextArray* texts) {
        placedPaths_ = paths;
        placedTexts_ = texts;
    }
    const KXDocx_SectPr& sectProperty() const { return sectProperty_; }
    // Whether the section holds a table cell's content. Its lines are not joined where the joined
    // paragraph would set its first line lower than the page does: a cell starts at its row's top,
    // with no space above the line to take the lower place from, and the line would leave the
    // baseline it shares with the cells beside it.
    bool isInTableCell() const { return inTableCell_; }
    void setInTableCell(bool value) { inTableCell_ = value; }
    // Whether its lines are never joined into running paragraphs: lines set apart in a box only as
    // wide as the widest of them, which a joined paragraph would break where the reader's face lets
    // it and space by that face's line height.
    bool keepsLines() const { return keepsLines_; }
    void setKeepsLines(bool value) { keepsLines_ = value; }
    void setSectProperty(const KXDocx_SectPr& property) { sectProperty_ = property; }
    int sectionType() const { return sectionType_; }
    void setSectionType(int type) { sectionType_ = type; }
    bool isDocumentFirstPage() const { return isDocumentFirstPage_; }
    void setIsDocumentFirstPage(bool value) { isDocumentFirstPage_ = value; }
    bool isDocumentLastPage() const { return isDocumentLastPage_; }
    void setIsDocumentLastPage(bool value) { isDocumentLastPage_ = value; }
    bool isPageHeadSection() const { return isPageHeadSection_; }
    void setIsPageHeadSection(bool value) { isPageHeadSection_ = value; }
    bool isPageFootSection() const { return isPageFootSection_; }
    void setIsPageFootSection(bool value) { isPageFootSection_ = value; }
    const kx::Rect& sectionFrame() const { return sectionFrame_; }
    void setSectionFrame(const kx::Rect& frame) { sectionFrame_ = frame; }
    const kx::Rect& columGroupFrame() const { return columGroupFrame_; }
    void setColumGroupFrame(const kx::Rect& frame) { columGroupFrame_ = frame; }
    const std::vector<KXDocxRunTextLineArray>& columGroupArray() const { return columGroupArray_; }
    const std::vector<KXDocxWriterObjectArray>& paragraphGroupArray() const { return paragraphGroupArray_; }
    void setParagraphGroupArray(std::vector<KXDocxWriterObjectArray> groups) { paragraphGroupArray_ = std::move(groups); }
    const std::shared_ptr<KXDocxPageSection>& previousPageSection() const { return previousPageSection_; }
    void setPreviousPageSection(std::shared_ptr<KXDocxPageSection> section) { previousPageSection_ = std::move(section); }
    const KXDocxParagraphArray& headBlankParagraphArray() const { return headBlankParagraphArray_; }
    const KXDocxParagraphArray& footBlankParagraphArray() const { return footBlankParagraphArray_; }
    double footBlankHeight() const { return footBlankHeight_; }
    void setFootBlankHeight(double height) { footBlankHeight_ = height; }
    // The tables the page gave this band (runs of the table model).
    const std::vector<std::shared_ptr<KXDocxRun>>& allTableArray() const { return allTableArray_; }
    void addTable(std::shared_ptr<KXDocxRun> table) { allTableArray_.push_back(std::move(table)); }
    const KXDocxWriterObjectArray& allWriteXMLObjects() const { return allWriteXMLObjects_; }

private:
    friend struct KXDocxPageSectionLayout;

    // The text width of the section: page width less the side margins.
    double textWidth() const;
    bool isMultiColumn() const { return paragraphGroupArray_.size() >= 2; }
    KXDocxParagraphArray paragraphsOfGroup(const KXDocxRunTextLineArray& lines, const kx::Rect& groupFrame,
                                           const kx::Rect& columnFrame, int trend);

    // Output steps.
    void appendBreakParagraph(const std::shared_ptr<KXDocxParagraph>& from, const KXDocx_SectPr& record);
    KXDocx_SectPr breakRecord(const std::shared_ptr<KXDocxParagraph>& from) const;
    bool newPageRule(bool narrow) const;
    // Writes the empty paragraph that keeps the table `next` apart from the table written before it.
    void writeTableParting(KXDocxTable& next, XMLFileWriter& writer);
    // The tables of the gathered objects written right after another table, in order, each kept
    // apart from it by that empty paragraph: the first may follow the table the band above ended
    // with (setFollowsTable). Whether the flow ends with a table goes to `endsWithTable`. The
    // writing and the fitting both read them here, so that what is fitted is what is written.
    std::vector<const KXDocxTable*> partedTables(bool* endsWithTable) const;
    // The height that paragraph adds to the flow: its point, less the space above `next` it is
    // taken from.
    static double tablePartingHeight(const KXDocxTable& next);
    void alignBlankParagraphs(const KXDocxParagraphArray& blanks, const std::shared_ptr<KXDocxParagraph>& sample,
                              bool append);
    void writeContent(KXDocxTableArray& tables);
    // Tables lying in a column take the place of the paragraphs they cover.
    void placeTablesInColumns(KXDocxTableArray& tables);
    void appendWithTables(const KXDocxParagraphArray& blanks, KXDocxTableArray& tables,
                          const std::vector<KXDocxWriterObjectArray>* paragraphArray0,
                          const std::vector<KXDocxWriterObjectArray>* paragraphArrayN, const kx::Rect& frame);
    static void removeTables(KXDocxTableArray& tables, const KXDocxTableArray& placed);
    void writeBeforeBlankParagraphs(const std::shared_ptr<KXDocxParagraph>& paragraph);

    KXDocxPage* superPage_ = nullptr;
    const KXDocxRunPathArray* placedPaths_ = nullptr;
    const KXDocxRunTextArray* placedTexts_ = nullptr;
    bool inTableCell_ = false;
    bool keepsLines_ = false;
    KXDocx_SectPr sectProperty_;
    int sectionType_ = 0;
    bool isDocumentFirstPage_ = false;
    bool isDocumentLastPage_ = false;
    bool isPageHeadSection_ = false;
    bool isPageFootSection_ = false;
    kx::Rect sectionFrame_;
    kx::Rect columGroupFrame_;
    std::vector<KXDocxRunTextLineArray> columGroupArray_;
    std::vector<KXDocxWriterObjectArray> paragraphGroupArray_;
    std::shared_ptr<KXDocxPageSection> previousPageSection_;
    KXDocxParagraphArray headBlankParagraphArray_;
    KXDocxParagraphArray footBlankParagraphArray_;
    double footBlankHeight_ = 0;
    std::vector<std::shared_ptr<KXDocxRun>> allTableArray_;
    KXDocxWriterObjectArray allWriteXMLObjects_;
    bool prepared_ = false;
    bool followsTable_ = false;
};

// Two routines over the edges of a polygon, which nothing in the system calls. An edge node stands
// at one end of an edge (p1) and names the other (p2), the indexes of both ends in the point array,
// and whether it is the start of the edge. The node at the upper end of an edge (the larger y; the
// start when both ends have one y) carries the edge as x = slope × y + intercept (slope 0 and the
// start's x for a level edge).
struct KXPolygonEdgeNode {
    kx::Point p1;
    kx::Point p2;
    int index1 = 0;
    int index2 = 0;
    bool isStart = true;
    bool hasLine = false;
    double slope = 0;
    double intercept = 0;
};
// Nodes ordered by descending y of p1, then ascending x; among equal nodes the later comes after.
struct KXPolygonEdgeList {
    std::list<KXPolygonEdgeNode> nodes;
    size_t nodesMade = 0;
};
void KXInsertPolygonEdgeNode(KXPolygonEdgeList& list, const KXPolygonEdgeNode& node);
// The points two at a time, each pair an edge from the first to the second: a start node and an
// end node for each (a last point without a partner is left out).
void KXInsertPolygonEdges(KXPolygonEdgeList& list, const std::vector<kx::Point>& points);
