/*
 * Reads the packed bit data of a mesh shading stream and turns it into triangle corners ready for
 * the bitmap context. initWithDictionary checks the bit widths, Decode and Function against the
 * type. drawInContext calls readMesh, which runs once per shading and pulls at most kMostMeshBytes
 * of data through a BitReader. It decodes flags, points and values through Decode and passes each
 * triangle corner to keep. Patches go through addPatch, which samples the curved surface on a grid
 * and emits two triangles per cell. keep turns each corner into RGB, or into a normalised
 * parameter when a function gives the colour.
 */
#include "pdf/shading/KXPDFShadingMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/LeftOut.h"
#include "platform/Numeric.h"
#include "platform/pdf/PDFStreamReading.h"

namespace {

// The bits of the data, most significant first.
class BitReader {
public:
    explicit BitReader(const std::string& data) : data_(data) {}
    // True when fewer than `bits` bits remain: with 2 bytes (16 bits) at position 10, atEnd(8) is
    // true because 10 + 8 > 16.
    bool atEnd(int bits) const { return position_ + static_cast<size_t>(bits) > data_.size() * 8; }
    // The next `bits` bits (1 to 32) as a number; false past the end.
    bool read(int bits, double& value) {
        if (bits < 1 || bits > 32 || atEnd(bits)) return false;
        std::uint64_t v = 0;
        for (int i = 0; i < bits; ++i, ++position_)
            v = (v << 1) | ((static_cast<std::uint8_t>(data_[position_ / 8]) >> (7 - position_ % 8)) & 1u);
        value = static_cast<double>(v);
        return true;
    }
    // On to the next whole byte.
    void align() { position_ = (position_ + 7) / 8 * 8; }

private:
    // A reference, so the string must outlive the reader, as data does within readMesh.
    const std::string& data_;
    size_t position_ = 0;
};

bool isBitCount(std::int64_t bits, std::initializer_list<int> allowed) {
    return std::find(allowed.begin(), allowed.end(), bits) != allowed.end();
}

// Cubic Bézier by Bernstein weights: t = 0 gives p[0], t = 1 gives p[3], and t = 0.5 weighs the
// four points 1/8, 3/8, 3/8, 1/8.
kx::Point bezier(const kx::Point p[4], double t) {
    const double s = 1 - t;
    const double b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
    return {b0 * p[0].x + b1 * p[1].x + b2 * p[2].x + b3 * p[3].x, b0 * p[0].y + b1 * p[1].y + b2 * p[2].y + b3 * p[3].y};
}

}  // namespace

// A patch: its 16 control points p[i][j] (i along u, j along v; a Coons patch has only the 12 of its
// edges) and the values of its corners (0, 0), (0, 1), (1, 1), (1, 0).
struct KXPDFShadingMesh::Patch {
    kx::Point p[4][4];
    bool tensor = false;
    std::array<std::array<double, KXPDFFunction::kMaxValues>, 4> corner{};
};

