#pragma once
// A tensor-product patch mesh (type 7): see KXPDFShadingMesh.

#include "pdf/shading/KXPDFShadingMesh.h"

class KXPDFShadingPathMeshTensor : public KXPDFShadingMesh {};
