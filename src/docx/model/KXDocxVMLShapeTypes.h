#pragma once
// The VML shape types and shape ids of the document part being written.
//
// A VML shape names its type ("#_x0000_t202" a text box, "#_x0000_t136" text along a path,
// "#_x0000_t75" a picture frame); the type must be defined by a "v:shapetype" of that id before a
// shape uses it, and each id may be defined only once in the part. The first shape of a kind
// writes the definition just before it, a text box's in a "w:pict" of its own (see
// writeShapeTypeApartIfNeed); later ones only refer to it.
// A text box or a text path also carries an "id" and an "o:spid": every shape of a kind the same
// pair, its kind's name numbered 1 and its type's id ("TextBox 1" and "_x0000_t202", "TextPath 1"
// and "_x0000_t136"), as readers take them.
//
// One registry serves the process; the package writer sets it back when a document begins. Used
// from the conversion thread only.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class XMLFileWriter;

class KXDocxVMLShapeTypes {
public:
    enum class Kind { TextBox, TextPath, PictureFrame };

    static KXDocxVMLShapeTypes& sharedInstance();
    // No type defined yet (a new document part).
    void begainWriteDocument() { defined_ = {}; }

    // The id of the kind's type ("_x0000_t202", "_x0000_t136", "_x0000_t75").
    static std::string_view shapeTypeID(Kind kind);
    // Whether the kind's type has been written into the document part.
    bool isDefined(Kind kind) const { return defined_[index(kind)]; }
    // Writes the kind's "v:shapetype" into the open "w:pict" when the part has none yet; answers the
    // reference a shape gives as its "type" ("#_x0000_t202").
    std::string writeShapeTypeIfNeed(XMLFileWriter& writer, Kind kind);
    // Inside an open "w:pict", before the first shape of the kind: writes the kind's type there when
    // the part has none yet, closes that "w:pict" and opens another, which the shape goes into and
    // the caller closes. A text box needs its type apart from it.
    void writeShapeTypeApartIfNeed(XMLFileWriter& writer, Kind kind);
    // Opens a "v:shape" of the kind with the id `id` ("TextBox 1") and the kind's type's id as its
    // "o:spid", the kind's type written first when the part has none yet; the caller writes the
    // rest and closes it.
    void writeStartShape(XMLFileWriter& writer, Kind kind, std::string_view id);

private:
    static size_t index(Kind kind) { return static_cast<size_t>(kind); }
    std::array<bool, 3> defined_{};
};
