#pragma once
// A Coons patch mesh (type 6): see KXPDFShadingMesh.

#include "pdf/shading/KXPDFShadingMesh.h"

class KXPDFShadingPatchMeshCoons : public KXPDFShadingMesh {};
