#pragma once
// Detour's objects behind a navigation mesh. Only the navigation sources include this.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "platform/math.h"
#include "platform/navigation/nav_mesh.h"

namespace brakmoor {

struct NavMesh::Detour {
  Detour() = default;
  Detour(const Detour&) = delete;
  Detour& operator=(const Detour&) = delete;
  ~Detour() {
    if (query) dtFreeNavMeshQuery(query);
    if (mesh) dtFreeNavMesh(mesh);
  }

  // The nearest polygon within the box of half extents `reach` around `p`, and the nearest
  // point on it; 0 when there is none.
  dtPolyRef Nearest(Vector3 p, Vector3 reach, Vector3* onMesh) const {
    const float c[3] = {p.x, p.y, p.z}, e[3] = {reach.x, reach.y, reach.z};
    float out[3] = {p.x, p.y, p.z};
    dtPolyRef ref = 0;
    if (dtStatusFailed(query->findNearestPoly(c, e, &filter, &ref, out)) || !ref) return 0;
    if (onMesh) *onMesh = {out[0], out[1], out[2]};
    return ref;
  }

  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
};

}  // namespace brakmoor
