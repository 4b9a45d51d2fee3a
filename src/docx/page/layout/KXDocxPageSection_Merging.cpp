// Page sections: finishing a section's paragraphs, and joining consecutive line paragraphs of a
// column into one running paragraph when the merge option is on. Lines are joined only while every
// sign says that the line break was forced by the width of the column: no list marks or symbols,
// one font, one line height and pitch, one alignment, and the next line's first word would not
// have fitted on the line before.

#include <algorithm>
#include <cmath>
#include <limits>

#include "docx/model/KXDocxManager.h"
#include "docx/model/KXDocxRunPath.h"
#include "docx/page/layout/KXDocxPageSection.h"
#include "platform/Bidi.h"
#include "platform/TextBreaks.h"
#include "util/KXConverterUtilities.h"

namespace {

using ParagraphPtr = std::shared_ptr<KXDocxParagraph>;

// How much lower than on the page a cell's joined paragraph may set its first line, points.
constexpr double kFirstLineSink = 1.0;

bool contains(const std::u16string& text, std::u16string_view what) { return text.find(what) != std::u16string::npos; }

bool containsAny(const std::u16string& text, std::initializer_list<std::u16string_view> marks) {
    return std::any_of(marks.begin(), marks.end(), [&](std::u16string_view m) { return contains(text, m); });
}

// Words a line sets before its first colon from which the colon is running text's, not a label's.
constexpr size_t kWordsBeforeARunningColon = 5;

bool isBlankUnit(char16_t c) { return kx::isWhitespaceOrNewline(c); }

// Marks of check lists, forms and labels: a line holding one starts a paragraph of its own. A
// colon marks a label ("Name:", "Date of issue:") where it ends one of the line's first words; after
// more words it stands in a sentence that runs on over the line's ends ("… can be due to two
// reasons: First, …"), and taken for a label's it broke the paragraph in two after the line above.
bool hasStopMark(const std::u16string& text) {
    if (containsAny(text, {u"\u25A1", u"\u221A", u"\u25C7", u"\u25FC", u"\uFF1A"})) return true;
    const size_t colon = text.find(u':');
    if (colon == std::u16string::npos) return false;
    size_t words = 0;
    bool inWord = false;
    for (size_t i = 0; i < colon; ++i) {
        const bool blank = isBlankUnit(text[i]) || text[i] == u'\u00A0';
        if (!blank && !inWord) ++words;
        inWord = !blank;
    }
    return words < kWordsBeforeARunningColon;
}

// Bullets, arrows, separators and leaders.
bool hasListSymbol(const std::u16string& text) {
    return containsAny(text, {u"\u21D2", u"|", u"\u00B7", u"\u2022", u"\u2605", u"\u2606", u"\u2666", u"\u25C6",
                              u"\u25CA", u"\u2023", u"....", u"\u00B7\u00B7\u00B7\u00B7", u"\u2026"});
}

// A line that begins with a lower-case "o" standing alone, as a list's mark. A word that begins
// with one ("of", "on", "or", "only") goes on from the line above: taken for a mark, every such
// line began a paragraph of its own, the one above it ending short of the column's edge.
bool isLetterOMark(const std::u16string& text) {
    return !text.empty() && text.front() == u'o' && (text.size() == 1 || isBlankUnit(text[1]));
}

// A leader of dots: four in a row or more, each close to the one before or a blank from it. A
// table of contents sets its leaders of spaced dots (". . . . .") as often as of dots set close.
// Spaced dots make a leader from five on: four are as often an ellipsis at the end of a sentence
// (". . . ."), in running text that goes on over the line's end.
bool hasLeader(const std::u16string& text) {
    size_t dots = 0;
    bool blank = false, spaced = false;
    for (char16_t c : text) {
        if (c == u'.') {
            spaced = spaced || blank;
            if (++dots >= (spaced ? 5u : 4u)) return true;
            blank = false;
        } else if (c == u' ' && dots > 0 && !blank) {
            blank = true;
        } else {
            dots = 0;
            blank = spaced = false;
        }
    }
    return false;
}

// A line whose pieces stand apart like the cells of a table or a code listing (two neighbours more
// than four blanks, or an em, apart: wider than the widest word space of justified
// text): its gaps are kept as tabs in a paragraph of its own. A running paragraph would turn them
// into spacing, and where the reader's font sets the text wider, each row's last cell would wrap
// onto the start of the next row, and so on down the list.
bool isSpacedLikeColumns(const KXDocxRunTextLine& line) {
    const KXDocxRunTextArray& runs = line.runTextArray();
    for (size_t i = 1; i < runs.size(); ++i) {
        const KXDocxRunText& left = *runs[i - 1];
        const double limit = std::min(4 * std::max(left.spaceWidth(), 1.0), std::max<double>(left.rProperty().sz, 1.0));
        if (runs[i]->ctmInfo().xLeft - left.ctmInfo().xRight > limit) return true;
    }
    return false;
}

// The height of one single-spaced line of a line's type, as the test of whether the line may join
// the one before reads it: its largest size at a factor the program fixes. The height the word
// processor gives the line is known only where a face for its font is installed, or stands in for
// it; read from that face, lines set more than two points apart were never joined on a machine
// without one and joined on a machine with one. The face may change how the paragraph is spaced,
// not which lines make it.
double singleLineHeightForJoining(const KXDocxRunTextLine& line) {
    constexpr double kSingleLineHeightPerPoint = 1.15;
    double size = 0;
    for (const auto& run : line.runTextArray()) size = std::max(size, static_cast<double>(run->rProperty().sz));
    return kSingleLineHeightPerPoint * size;
}

const kx::Rect& lineFrameOf(const KXDocxParagraph& p) {
    static const kx::Rect zero;
    auto line = p.firstRunLineText();
    return line ? line->lineFrame() : zero;
}

KXDocxParagraphArray paragraphsIn(const KXDocxWriterObjectArray& column) {
    KXDocxParagraphArray out;
    for (const auto& object : column)
        if (auto p = std::dynamic_pointer_cast<KXDocxParagraph>(object)) out.push_back(p);
    return out;
}

// Whether the second line of a paragraph stands further below its first line than that line
// stands below the line before it, the three lines of one size: the second is set apart (a page's
// foot under the last line of a column, a line after a blank line), not the first's next line.
// Joined, the paragraph sets both lines that far apart, its first line too, and the column runs
// longer than on the page.
bool isSetApartFromItsFirstLine(const KXDocxParagraph& before, const KXDocxParagraph& first,
                                const KXDocxParagraph& second) {
    const auto a = before.firstRunLineText(), b = first.firstRunLineText(), c = second.firstRunLineText();
    if (!a || !b || !c) return false;
    const double height = b->lineFrame().size.height;
    const double tolerance = static_cast<double>(0.2f) * height;
    if (std::fabs(a->lineFrame().size.height - height) > tolerance ||
        std::fabs(c->lineFrame().size.height - height) > tolerance)
        return false;
    const double above = b->yBaseLine() - a->yBaseLine(), below = c->yBaseLine() - b->yBaseLine();
    return above > 0 && below > above + 2.0;
}

// The word processor sets a line of an exact height at the foot of that height (a line spaced by
// a multiple of its type's height keeps its text at the top). A paragraph joined from lines set
// further apart than its first line was high gives every line the pitch as its exact height, the
// first one too, which then stands that much lower than on the page, and every line after it with
// it: a column of values a row or two apart (a price in the rows below a group's heading) went down
// a row, each value beside the next label. What the first line's height grew by is taken from the
// space above the line (the paragraph's own space before, then the space after the paragraph
// above) and given back after the paragraph, so that what follows stays in place.
void keepFirstLineInPlace(KXDocxParagraph& joined, const KXDocxParagraph& first, KXDocxParagraph* above) {
    KXDocx_PPr p = joined.pProperty();
    if (p.spacing.lineRule != "exact") return;
    const KXDocx_Spacing& alone = first.pProperty().spacing;
    const double grown =
        (static_cast<double>(p.spacing.before) + p.spacing.line) - (static_cast<double>(alone.before) + alone.line);
    if (!(grown > 0)) return;
    const double own = std::min(grown, static_cast<double>(p.spacing.before));
    double fromAbove = 0;
    if (above) {
        KXDocx_PPr a = above->pProperty();
        fromAbove = std::clamp(static_cast<double>(a.spacing.after), 0.0, grown - own);
        a.spacing.after = static_cast<float>(a.spacing.after - fromAbove);
        above->setPProperty(a);
    }
    p.spacing.before = static_cast<float>(p.spacing.before - own);
    p.spacing.after = static_cast<float>(p.spacing.after + own + fromAbove);
    joined.setPProperty(p);
}

// How much lower than on the page the joined paragraph sets its first line once keepFirstLineInPlace
// has taken what it can from the space above it: what the first line's height grew by, less the
// paragraph's own space before and the space after the paragraph above.
double sinkOfFirstLine(const KXDocxParagraph& joined, const KXDocxParagraph& first, const KXDocxParagraph* above) {
    const KXDocx_Spacing& p = joined.pProperty().spacing;
    const KXDocx_Spacing& alone = first.pProperty().spacing;
    const double grown = (static_cast<double>(p.before) + p.line) - (static_cast<double>(alone.before) + alone.line);
    const double taken = std::max(0.0, static_cast<double>(p.before)) +
                         (above ? std::max(0.0, static_cast<double>(above->pProperty().spacing.after)) : 0.0);
    return std::max(0.0, grown - taken);
}

// A line of nothing but figures: digits with their signs, separators, brackets, currency and per
// cent signs and the blanks between them. Two such lines one under the other are values of rows
// (or of a column), never one sentence broken by the width of its block: joined, the word
// processor breaks them where its face lets it, two values of two rows on one line where the face
// is narrower, and every later value of the column moves up a row.
bool holdsOnlyFigures(const std::u16string& text) {
    bool digit = false;
    for (char16_t c : text) {
        if (c >= u'0' && c <= u'9') {
            digit = true;
            continue;
        }
        if (isBlankUnit(c) || c == u'\u00A0' || c == u'\u202F') continue;
        if (std::u16string_view(u",.%()+-'\u2212\u2013$\u20AC\u00A3\u00A5").find(c) == std::u16string_view::npos)
            return false;
    }
    return digit;
}

// The rules a page draws for a form, as edges: a thin shape is one edge along its length, any other
// shape the four sides of its box.
struct Edge {
    double at, from, to;  // x of an upright edge or y of a level one; its extent along the other axis
};

struct RuledEdges {
    std::vector<Edge> upright, level;
};

RuledEdges edgesOfShapes(const KXDocxRunPathArray* paths) {
    RuledEdges out;
    if (!paths) return out;
    constexpr double kThin = 3.0;
    for (const auto& path : *paths) {
        const kx::Rect r = path->displayRect();
        const double w = r.size.width, h = r.size.height;
        if (!(w >= 0) || !(h >= 0) || (w <= kThin && h <= kThin)) continue;
        if (w <= kThin) {
            out.upright.push_back({r.midX(), r.minY(), r.maxY()});
        } else if (h <= kThin) {
            out.level.push_back({r.midY(), r.minX(), r.maxX()});
        } else {
            out.upright.push_back({r.minX(), r.minY(), r.maxY()});
            out.upright.push_back({r.maxX(), r.minY(), r.maxY()});
            out.level.push_back({r.minY(), r.minX(), r.maxX()});
            out.level.push_back({r.maxY(), r.minX(), r.maxX()});
        }
    }
    return out;
}

// Whether lines stand in a cell the page rules for them: an upright edge close to their left and
// one to their right, each running their whole height, and a level edge across them with more of
// the page's text between the two beyond it (or running between the lines). The rules are placed
// where they stand on the page, and the text flows: lines joined into one paragraph are set again
// in the reader's face, and where that face is narrower or wider, the paragraph takes a line less
// or more than on the page, so that its last line, and every line that flows after it, moves
// across the rule (a label struck by the rule under the cell above it, a row risen into the cell
// above). Each line of such a cell is a paragraph of its own and stays where it stands, level with
// its rules.
bool standsInARuledCell(const kx::Rect& lines, const RuledEdges& edges, const std::vector<kx::Rect>& texts) {
    constexpr double kSlack = 2.0, kCellPadding = 24.0;
    auto spansHeight = [&](const Edge& e) { return e.from <= lines.minY() + kSlack && e.to >= lines.maxY() - kSlack; };
    double left = -std::numeric_limits<double>::infinity(), right = std::numeric_limits<double>::infinity();
    for (const Edge& e : edges.upright) {
        if (!spansHeight(e)) continue;
        if (e.at <= lines.minX() + 1.0 && e.at >= lines.minX() - kCellPadding) left = std::max(left, e.at);
        if (e.at >= lines.maxX() - 1.0) right = std::min(right, e.at);
    }
    if (!std::isfinite(left) || !std::isfinite(right)) return false;
    auto textBeyond = [&](double y, bool below) {
        return std::any_of(texts.begin(), texts.end(), [&](const kx::Rect& t) {
            return t.midX() > left && t.midX() < right && (below ? t.minY() > y : t.maxY() < y);
        });
    };
    for (const Edge& e : edges.level) {
        if (e.from > lines.minX() + 1.0 || e.to < lines.maxX() - 1.0) continue;
        if (e.at > lines.minY() + kSlack && e.at < lines.maxY() - kSlack) return true;
        if (e.at >= lines.maxY() - kSlack && textBeyond(e.at, true)) return true;
        if (e.at <= lines.minY() + kSlack && textBeyond(e.at, false)) return true;
    }
    return false;
}

}  // namespace

