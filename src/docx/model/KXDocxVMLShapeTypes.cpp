/*
 * Writes the VML "v:shapetype" definitions for text boxes, text paths and picture frames, each at
 * most once per document part, and opens the "v:shape" elements that use them. One process-wide
 * registry keeps a flag per kind in defined_, which begainWriteDocument clears. writeStartShape
 * and writeShapeTypeApartIfNeed both go through writeShapeTypeIfNeed, which emits a definition
 * only while its flag is unset and then sets it. A text box that needs its type in a "w:pict" of
 * its own therefore needs writeShapeTypeApartIfNeed called before writeStartShape.
 */
#include "docx/model/KXDocxVMLShapeTypes.h"

#include "ooxml/KXOpenXMLNameSpace.h"
#include "ooxml/XMLFileWriter.h"

namespace {

constexpr std::string_view W = KXOpenXMLNameSpace::nameSpace_w();
constexpr std::string_view V = KXOpenXMLNameSpace::nameSpace_v();
constexpr std::string_view O = KXOpenXMLNameSpace::nameSpace_o();

// Writes one "v:formulas" with a "v:f" per equation, keeping the given order, since the "@"
// references in paths and later equations pick formulas by position.
void formulas(XMLFileWriter& w, std::initializer_list<std::string_view> equations) {
    w.writeStartElementWithNamespace(V, "formulas");
    for (std::string_view eqn : equations) {
        w.writeStartElementWithNamespace(V, "f");
        w.writeAttribute("eqn", eqn);
        w.writeEndElement();
    }
    w.writeEndElement();
}

// Writes an empty "v:stroke" with mitred joins, shared by the text box and picture frame types.
void strokeMiter(XMLFileWriter& w) {
    w.writeStartElementWithNamespace(V, "stroke");
    w.writeAttribute("joinstyle", "miter");
    w.writeEndElement();
}

// The rectangle of a text box.
void writeTextBoxType(XMLFileWriter& w) {
    // Puts attributes on the "v:shapetype" the caller has just opened, so it must run before any
    // child of that element is started; the children follow the attributes, as in the other two
    // writers.
    w.writeAttribute("coordsize", "21600,21600");
    w.writeAttributeWithNamespace(O, "spt", "202");
    w.writeAttribute("path", "m,l,21600r21600,l21600,xe");
    strokeMiter(w);
    w.writeStartElementWithNamespace(V, "path");
    w.writeAttribute("gradientshapeok", "t");
    w.writeAttributeWithNamespace(O, "connecttype", "rect");
    w.writeEndElement();
}

// Plain text along a straight path, the text stretched over the shape's box.
void writeTextPathType(XMLFileWriter& w) {
    w.writeAttribute("coordsize", "21600,21600");
    w.writeAttributeWithNamespace(O, "spt", "136");
    w.writeAttribute("adj", "10800");
    w.writeAttribute("path", "m@7,l@8,m@5,21600l@6,21600e");
    formulas(w, {"sum #0 0 10800", "prod #0 2 1", "sum 21600 0 @1", "sum 0 0 @2", "sum 21600 0 @3", "if @0 @3 0",
                 "if @0 21600 @1", "if @0 0 @2", "if @0 @4 21600", "mid @5 @6", "mid @8 @5", "mid @7 @8",
                 "mid @6 @7", "sum @6 0 @5"});
    w.writeStartElementWithNamespace(V, "path");
    w.writeAttribute("textpathok", "t");
    w.writeAttributeWithNamespace(O, "connecttype", "custom");
    w.writeAttributeWithNamespace(O, "connectlocs", "@9,0;@10,10800;@11,21600;@12,10800");
    w.writeAttributeWithNamespace(O, "connectangles", "270,180,90,0");
    w.writeEndElement();
    w.writeStartElementWithNamespace(V, "textpath");
    w.writeAttribute("on", "t");
    w.writeAttribute("fitshape", "t");
    w.writeEndElement();
    w.writeStartElementWithNamespace(O, "lock");
    w.writeAttributeWithNamespace(V, "ext", "edit");
    w.writeAttribute("text", "t");
    w.writeAttribute("shapetype", "t");
    w.writeEndElement();
}

// A picture frame: the image fills the box.
void writePictureFrameType(XMLFileWriter& w) {
    w.writeAttribute("coordsize", "21600,21600");
    w.writeAttributeWithNamespace(O, "spt", "75");
    w.writeAttributeWithNamespace(O, "preferrelative", "t");
    w.writeAttribute("path", "m@4@5l@4@11@9@11@9@5xe");
    w.writeAttribute("filled", "f");
    w.writeAttribute("stroked", "f");
    strokeMiter(w);
    formulas(w, {"if lineDrawn pixelLineWidth 0", "sum @0 1 0", "sum 0 0 @1", "prod @2 1 2",
                 "prod @3 21600 pixelWidth", "prod @3 21600 pixelHeight", "sum @0 0 1", "prod @6 1 2",
                 "prod @7 21600 pixelWidth", "sum @8 21600 0", "prod @7 21600 pixelHeight", "sum @10 21600 0"});
    w.writeStartElementWithNamespace(V, "path");
    w.writeAttributeWithNamespace(O, "extrusionok", "f");
    w.writeAttribute("gradientshapeok", "t");
    w.writeAttributeWithNamespace(O, "connecttype", "rect");
    w.writeEndElement();
    // Keeps the picture's width-to-height ratio locked when it is resized.
    w.writeStartElementWithNamespace(O, "lock");
    w.writeAttributeWithNamespace(V, "ext", "edit");
    w.writeAttribute("aspectratio", "t");
    w.writeEndElement();
}

}  // namespace

