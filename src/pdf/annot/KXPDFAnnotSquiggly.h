#pragma once
// A squiggly underline: text markup that adds nothing to its base, so it is drawn as an underline.
// The factory makes none: a "Squiggly" annotation is a plain KXPDFAnnot, replayed from its
// appearance stream.

#include "pdf/annot/KXPDFAnnotTextMarkup.h"

class KXPDFAnnotSquiggly : public KXPDFAnnotTextMarkup {
public:
    using KXPDFAnnotTextMarkup::KXPDFAnnotTextMarkup;
};
