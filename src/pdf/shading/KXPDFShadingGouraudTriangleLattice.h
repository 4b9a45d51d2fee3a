#pragma once
// A lattice-form triangle mesh (type 5): see KXPDFShadingMesh.

#include "pdf/shading/KXPDFShadingMesh.h"

class KXPDFShadingGouraudTriangleLattice : public KXPDFShadingMesh {};
