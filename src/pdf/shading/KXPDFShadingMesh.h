#pragma once
// The mesh shadings (types 4 to 7): a shading stream whose data lists the corners of triangles, or
// of patches bounded by curves, each corner with a colour (or with a parameter t that the shading's
// function turns into a colour). Free-form (4) and lattice (5) meshes are triangles as they are;
// Coons (6) and tensor-product (7) patches are cut into triangles fine enough to follow their
// curves. Each triangle is painted with the colour running smoothly between its corners.
//
// The data is read once, when the shading is first drawn. What a crafted stream may ask for is bounded:
// the data read (kMostMeshBytes), and the triangles kept (kMostMeshTriangles); a mesh cut short by
// either is drawn as far as it was read, and the page's record of what was left out says so.

#include <vector>

#include "pdf/shading/KXPDFShadingUnivariate.h"
#include "platform/BitmapContext.h"

class KXPDFShadingMesh : public KXPDFShadingUnivariate {
public:
    static constexpr size_t kMostMeshBytes = size_t{64} << 20;
    static constexpr size_t kMostMeshTriangles = 500000;

    // A triangle corner in shading space with its colour components, or its parameter first.
    struct Corner {
        kx::Point point;
        double values[KXPDFFunction::kMaxValues] = {};
    };

    // Reads the common entries, BitsPerCoordinate, BitsPerComponent, BitsPerFlag (types 4, 6 and
    // 7), VerticesPerRow (type 5), Decode and the optional Function from the dictionary; false when
    // any that the type needs is missing or unusable. The type is set before.
    bool initWithDictionary(const kx::PDFObject& dict, const std::string& objectKey) override;
    // The stream whose data the triangles are read from.
    void setMeshStream(kx::PDFObject stream) { stream_ = std::move(stream); }
    // Paints the triangles.
    void drawInContext(kx::BitmapContext& context, const kx::AffineTransform& scaleTransform) const override;

private:
    struct Patch;
    void readMesh() const;
    void addPatch(const Patch& patch) const;
    // Keeps a corner of the triangles read.
    void keep(const Corner& corner) const;

    int bitsPerCoordinate_ = 0;
    int bitsPerComponent_ = 0;
    int bitsPerFlag_ = 0;
    int verticesPerRow_ = 0;
    // xmin xmax ymin ymax, then a min/max pair per colour value.
    std::vector<double> decode_;
    // Values a corner carries: 1 with a function, the colour space's components without.
    int values_ = 0;
    kx::PDFObject stream_;
    mutable bool read_ = false;
    // The triangles read, three corners each, as they are drawn: a point with its colour, or with
    // its parameter over the range the data gives it. A corner is turned into that as it is read
    // (a corner as read holds room for the most values any colour space has, which half a million
    // triangles kept as they were read took 400 MB for), and the corners are drawn as they are
    // kept, with no copy made for each drawing.
    mutable std::vector<kx::BitmapContext::MeshCorner> corners_;
};