void KXDocxPageSection::optimizeParagraphs() {
    if (headBlankParagraphArray_.size() >= 2) fixErrorSpaceInParagraphs(headBlankParagraphArray_);
    for (const auto& column : paragraphGroupArray_) {
        KXDocxParagraphArray paragraphs = paragraphsIn(column);
        if (paragraphs.size() >= 2) fixErrorSpaceInParagraphs(paragraphs);
    }
    if (!paragraphGroupArray_.empty()) paragraphGroupArray_ = autoFitParagraphSpacing();
    if (keepsLines_) {
        for (const auto& column : paragraphGroupArray_)
            for (const auto& p : paragraphsIn(column)) p->setEndsWhereThePageDoes(true);
        return;
    }
    if (!KXDocxManager::sharedInstance().moreOptions().wordOptions().isMergeParagraphs()) return;
    for (auto& column : paragraphGroupArray_) {
        KXDocxParagraphArray merged = mergeParagraphsIfNeed(paragraphsIn(column));
        column.assign(merged.begin(), merged.end());
    }
}

KXDocxParagraphArray KXDocxPageSection::mergeParagraphsIfNeed(const KXDocxParagraphArray& column) {
    KXDocxParagraphArray result;
    const double blockRight = BlockRightEdge(column), blockLeft = BlockLeftEdge(column);
    const RuledEdges edges = edgesOfShapes(placedPaths_);
    std::vector<kx::Rect> texts;
    if (placedTexts_ && !edges.upright.empty())
        for (const auto& text : *placedTexts_) texts.push_back(text->displayRect());
    for (size_t start = 0; start < column.size();) {
        KXDocxParagraphArray rest(column.begin() + static_cast<std::ptrdiff_t>(start), column.end());
        KXDocxParagraphArray group = findMergeParagraphs(rest, blockRight, blockLeft);
        if (group.empty()) group = {rest.front()};
        if (group.size() >= 2 && !edges.upright.empty()) {
            kx::Rect lines = lineFrameOf(*group.front());
            for (const auto& p : group) lines = lines.unionWith(lineFrameOf(*p));
            if (standsInARuledCell(lines, edges, texts)) group.resize(1);
        }
        if (start > 0 && group.size() >= 2 && isSetApartFromItsFirstLine(*column[start - 1], *group[0], *group[1]))
            group.resize(1);
        std::shared_ptr<KXDocxParagraph> joined = mergeParagraphs(group);
        KXDocxParagraph* above = result.empty() ? nullptr : result.back().get();
        if (group.size() >= 2 && inTableCell_ && sinkOfFirstLine(*joined, *group.front(), above) > kFirstLineSink) {
            group.resize(1);
            joined = group.front();
        }
        if (group.size() >= 2) keepFirstLineInPlace(*joined, *group.front(), above);
        result.push_back(std::move(joined));
        start += group.size();
    }
    return result;
}

