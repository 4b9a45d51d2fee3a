// Page sections: the model, its construction (the blank section of a page without text) and the
// look-ups over its paragraphs and lines.

#include "docx/page/layout/KXDocxPageSection.h"

#include <algorithm>

#include "docx/model/KXDocxUtilities.h"
#include "platform/Format.h"

// The hidden default section record from the utilities, used when no record is given.
KXDocxPageSection::KXDocxPageSection() : sectProperty_(KXDocxUtilities::defaultSectPropertyHiden()) {}

KXDocxPageSection::KXDocxPageSection(const KXDocx_SectPr& sectProperty) : sectProperty_(sectProperty) {}

// The section keeps `record` as given. Its one paragraph gets a copy with shouldWrite cleared,
// type 1 and the default columns, so firstParagraph and lastParagraph find it. The paragraph's
// content frame is 1 pt wide and one default line high, at the top-left margin corner.
// footBlankHeight_ is the rest of the text area below that line: with a page 842 high, margins of
// 72 and a line of 12, the area is 698 high and the foot blank is 686.
std::shared_ptr<KXDocxPageSection> KXDocxPageSection::BankPageSectionWithSectProperty(const KXDocx_SectPr& record) {
    auto section = std::make_shared<KXDocxPageSection>(record);
    KXDocx_SectPr working = record;
    working.shouldWrite = false;
    working.type = 1;
    working.cols = KXDocxUtilities::defaultColsProperty();

    auto paragraph = std::make_shared<KXDocxParagraph>();
    paragraph->setPProperty(KXDocxUtilities::defaultPProperty());
    paragraph->setRProperty(KXDocxUtilities::defaultRProperty());
    paragraph->setSectProperty(working);
    const double line = paragraph->pProperty().spacing.line;
    paragraph->setContentFrame(kx::Rect(record.pgMar.left, record.pgMar.top, 1.0, line));
    paragraph->setYHeight(line);

    section->paragraphGroupArray_.push_back({paragraph});
    section->columGroupArray_.emplace_back();
    section->sectionFrame_ = kx::Rect(record.pgMar.left, record.pgMar.top,
                                      static_cast<double>(record.pgSz.w) - record.pgMar.left - record.pgMar.right,
                                      static_cast<double>(record.pgSz.h) - record.pgMar.top - record.pgMar.bottom);
    section->columGroupFrame_ = paragraph->contentFrame();
    section->footBlankHeight_ = section->sectionFrame_.size.height - line;
    return section;
}

// A debugging string: the counts of columns, head blanks and tables, the flags, and both frames as
// [x, y, width, height].
std::string KXDocxPageSection::description() const {
    auto rect = [](const kx::Rect& r) {
        return kx::format("[%f, %f, %f, %f]", r.origin.x, r.origin.y, r.size.width, r.size.height);
    };
    return kx::format(
        "<KXDocxPageSection: %p:[columCount:%zu][headBlankParagraphArray:%zu][footBlankHeight:%0.2f]"
        "[isDocumentFirstPage:%d, isDocumentLastPage:%d, isPageHeadSection:%d, isPageFootSection:%d]"
        "[tableCount:%zu][sectionFrame:%s][columGroupFrame:%s]>",
        static_cast<const void*>(this), columGroupArray_.size(), headBlankParagraphArray_.size(), footBlankHeight_,
        isDocumentFirstPage_, isDocumentLastPage_, isPageHeadSection_, isPageFootSection_, allTableArray_.size(),
        rect(sectionFrame_).c_str(), rect(columGroupFrame_).c_str());
}

// Goes through the groups in order and skips tables (the cast fails) and paragraphs whose section
// record is to be written.
std::shared_ptr<KXDocxParagraph> KXDocxPageSection::firstParagraph() const {
    for (const auto& group : paragraphGroupArray_)
        for (const auto& object : group)
            if (auto p = std::dynamic_pointer_cast<KXDocxParagraph>(object); p && !p->sectProperty().shouldWrite) return p;
    return nullptr;
}

// Works like firstParagraph, but also skips paragraphs with no text.
std::shared_ptr<KXDocxParagraph> KXDocxPageSection::firstTextParagraph() const {
    for (const auto& group : paragraphGroupArray_)
        for (const auto& object : group)
            if (auto p = std::dynamic_pointer_cast<KXDocxParagraph>(object);
                p && !p->sectProperty().shouldWrite && !p->paragraphText().empty())
                return p;
    return nullptr;
}

// Looks only in the last group, from its end. When that group holds no such paragraph, the result
// is null even if earlier groups hold one.
std::shared_ptr<KXDocxParagraph> KXDocxPageSection::lastParagraph() const {
    if (paragraphGroupArray_.empty()) return nullptr;
    const KXDocxWriterObjectArray& group = paragraphGroupArray_.back();
    for (auto it = group.rbegin(); it != group.rend(); ++it)
        if (auto p = std::dynamic_pointer_cast<KXDocxParagraph>(*it); p && !p->sectProperty().shouldWrite) return p;
    return nullptr;
}

// With two or more groups, each group is tested against its first paragraph's column frame;
// otherwise against the section frame. Inside a matching frame, the last text paragraph whose
// middle lies more than 1 pt above the point wins, and a later group overrides an earlier one. For
// example, a frame at y 100 with height 20 has its middle at 110: a point at y 111.5 selects it,
// but one at 110.5 does not.
std::shared_ptr<KXDocxParagraph> KXDocxPageSection::insertParagraph(kx::Point point) const {
    std::shared_ptr<KXDocxParagraph> found;
    for (const auto& group : paragraphGroupArray_) {
        kx::Rect frame = sectionFrame_;
        if (paragraphGroupArray_.size() >= 2) {
            if (auto first = KXDocxParagraph::FirstParagraph(group)) frame = first->columnFrame();
        }
        if (!frame.contains(point)) continue;
        for (const auto& object : group) {
            auto p = std::dynamic_pointer_cast<KXDocxParagraph>(object);
            if (!p || p->sectProperty().shouldWrite || p->paragraphText().empty()) continue;
            const kx::Rect& c = p->contentFrame();
            const double below = point.y - (c.origin.y + 0.5 * c.size.height);
            if (below > 1.0 && below < 99999.0) found = p;
        }
    }
    return found;
}

