#pragma once
// Objects the program makes itself in a document it has open: content it writes for the document
// (an appearance a form field lacks) is interpreted as the document's own. What is made lives in
// memory only; the file is never written.

#include <string_view>

#include "platform/pdf/PDFObject.h"

namespace kx {

// The catalog (/Root) of the document `object` belongs to; null for an object of no document.
PDFObject documentCatalogOf(const PDFObject& object);

// A stream made in the document of `sameDocument`: its dictionary given as PDF source, in which
// "N 0 R" names the document's own objects, /Length set from the data. Null when the source is no
// dictionary or the object belongs to no document.
PDFObject newStreamInDocumentOf(const PDFObject& sameDocument, std::string_view dictionarySource,
                                std::string_view data);

}  // namespace kx