KXDocxParagraphArray KXDocxPageSection::findMergeParagraphs(const KXDocxParagraphArray& rest, double blockRight,
                                                            double blockLeft) {
    if (rest.size() < 2) return rest;
    if (blockRight < 0) blockRight = BlockRightEdge(rest);
    if (std::isnan(blockLeft)) blockLeft = BlockLeftEdge(rest);
    const ParagraphPtr& first = rest.front();
    KXDocxParagraphArray group{first};
    std::shared_ptr<KXDocxRunTextLine> previousLine = first->firstRunLineText();
    if (!previousLine || hasLeader(previousLine->lineText()) ||
        contains(previousLine->lineText(), u"\u00B7\u00B7\u00B7\u00B7") || isSpacedLikeColumns(*previousLine))
        return group;
    int align = first->pProperty().jc;
    ParagraphPtr previous = first;
    double pitch = 0;

    for (size_t j = 1; j < rest.size(); ++j) {
        const ParagraphPtr& q = rest[j];
        std::shared_ptr<KXDocxRunTextLine> line = q->firstRunLineText();
        if (!line) break;
        const std::u16string& text = line->lineText();
        const std::u16string& previousText = previousLine->lineText();
        if (previousText.size() <= 1 && text.size() <= 1) break;
        if (hasStopMark(text)) break;
        if (!text.empty() && (text.front() == u'.' || isLetterOMark(text))) break;
        if (hasListSymbol(text) || hasLeader(text)) break;
        if (isSpacedLikeColumns(*line)) break;
        if (holdsOnlyFigures(previousText) && holdsOnlyFigures(text)) break;
        if (!HaveSameFont(*q, *previous)) break;
        const kx::Rect& l = line->lineFrame();
        const kx::Rect& p = previousLine->lineFrame();
        const KXDocx_Spacing& s = q->pProperty().spacing;
        if (std::fabs(l.size.height - (static_cast<double>(s.before) + s.line + s.after)) > 2.0 &&
            singleLineHeightForJoining(*line) < 1.0)
            break;
        if (std::fabs(l.size.height - p.size.height) > static_cast<double>(0.2f) * p.size.height) break;
        const double baselines = std::fabs(line->yBaseLine() - previousLine->yBaseLine());
        if (j == 1)
            pitch = baselines;
        else if (std::fabs(baselines - pitch) > 2.0)
            break;
        KXDocxParagraphArray candidate = group;
        candidate.push_back(q);
        if (pitch > 0 && !testAllHeightEnough(candidate, pitch)) break;
        if (j == 1) align = Recognize2LineTextAlignForMerger(candidate);
        if (j == 2) align = Recognize3LineTextAlignForMerger(candidate);
        if (!canBeExtendWidth(candidate, align, blockRight, blockLeft)) break;
        const double lMin = l.origin.x, pMin = p.origin.x, lMax = l.maxX(), pMax = p.maxX();
        bool apart = false;
        switch (align) {
            case 0:
            case 3:
            case 4:
                apart = lMin > pMin + 1.0 || (j > 1 && pMin > lMin + 1.0);
                break;
            case 1:
                apart = pMax > lMax + 1.0 || (j > 1 && lMax > pMax + 1.0);
                break;
            case 2:
                apart = std::fabs(l.midX() - p.midX()) > 1.0;
                break;
            default:
                break;
        }
        if (apart) break;
        group.push_back(q);
        previousLine = line;
        previous = q;
    }
    if (group.size() >= 2) {
        KXDocx_PPr pp = first->pProperty();
        pp.jc = align;
        first->setPProperty(pp);
    }
    return group;
}