// Joins the runs of every line of every column group, in order.
KXDocxRunTextArray KXDocxPageSection::allRunTextArray() const {
    KXDocxRunTextArray runs;
    for (const auto& group : columGroupArray_)
        for (const auto& line : group) runs.insert(runs.end(), line->runTextArray().begin(), line->runTextArray().end());
    return runs;
}

// Unlike firstParagraph, this keeps paragraphs that carry a break.
std::vector<std::shared_ptr<KXDocxParagraph>> KXDocxPageSection::allParagraphs() const {
    std::vector<std::shared_ptr<KXDocxParagraph>> paragraphs;
    for (const auto& group : paragraphGroupArray_)
        for (const auto& object : group)
            if (auto p = std::dynamic_pointer_cast<KXDocxParagraph>(object)) paragraphs.push_back(std::move(p));
    return paragraphs;
}

// Takes lines from the second one on and stops at the first that fails a test. The line must start
// more than 1 pt above the bottom of the last line taken, and its height must differ from the line
// before it by the 0.7 ratio. Heights of 10 and then 6 join, because 6 < 7; heights of 10 and then
// 8 stop the cluster.
KXDocxRunTextLineArray KXDocxPageSection::extractScriptRunTextLine(const KXDocxRunTextLineArray& lines) const {
    if (lines.size() < 2) return {};
    KXDocxRunTextLineArray cluster{lines.front()};
    double bottom = lines.front()->lineFrame().origin.y + lines.front()->lineFrame().size.height;
    for (size_t i = 1; i < lines.size(); ++i) {
        const kx::Rect& frame = lines[i]->lineFrame();
        const double before = lines[i - 1]->lineFrame().size.height, height = frame.size.height;
        if (!(frame.origin.y < bottom - 1.0)) break;
        if (!(height < 0.7 * before || before < 0.7 * height)) break;
        cluster.push_back(lines[i]);
        bottom = frame.origin.y + height;
    }
    if (cluster.size() < 2) return {};
    KXDocxRunTextLine::SetupScriptRunTextLineArray(cluster);
    return cluster;
}

// The comparisons are made in float, so the result carries float rounding.
double KXDocxPageSection::_minLeftXOfLineArrayA(const KXDocxRunTextLineArray& lines) const {
    if (lines.empty()) return 0;
    float left = static_cast<float>(lines.front()->lineFrame().origin.x);
    for (const auto& line : lines) left = std::min(left, static_cast<float>(line->lineFrame().origin.x));
    return left;
}

double KXDocxPageSection::_maxRightXOfLineArrayA(const KXDocxRunTextLineArray& lines) const {
    if (lines.empty()) return 0;
    float right = static_cast<float>(lines.front()->lineFrame().maxX());
    for (const auto& line : lines) right = std::max(right, static_cast<float>(line->lineFrame().maxX()));
    return right;
}

// Each line's right edge includes the space width behind its text. The `first` flag lets the first
// line set the start value, rather than 0.
double KXDocxPageSection::_maxRightXOfLineArrayA_SpaceBehind(const KXDocxRunTextLineArray& lines) const {
    if (lines.empty()) return 0;
    float right = 0;
    bool first = true;
    for (const auto& line : lines) {
        const kx::Rect& f = line->lineFrame();
        float r = static_cast<float>(f.origin.x + f.size.width + line->behindTextSpaceWidth());
        right = first ? r : std::max(right, r);
        first = false;
    }
    return right;
}

double KXDocxPageSection::textWidth() const {
    return static_cast<double>(sectProperty_.pgSz.w) - sectProperty_.pgMar.left - sectProperty_.pgMar.right;
}

// Inserts the node before the first node it precedes: one whose y is smaller, or whose y is equal
// and whose x is larger. A node equal to existing ones therefore goes after them. nodesMade counts
// every insertion.
void KXInsertPolygonEdgeNode(KXPolygonEdgeList& list, const KXPolygonEdgeNode& node) {
    auto before = [&](const KXPolygonEdgeNode& n) {
        return node.p1.y > n.p1.y || (node.p1.y == n.p1.y && node.p1.x < n.p1.x);
    };
    auto at = list.nodes.begin();
    while (at != list.nodes.end() && !before(*at)) ++at;
    list.nodes.insert(at, node);
    ++list.nodesMade;
}

void KXInsertPolygonEdges(KXPolygonEdgeList& list, const std::vector<kx::Point>& points) {
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        const kx::Point a = points[i], b = points[i + 1];
        const int ia = static_cast<int>(i), ib = static_cast<int>(i + 1);
        KXPolygonEdgeNode start{a, b, ia, ib, true};
        KXPolygonEdgeNode end{b, a, ib, ia, false};
        KXPolygonEdgeNode& upper = b.y > a.y ? end : start;
        upper.hasLine = true;
        if (a.y != b.y) {
            upper.slope = (b.x - a.x) / (b.y - a.y);
            upper.intercept = a.x - upper.slope * a.y;
        } else {
            upper.intercept = a.x;
        }
        KXInsertPolygonEdgeNode(list, start);
        KXInsertPolygonEdgeNode(list, end);
    }
}