bool KXPDFShadingMesh::initWithDictionary(const kx::PDFObject& dict, const std::string& objectKey) {
    // A colour space is required because corners without a function are converted through it in
    // keep.
    if (!KXPDFShading::initWithDictionary(dict, objectKey) || !colorSpace()) return false;
    std::int64_t coordinate = 0, component = 0, flag = 0, row = 0;
    // A missing entry leaves 0, which fails the bit-count checks below wherever that entry is
    // needed.
    dict.dictGet("BitsPerCoordinate").getInteger(coordinate);
    dict.dictGet("BitsPerComponent").getInteger(component);
    dict.dictGet("BitsPerFlag").getInteger(flag);
    dict.dictGet("VerticesPerRow").getInteger(row);
    if (!isBitCount(coordinate, {1, 2, 4, 8, 12, 16, 24, 32}) || !isBitCount(component, {1, 2, 4, 8, 12, 16})) return false;
    // Type 5 needs VerticesPerRow from 2 to 2^20 and ignores BitsPerFlag; types 4, 6 and 7 need
    // BitsPerFlag of 2, 4 or 8 and ignore VerticesPerRow.
    if (type() == 5 ? row < 2 || row > 1 << 20 : !isBitCount(flag, {2, 4, 8})) return false;
    bitsPerCoordinate_ = static_cast<int>(coordinate);
    bitsPerComponent_ = static_cast<int>(component);
    bitsPerFlag_ = static_cast<int>(flag);
    verticesPerRow_ = static_cast<int>(row);
    // A function turns one parameter into the colour; without one, a corner has every component.
    values_ = parseFunctions(dict) ? 1 : colorSpace()->getNComps();
    if (values_ < 1 || values_ > KXPDFFunction::kMaxValues) return false;
    kx::PDFObject decode = dict.dictGet("Decode");
    decode_.clear();
    for (size_t i = 0; decode.isArray() && i < decode.arrayCount(); ++i) decode_.push_back(decode.arrayAt(i).numberOr(0));
    // Decode needs four coordinate bounds plus a min/max pair per value: 10 entries for RGB
    // without a function, 6 with one. Extra entries are kept but not read.
    return decode_.size() >= 4 + 2 * static_cast<size_t>(values_);
}

void KXPDFShadingMesh::keep(const Corner& corner) const {
    kx::BitmapContext::MeshCorner m;
    m.point = corner.point;
    if (!funcs().empty()) {
        // The parameter over the range the data gives it, turned into colours as a gradient is.
        const double t0 = decode_[4], t1 = decode_[5];
        const double span = t1 - t0;
        // With t0 = 0 and t1 = 2, a parameter of 0.5 becomes 0.25; a zero span maps every corner
        // to 0.
        m.value[0] = span != 0 ? (corner.values[0] - t0) / span : 0;
    } else {
        KXPDFColor colour{};
        for (int k = 0; k < values_; ++k)
            colour.c[static_cast<size_t>(k)] = kx::toInt<std::int16_t>(corner.values[k] * 255.0);
        colour.length = values_;
        const kx::Color rgb = deviceColor(colour);
        m.value[0] = rgb.red;
        m.value[1] = rgb.green;
        m.value[2] = rgb.blue;
    }
    corners_.push_back(m);
}