std::shared_ptr<KXDocxParagraph> KXDocxPageSection::mergeParagraphs(const KXDocxParagraphArray& group) {
    if (group.empty()) return nullptr;
    if (group.size() < 2) return group.front();
    const KXDocxParagraph& first = *group.front();
    const KXDocxParagraph& last = *group.back();
    KXDocxRunTextLineArray lines;
    bool breakColumn = false;
    double total = 0;
    for (const auto& p : group) {
        lines.insert(lines.end(), p->lineArray().begin(), p->lineArray().end());
        breakColumn = breakColumn || p->breakColumn();
        total += p->yBefore() + p->yHeight() + p->yAfter();
    }
    // One blank where two lines of words meet; none between lines of writing that sets no blank
    // between its words (Chinese, Japanese, Thai, Lao, Khmer, Myanmar), and none where one is there
    // already. Any letter outside ASCII is not such a character: lines of Korean, Greek, Cyrillic,
    // Armenian or accented words joined without a blank glue the last word of a line to the first
    // of the next, and the word processor, which cannot break the glued word, wraps it whole.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::u16string& a = lines[i]->lineText();
        const std::u16string& b = lines[i + 1]->lineText();
        if (a.empty() || b.empty() || kx::joinsWithoutBlank(a, b)) continue;
        if (!isBlankUnit(b.front()) && !isBlankUnit(a.back())) lines[i]->addBlankSpaceTextBehind();
    }
    auto merged = KXDocxParagraph::initWithLineArray(lines, first.yBefore(), total - first.yBefore() - last.yAfter(),
                                                     last.yAfter(), first.columnFrame(), first.pProperty().jc,
                                                     first.sectProperty());
    merged->setBreakColumn(breakColumn);
    merged->setRProperty(first.rProperty());
    SetMergedParagraphIndents(*merged, group);
    merged->setSectProperty(first.sectProperty());
    return merged;
}

