#pragma once
// Pages crafted to exhaust a reader through nesting and through what their streams decode to, made
// small at test time: forms inside forms, groups inside groups, soft masks whose groups set soft
// masks, a pattern whose cell paints with the pattern itself, a page far down its page tree, one
// shading of thousands of patches over the page, and contents that inflate to gigabytes. Each page
// shows a line of text and a blue square (kCraftedMarkerText, kCraftedSquare) beside what is
// crafted, so that a conversion can be checked to keep the rest of the page.

#include <cstdint>
#include <string>

#include "platform/Geometry.h"

namespace kx::test {

// The marker every crafted page shows: a line of Helvetica at (72, 720), and a blue square filling
// kCraftedSquare (page space, points; the page is 612 x 792).
inline constexpr const char* kCraftedMarkerText = "Marker text beside the crafted part";
inline const kx::Rect kCraftedSquare{400, 100, 100, 100};

// `depth` forms, each drawing the next, each setting a soft mask (a luminosity mask of a white
// rectangle) before it does; the innermost fills a rectangle.
std::string nestedFormsWithSoftMasks(int depth);
// `depth` forms, each a transparency group painted at opacity 0.9, each drawing the next.
std::string nestedTranslucentGroups(int depth);
// `depth` plain forms, each drawing the next.
std::string nestedForms(int depth);
// A graphics state whose soft mask's group sets the soft mask of the next graphics state before it
// paints, `depth` deep.
std::string softMaskChain(int depth);
// A tiling pattern whose cell shows text filled with the same pattern; the page fills a rectangle
// with it.
std::string patternCellPaintsWithItself();
// The one page sits `depth` levels down the page tree, each node of the tree a /Pages with one kid.
std::string pageDeepInItsTree(int depth);
// The one page's chain of parents runs in a cycle above it (two /Pages nodes naming each other as
// parent) and never reaches the root; the page holds its own media box and resources.
std::string pageWhoseParentsRunInACycle();
// One Coons patch mesh (shading type 6) of `patches` patches, each covering the page.
std::string coonsPatchesOverThePage(int patches);
// A page whose contents name one Flate stream `parts` times; the stream inflates to `blankBytes`
// blanks (with a marker's worth of content in its first part only, drawn before the parts).
std::string manyPartsOfDeflatedBlanks(int parts, size_t blankBytes);
// A page whose contents are the marker's part and a JBIG2 part whose page is `side` by `side`
// pixels (a page information segment and an end of page, some forty bytes): it decodes to side² / 8
// bytes at once.
std::string contentOfAHugeJBIG2Page(std::uint32_t side);

}  // namespace kx::test