void KXPDFShadingMesh::readMesh() const {
    // read_ is set before reading, so a read that was cut short or found no corners is not
    // repeated on later draws.
    if (read_) return;
    read_ = true;
    corners_.clear();
    const kx::PDFObject& stream = stream_;
    std::string data;
    bool cut = false;
    kx::readStreamData(stream, [&](std::string_view piece) {
        // Once the limit would be passed, only the part of the piece that fits is kept, cut is set
        // for the note at the end, and the callback returns false.
        if (data.size() + piece.size() > kMostMeshBytes) {
            data.append(piece.substr(0, kMostMeshBytes - data.size()));
            cut = true;
            return false;
        }
        data.append(piece);
        return true;
    });
    BitReader reader(data);
    // The largest raw value of each width: 8 bits gives 255, so raw 255 decodes to the Decode
    // maximum and raw 0 to the minimum.
    const double coordinateMax = std::ldexp(1.0, bitsPerCoordinate_) - 1;
    const double componentMax = std::ldexp(1.0, bitsPerComponent_) - 1;
    const auto point = [&](kx::Point& p) {
        double x = 0, y = 0;
        if (!reader.read(bitsPerCoordinate_, x) || !reader.read(bitsPerCoordinate_, y)) return false;
        // With Decode x from 0 to 100 and 8-bit coordinates, raw 51 gives 0 + 51 × 100 / 255 = 20.
        p = {decode_[0] + x * (decode_[1] - decode_[0]) / coordinateMax, decode_[2] + y * (decode_[3] - decode_[2]) / coordinateMax};
        return true;
    };
    const auto values = [&](double* out) {
        for (int i = 0; i < values_; ++i) {
            double v = 0;
            if (!reader.read(bitsPerComponent_, v)) return false;
            const double lo = decode_[4 + 2 * static_cast<size_t>(i)], hi = decode_[5 + 2 * static_cast<size_t>(i)];
            // Value i uses Decode pair 4 + 2i and 5 + 2i, scaled the same way as the coordinates.
            out[i] = lo + v * (hi - lo) / componentMax;
        }
        return true;
    };
    const auto corner = [&](Corner& c) { return point(c.point) && values(c.values); };
    // Reading stops once corners_ holds three corners for each of kMostMeshTriangles triangles.
    const auto full = [&] { return corners_.size() >= 3 * kMostMeshTriangles; };

    if (type() == 4) {
        // Each corner after a flag: 0 starts a triangle of three new corners; 1 and 2 make a
        // triangle of the new corner with two of the last triangle's.
        Corner a, b, c;
        bool started = false;
        while (!full()) {
            double flag = 0;
            Corner next;
            if (!reader.read(bitsPerFlag_, flag) || !corner(next)) break;
            // Each vertex, with its flag, is padded to a whole byte.
            reader.align();
            if (flag == 0) {
                Corner second, third;
                // The flags of the second and third corners of a new triangle are read and
                // dropped.
                double ignored = 0;
                if (!reader.read(bitsPerFlag_, ignored) || !corner(second)) break;
                reader.align();
                if (!reader.read(bitsPerFlag_, ignored) || !corner(third)) break;
                reader.align();
                a = next, b = second, c = third;
                started = true;
            } else if (started && (flag == 1 || flag == 2)) {
                // Flag 1 makes the triangle (b, c, next) and flag 2 makes (a, c, next).
                if (flag == 1) a = b;
                b = c;
                c = next;
            } else {
                // A flag other than 0 to 2, or a flag of 1 or 2 before any triangle, drops that
                // corner and reading goes on.
                continue;
            }
            for (const Corner* k : {&a, &b, &c}) keep(*k);
        }
    } else if (type() == 5) {
        // Rows of VerticesPerRow corners; each pair of rows makes two triangles a column.
        std::vector<Corner> above, row;
        while (!full()) {
            row.clear();
            for (int i = 0; i < verticesPerRow_; ++i) {
                Corner c;
                if (!corner(c)) break;
                row.push_back(c);
            }
            // A partial row ends the mesh, and its corners are not drawn.
            if (row.size() < static_cast<size_t>(verticesPerRow_)) break;
            // The first row only becomes `above`. Each later row makes two triangles per column i:
            // (above i, above i+1, row i) and (above i+1, row i+1, row i). With 3 vertices a row,
            // that is 4 triangles per pair of rows.
            for (size_t i = 0; !above.empty() && i + 1 < row.size(); ++i) {
                for (const Corner* k : {&above[i], &above[i + 1], &row[i], &above[i + 1], &row[i + 1], &row[i]})
                    keep(*k);
            }
            above.swap(row);
        }
    } else {
        // Patches: 12 edge points (16 with the inner four of a tensor patch) and four corner values,
        // or, after a flag of 1 to 3, one edge of the last patch as the first edge of the next.
        // The edge points run round from (0, 0): up to (0, 3), across to (3, 3), down to (3, 0),
        // back to (1, 0).
        static constexpr int kEdge[12][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3},
                                             {3, 3}, {3, 2}, {3, 1}, {3, 0}, {2, 0}, {1, 0}};
        static constexpr int kInner[4][2] = {{1, 1}, {1, 2}, {2, 2}, {2, 1}};
        const bool tensor = type() == 7;
        Patch last;
        bool started = false;
        while (!full()) {
            double flag = 0;
            if (!reader.read(bitsPerFlag_, flag)) break;
            Patch patch;
            patch.tensor = tensor;
            int first = 0, firstCorner = 0;
            if (flag != 0) {
                // A continuation flag before the first whole patch, or a flag above 3, ends the
                // reading.
                if (!started || flag > 3) break;
                const int f = static_cast<int>(flag);
                for (int k = 0; k < 4; ++k) {
                    // For flag f, the last patch's edge points 3f to 3f+3 become this patch's
                    // points 0 to 3. f = 1 takes (0,3), (1,3), (2,3), (3,3); f = 3 takes indices
                    // 9, 10, 11 and, wrapping round, 0.
                    const int* from = kEdge[(3 * f + k) % 12];
                    patch.p[kEdge[k][0]][kEdge[k][1]] = last.p[from[0]][from[1]];
                }
                // The shared edge's corner values: f = 1 takes the last patch's corners 1 and 2 as
                // this patch's corners 0 and 1.
                patch.corner[0] = last.corner[static_cast<size_t>(f)];
                patch.corner[1] = last.corner[static_cast<size_t>((f + 1) % 4)];
                // Only the remaining 8 edge points, and then 2 corner values, are read for a
                // continued patch.
                first = 4;
                firstCorner = 2;
            }
            bool whole = true;
            for (int k = first; k < 12 && whole; ++k) whole = point(patch.p[kEdge[k][0]][kEdge[k][1]]);
            for (int k = 0; k < 4 && whole && tensor; ++k) whole = point(patch.p[kInner[k][0]][kInner[k][1]]);
            for (int k = firstCorner; k < 4 && whole; ++k) whole = values(patch.corner[static_cast<size_t>(k)].data());
            // A patch cut short by the end of the data is dropped, with no partial patch drawn.
            if (!whole) break;
            reader.align();
            addPatch(patch);
            last = patch;
            started = true;
        }
    }
    // A mesh cut by either limit is still drawn as far as it was read; the note records the cut.
    if (cut || full())
        kx::LeftOut::note("mesh shadings cut at the " + std::to_string(kMostMeshTriangles) + " triangles or " +
                          std::to_string(kMostMeshBytes >> 20) + " MB a shading is read with");
}

