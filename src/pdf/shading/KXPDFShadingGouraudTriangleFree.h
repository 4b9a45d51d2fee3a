#pragma once
// A free-form triangle mesh (type 4): see KXPDFShadingMesh.

#include "pdf/shading/KXPDFShadingMesh.h"

class KXPDFShadingGouraudTriangleFree : public KXPDFShadingMesh {};
