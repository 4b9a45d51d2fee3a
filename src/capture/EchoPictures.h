#pragma once
// Pictures that only repeat the text drawn over them. An office program prints a line with a soft
// shadow (or a glow) as a picture of the line's letters in one grey, shaped by its transparency,
// and then the line's text over it, a point or so off. On the page the two make one line; in the
// document the text stands where the reader's face sets it and the picture where the page had
// it, and every line came out doubled by a grey copy beside it. Such a picture is left out.
//
// What makes a picture one: its ink (the pixels that show) is of one colour and shaped like
// lettering (most of the box around it is bare, as between strokes and letters; a solid badge or
// a rounded button is not), it stands no higher than one line, and text shown after it covers it:
// its ink lies within the box of that text, grown by under half the height of the type, and the
// text runs along most of the ink's width. A photo (many colours), a logo of one colour under a
// paragraph (taller than a line), a box's shadow (solid), a shadow set well apart from its line
// and text drawn before the picture all stay.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Image.h"

namespace kx {

class EchoPictures {
public:
    // The most pictures of a page looked at: a page of thousands of small pictures keeps its
    // text fast to read, as those after them stay as drawn.
    static constexpr std::size_t kMostPictures = 512;

    // The box of display space a picture's ink stands over, when the picture is of one colour
    // shaped like lettering (see above); nullopt otherwise. `image` is drawn into the unit square
    // under `imageTransform` (display space), its top row at y = 1.
    static std::optional<kx::Rect> letteringInk(const kx::Image& image, const kx::AffineTransform& imageTransform);
    // The same for the picture in the file `path` (read when first asked of; a file with no
    // picture in it has no ink), remembered by path for the rest of the conversion.
    std::optional<kx::Rect> letteringInkOfFile(const std::string& path, const kx::AffineTransform& imageTransform);

    // A picture painted now with its ink over `ink` (display space): its number, in the order the
    // pictures of the page were kept, or nullopt when the page holds as many as are looked at.
    std::optional<std::size_t> keep(const kx::Rect& ink);
    // Text shown now over `box` (display space, from the foot of the type to its top).
    void shown(const kx::Rect& box);
    // The numbers of the pictures kept that the text shown after them repeats, in order.
    std::vector<std::size_t> echoes() const;
    // Whether any picture is kept (the text shown need not be measured otherwise).
    bool empty() const { return pictures_.empty(); }
    // A new page: the pictures kept are forgotten (the inks of files are remembered).
    void clear() { pictures_.clear(); }

private:
    struct Kept {
        kx::Rect ink;
        // The box of the text shown over the ink since, and the tallest type of it; none yet.
        kx::Rect text;
        double type = 0;
        bool covered = false;
    };
    std::vector<Kept> pictures_;
    // The ink of each file asked of, in the unit square (nullopt: not lettering).
    std::unordered_map<std::string, std::optional<kx::Rect>> inkOfFile_;
};

}  // namespace kx