void KXPDFShadingMesh::addPatch(const Patch& patch) const {
    kx::Point p[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) p[i][j] = patch.p[i][j];
    // Coons patches get their four inner points from the edges, so both patch types are sampled as
    // one tensor surface below.
    if (!patch.tensor) {
        // A Coons patch is the tensor patch whose inner points its edges give.
        const auto inner = [&](int i, int j) {
            const int ei = i == 1 ? 0 : 3, ej = j == 1 ? 0 : 3;  // the nearest corner
            const int fi = 3 - ei, fj = 3 - ej;                  // the opposite one
            const int ni = i == 1 ? 1 : 2, nj = j == 1 ? 1 : 2;
            const kx::Point& c = p[ei][ej];
            const kx::Point& far = p[fi][fj];
            const kx::Point& a = p[ei][nj];
            const kx::Point& b = p[ni][ej];
            const kx::Point& a2 = p[fi][nj];
            const kx::Point& b2 = p[ni][fj];
            const kx::Point& c2 = p[ei][fj];
            const kx::Point& c3 = p[fi][ej];
            // For inner(1, 1) this is p11 = (-4 p00 + 6 (p01 + p10) - 2 (p03 + p30) + 3 (p31 +
            // p13) - p33) / 9; the other three mirror it from their nearest corner.
            return kx::Point{(-4 * c.x + 6 * (a.x + b.x) - 2 * (c2.x + c3.x) + 3 * (a2.x + b2.x) - far.x) / 9,
                             (-4 * c.y + 6 * (a.y + b.y) - 2 * (c2.y + c3.y) + 3 * (a2.y + b2.y) - far.y) / 9};
        };
        p[1][1] = inner(1, 1);
        p[1][2] = inner(1, 2);
        p[2][1] = inner(2, 1);
        p[2][2] = inner(2, 2);
    }
    // Cut into a grid fine enough for its curves: 16 a side for a patch as large as the mesh's
    // range, fewer for a smaller one, at least 2.
    double outline = 0;
    // outline is the longest control-polygon segment on the four edges: rows 0 and 3 along j, and
    // columns 0 and 3 along i.
    for (int k = 0; k < 3; ++k)
        for (int e = 0; e < 4; e += 3)
            outline = std::max({outline, std::hypot(p[e][k + 1].x - p[e][k].x, p[e][k + 1].y - p[e][k].y),
                                std::hypot(p[k + 1][e].x - p[k][e].x, p[k + 1][e].y - p[k][e].y)});
    const double range = std::max(std::fabs(decode_[1] - decode_[0]), std::fabs(decode_[3] - decode_[2]));
    const double share = range > 0 && std::isfinite(outline) ? 3 * outline / range : 1;
    // With a Decode range of 100, an outline of 10 gives share 0.3 and n = ceil(4.8) = 5; an
    // outline of 40 gives 20, clamped to 16. A zero range or a non-finite outline gives 16.
    const int n = std::clamp(static_cast<int>(std::ceil(16 * share)), 2, 16);
    const auto at = [&](double u, double v, Corner& c) {
        kx::Point row[4];
        // Each row p[i] is evaluated at v, then the four results at u, giving the tensor-product
        // surface point.
        for (int i = 0; i < 4; ++i) row[i] = bezier(p[i], v);
        c.point = bezier(row, u);
        // The corners' values, bilinear in (u, v).
        for (int k = 0; k < values_; ++k) {
            const size_t s = static_cast<size_t>(k);
            // Corner 0 sits at (u, v) = (0, 0), 1 at (0, 1), 2 at (1, 1) and 3 at (1, 0), matching
            // the order the corners are read in.
            c.values[k] = (1 - u) * (1 - v) * patch.corner[0][s] + (1 - u) * v * patch.corner[1][s] +
                          u * v * patch.corner[2][s] + u * (1 - v) * patch.corner[3][s];
        }
    };
    // (n + 1)² sample points, 289 for n = 16, indexed i × (n + 1) + j.
    std::vector<Corner> grid(static_cast<size_t>((n + 1) * (n + 1)));
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) at(double(i) / n, double(j) / n, grid[static_cast<size_t>(i * (n + 1) + j)]);
    // The cap is checked once per grid row, so one patch can add up to 2n triangles past it.
    for (int i = 0; i < n && corners_.size() < 3 * kMostMeshTriangles; ++i)
        for (int j = 0; j < n; ++j) {
            const Corner& a = grid[static_cast<size_t>(i * (n + 1) + j)];
            const Corner& b = grid[static_cast<size_t>(i * (n + 1) + j + 1)];
            const Corner& c = grid[static_cast<size_t>((i + 1) * (n + 1) + j + 1)];
            const Corner& d = grid[static_cast<size_t>((i + 1) * (n + 1) + j)];
            // Each cell becomes the triangles (a, b, c) and (a, c, d).
            for (const Corner* k : {&a, &b, &c, &a, &c, &d}) keep(*k);
        }
}

void KXPDFShadingMesh::drawInContext(kx::BitmapContext& context, const kx::AffineTransform&) const {
    readMesh();
    if (corners_.empty() || !colorSpace()) return;
    // With a function, the corners hold normalised parameters, and the stops built over decode_[4]
    // to decode_[5] colour them; if there are no stops, nothing is drawn.
    if (!funcs().empty()) {
        const std::vector<kx::GradientStop> stops = gradientStops(decode_[4], decode_[5]);
        if (stops.empty()) return;
        context.drawTriangleMesh(corners_, &stops);
        return;
    }
    context.drawTriangleMesh(corners_);
}
