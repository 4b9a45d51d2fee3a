#pragma once
// Text set along a straight line: text turned by an angle other than about a right angle, or
// mirrored text, placed as one floating shape: the shape's box is the text's box, turned by the
// record's rotation and mirrored by its flips. Opaque text that is not mirrored is written as a
// text box turned by the angle, the text at its own size; mirrored or translucent text, which a box
// cannot show so, draws its text along the shape's path (a VML text path).

#include <memory>
#include <string>

#include "docx/model/KXDocxRunPict.h"
#include "docx/model/KXDocxTextPathInfo.h"

class KXDocxRunTextPath : public KXDocxRunPict {
public:
    KXDocxRunTextPath() = default;
    ~KXDocxRunTextPath() override = default;

    // A copy with the same text, run properties and frame, in the default style: not filled, not
    // stroked, no colours, turned by nothing, its record's run properties the default ones.
    std::shared_ptr<KXDocxRun> copy() const override;

    // (displayX, displayY, displayWidth, displayHeight) of the record, not turned.
    kx::Rect displayRect() const override;

    // A w:r holding a w:pict with the text: opaque text that is not mirrored as a VML group turned
    // by the text's angle around one upright text box; mirrored or translucent text (a watermark)
    // as the VML text path (the shape types the first time).
    void writeWithXMLWriter(XMLFileWriter& writer) override;
    void _writeTextPath(XMLFileWriter& writer);
    void _writeTurnedTextBox(XMLFileWriter& writer);
    // Whether the text is written as a turned box rather than along a path.
    bool isWrittenAsTurnedBox() const;

    const std::u16string& runText() const { return runText_; }
    void setRunText(std::u16string text) { runText_ = std::move(text); }
    KXDocxTextPathInfo& pictInfo() { return pictInfo_; }
    const KXDocxTextPathInfo& pictInfo() const { return pictInfo_; }
    void setPictInfo(const KXDocxTextPathInfo& info) { pictInfo_ = info; }

protected:
    KXDocxRunTextPath(const KXDocxRunTextPath&) = default;
    KXDocxRunTextPath& operator=(const KXDocxRunTextPath&) = default;

private:
    KXDocxTextPathInfo pictInfo_;
    std::u16string runText_;
};
