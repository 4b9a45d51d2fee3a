#pragma once
// A form field's widget: its appearance stream is replayed. A filled-in form often arrives without
// appearances for its values (a form filled by a program that leaves making them to the viewer, and
// says so with /NeedAppearances). A viewer then draws the value itself, and so does the widget: a
// text or choice field that has a value and no appearance of its state, or whose form asks for
// appearances to be made, is drawn from its value: in its /DA font, size and colour, aligned by its
// /Q, inside its rectangle, as an appearance made for it and replayed like any other. A check box
// that is on and has no appearance at all gets a plain tick; a radio button without one cannot tell
// which of its group is on and draws nothing. Password fields never show their value.

#include <optional>
#include <string>
#include <vector>

#include "pdf/annot/KXPDFAnnot.h"

class KXPDFAnnotWidget : public KXPDFAnnot {
public:
    explicit KXPDFAnnotWidget(const kx::PDFObject& dictionary);

    void startParser() override;

    // The appearance made for the field: its content (in a box of the rectangle's size at the
    // origin) and its resources, as PDF source. Nullopt when the field is drawn from its own
    // appearance stream, or there is nothing to draw.
    struct MadeAppearance {
        std::string content;
        std::string resources;
    };
    const std::optional<MadeAppearance>& madeAppearance() const { return made_; }

private:
    void makeValueAppearance(const kx::PDFObject& dictionary, const kx::PDFObject& form, bool needAppearances);
    void makeCheckAppearance(const kx::PDFObject& dictionary);

    kx::PDFObject dictionary_;
    std::optional<MadeAppearance> made_;
};