// A function-local static, built on the first call and returned by every later one, so its flags
// carry over from one document to the next until begainWriteDocument clears them.
KXDocxVMLShapeTypes& KXDocxVMLShapeTypes::sharedInstance() {
    static KXDocxVMLShapeTypes registry;
    return registry;
}

// Answers the bare id, without the "#" that a shape's "type" reference adds.
std::string_view KXDocxVMLShapeTypes::shapeTypeID(Kind kind) {
    switch (kind) {
        case Kind::TextBox: return "_x0000_t202";
        case Kind::TextPath: return "_x0000_t136";
        case Kind::PictureFrame: return "_x0000_t75";
    }
    // Reached only for a value outside the three enumerators; it falls back to the text box's id.
    return "_x0000_t202";
}

// The caller must have an element open that can hold a "v:shapetype". The reference is answered
// whether or not the definition was written this time, e.g. "#_x0000_t75" for a picture frame.
std::string KXDocxVMLShapeTypes::writeShapeTypeIfNeed(XMLFileWriter& writer, Kind kind) {
    const std::string_view id = shapeTypeID(kind);
    if (!defined_[index(kind)]) {
        writer.writeStartElementWithNamespace(V, "shapetype");
        writer.writeAttribute("id", id);
        switch (kind) {
            case Kind::TextBox: writeTextBoxType(writer); break;
            case Kind::TextPath: writeTextPathType(writer); break;
            case Kind::PictureFrame: writePictureFrameType(writer); break;
        }
        writer.writeEndElement();
        // Set only once the definition is closed; any later call for the same kind writes nothing
        // until begainWriteDocument.
        defined_[index(kind)] = true;
    }
    return "#" + std::string(id);
}

void KXDocxVMLShapeTypes::writeShapeTypeApartIfNeed(XMLFileWriter& writer, Kind kind) {
    // Once the kind is defined nothing is split, and later shapes go into the caller's own
    // "w:pict".
    if (isDefined(kind)) return;
    // A text box in the same "w:pict" as its type's definition is read by LibreOffice as a drawing
    // shape with text, which sets the text its own inner margins off the box: the document's first
    // box stood four points right of and below its place (a page number past the right edge of its
    // coloured box), where every later box was read as a frame.
    writeShapeTypeIfNeed(writer, kind);
    // Closes the element the caller has open, which must be the "w:pict"; the new "w:pict" is left
    // open for the shape and is closed by the caller's later end call.
    writer.writeEndElement();
    writer.writeStartElementWithNamespace(W, "pict");
}

void KXDocxVMLShapeTypes::writeStartShape(XMLFileWriter& writer, Kind kind, std::string_view id) {
    // The type reference is fetched first so that any definition lands before the shape starts,
    // not inside it.
    const std::string type = writeShapeTypeIfNeed(writer, kind);
    writer.writeStartElementWithNamespace(V, "shape");
    writer.writeAttribute("id", id);
    // The spid is the type's id rather than the shape's, so every shape of a kind carries the same
    // one.
    writer.writeAttributeWithNamespace(O, "spid", shapeTypeID(kind));
    writer.writeAttribute("type", type);
}