// The right edge of a block of lines: the edge that two of its lines reach at least. A line that
// stands out past all others (a long address, a word set into the margin) does not move it.
double KXDocxPageSection::BlockRightEdge(const KXDocxParagraphArray& column) {
    double first = -std::numeric_limits<double>::infinity(), second = first;
    for (const auto& p : column) {
        if (!p->firstRunLineText()) continue;
        const double right = lineFrameOf(*p).maxX();
        if (right > first) {
            second = first;
            first = right;
        } else if (right > second) {
            second = right;
        }
    }
    return std::isfinite(second) ? second : 0;
}

double KXDocxPageSection::BlockLeftEdge(const KXDocxParagraphArray& column) {
    double first = std::numeric_limits<double>::infinity(), second = first;
    for (const auto& p : column) {
        if (!p->firstRunLineText()) continue;
        const double left = lineFrameOf(*p).minX();
        if (left < first) {
            second = first;
            first = left;
        } else if (left < second) {
            second = left;
        }
    }
    return std::isfinite(second) ? second : std::numeric_limits<double>::quiet_NaN();
}

// Whether the line breaks of the paragraphs were forced by the width of their block: each line
// but the last runs so close to the block's right edge that the next line's first word would not
// have fitted after it. The edge is the block's, not the candidate lines' own: the longest of them
// always reaches its own edge, so that two options of a form one under the other, the first the
// longer, were joined; set in a narrower face, the second's first word then went up a line.
bool KXDocxPageSection::canBeExtendWidth(const KXDocxParagraphArray& paragraphs, int textAlign,
                                         double blockRight, double blockLeft) const {
    if (paragraphs.empty()) return false;
    kx::Rect u = paragraphs.front()->contentFrame();
    size_t maxLength = 0;
    for (const auto& p : paragraphs) {
        u = u.unionWith(p->contentFrame());
        maxLength = std::max(maxLength, p->paragraphText().size());
    }
    if (maxLength < 7 || u.size.width < 36.0) return false;
    if (paragraphs.size() < 2) return true;
    // Right-aligned lines of right-to-left writing end at the left, ragged: each but the last is
    // full, reaching so close to the block's left edge that the next line's first word would not
    // have fitted, as a left-aligned line of left-to-right writing does to the right (rows of
    // labels in Hebrew, each set at the right of its cell, were read as one paragraph and wrapped
    // into each other).
    kx::LetterDirections letters;
    for (const auto& p : paragraphs) letters.count(p->paragraphText());
    const bool rightToLeft = letters.mainlyRightToLeft();
    const double left = std::isnan(blockLeft) ? u.origin.x : std::min(u.origin.x, blockLeft);
    const double right = std::max(u.maxX(), blockRight);
    for (size_t i = 1; i < paragraphs.size(); ++i) {
        const kx::Rect& a = lineFrameOf(*paragraphs[i - 1]);
        const double word = paragraphs[i]->firstWordWidth();
        switch (textAlign) {
            case 0:
            case 3:
            case 4:
                if (a.maxX() + word - right < 1.0) return false;
                break;
            case 1:
                if (rightToLeft ? a.origin.x - word - left > -1.0 : i > 1 && a.origin.x - word > u.origin.x - 0.5)
                    return false;
                break;
            case 2:
                if (u.size.width + 0.5 > a.size.width + word) return false;
                break;
            default:
                break;
        }
    }
    return true;
}

bool KXDocxPageSection::testAllHeightEnough(const KXDocxParagraphArray& paragraphs, double distance) const {
    double sum = 0;
    for (const auto& p : paragraphs) sum += p->yBefore() + p->yHeight() + p->yAfter();
    return sum > static_cast<double>(paragraphs.size()) * distance - 1.0;
}

int KXDocxPageSection::Recognize2LineTextAlignForMerger(const KXDocxParagraphArray& paragraphs) {
    if (paragraphs.size() != 2) return paragraphs.empty() ? 0 : paragraphs.front()->pProperty().jc;
    const kx::Rect &a = lineFrameOf(*paragraphs[0]), &b = lineFrameOf(*paragraphs[1]);
    if (std::fabs(a.origin.x - b.origin.x) < 1.0) return std::fabs(a.maxX() - b.maxX()) < 1.0 ? 3 : 0;
    if (std::fabs(a.maxX() - b.maxX()) < 1.0)
        return a.origin.x > b.origin.x && paragraphs[0]->columnFrame().midX() > a.origin.x ? 0 : 1;
    return std::fabs(a.midX() - b.midX()) < 1.0 ? 2 : 0;
}

int KXDocxPageSection::Recognize3LineTextAlignForMerger(const KXDocxParagraphArray& paragraphs) {
    if (paragraphs.size() != 3) return 0;
    const kx::Rect &l0 = lineFrameOf(*paragraphs[0]), &l1 = lineFrameOf(*paragraphs[1]), &l2 = lineFrameOf(*paragraphs[2]);
    auto near = [](double a, double b) { return std::fabs(a - b) < 1.0; };
    if (near(l0.origin.x, l1.origin.x)) return near(l0.maxX(), l1.maxX()) ? 3 : 0;
    if (near(l0.maxX(), l1.maxX())) return near(l1.origin.x, l2.origin.x) ? 3 : 1;
    if (near(l0.midX(), l1.midX())) return 2;
    if (near(l1.origin.x, l2.origin.x)) return near(l1.maxX(), l2.maxX()) ? 3 : 0;
    if (near(l1.maxX(), l2.maxX())) return 1;
    return near(l1.midX(), l2.midX()) ? 2 : 0;
}

// Two lines are of one font by the family of the PDF font their runs are set in, not by the name
// written for it: that name is the installed face's, or the face that stands in for it, so that a
// machine with a face for Helvetica wrote "Arial" for Helvetica and Helvetica-Bold alike and joined
// a bold line to a regular one, while a machine without kept the PDF names and did not. A run of no
// PDF font goes by its written name.
bool KXDocxPageSection::HaveSameFont(const KXDocxParagraph& a, const KXDocxParagraph& b) {
    auto la = a.firstRunLineText(), lb = b.firstRunLineText();
    if (!la || !lb) return false;
    auto family = [](const KXDocx_RPr& r) -> const std::string& {
        return r.pdfFamily.empty() ? r.rFonts.ascii : r.pdfFamily;
    };
    for (const auto& ra : la->runTextArray())
        for (const auto& rb : lb->runTextArray())
            if (family(ra->rProperty()) == family(rb->rProperty()) &&
                std::fabs(ra->rProperty().sz - rb->rProperty().sz) <= 1.0f)
                return true;
    return false;
}
