/*
 * Collects triangles into a NavGeometry and turns them into a NavMesh that Detour can search.
 * Build runs Recast's stages in a fixed order, each consuming the result of the one before, then
 * packs the polygons into one Detour tile with a query and a filter. A failed stage returns null
 * with a reason in error, and the owning pointers free whatever was made so far. Sizes are given
 * in world units and converted to voxels for Recast, while Detour takes the agent's sizes in world
 * units again.
 */
#include "platform/navigation/nav_mesh.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <cstring>

#include "platform/navigation/detour.h"

namespace brakmoor {
namespace {

constexpr unsigned short kWalkable = 1;  // polygon flag of every walkable polygon
// The most vertices per polygon that Detour accepts by default, so raising it makes the tile build
// fail.
constexpr int kVertsPerPoly = 6;
// Search nodes one query may use. A path search that runs out returns a partial path, which
// NavAgent::Plan refuses.
constexpr int kQueryNodes = 2048;

// Keeps Recast's complaints so a failed build can say why.
class BuildContext final : public rcContext {
 public:
  // The base constructor turns on logging and timers together; only logging is wanted, since doLog
  // depends on it.
  BuildContext() : rcContext(true) { enableTimer(false); }
  std::string messages;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category != RC_LOG_ERROR) return;
    if (!messages.empty()) messages += "; ";
    messages.append(msg, static_cast<std::size_t>(len));
  }
};

// The free function is part of the type, so the deleter stores nothing and each Recast object is
// released by its matching call on every return.
template <class T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, Freer<rcHeightfield, rcFreeHeightField>>;
using CompactHeightfield = std::unique_ptr<rcCompactHeightfield, Freer<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContourSet = std::unique_ptr<rcContourSet, Freer<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, Freer<rcPolyMesh, rcFreePolyMesh>>;
using PolyMeshDetail = std::unique_ptr<rcPolyMeshDetail, Freer<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// Appends the collected messages in brackets: "cannot build polygons" with "x" logged becomes
// "cannot build polygons (x)". A null error is allowed.
bool Fail(std::string* error, const std::string& what, const BuildContext& ctx) {
  if (error) *error = ctx.messages.empty() ? what : what + " (" + ctx.messages + ")";
  return false;
}

}  // namespace

// The winding decides which side is up: Recast takes the normal from (b - a) x (c - a), so a floor
// through (0, 0, 0), (0, 0, 1), (1, 0, 0) can be walked on and the reverse order cannot.
void NavGeometry::AddTriangle(Vector3 a, Vector3 b, Vector3 c) {
  const int base = static_cast<int>(vertices.size());
  vertices.insert(vertices.end(), {a, b, c});
  triangles.insert(triangles.end(), {base, base + 1, base + 2});
}

// h holds half extents along the box's own axes, before the rotation.
void NavGeometry::AddBox(Vector3 center, Vector3 h, Quaternion rotation) {
  const int base = static_cast<int>(vertices.size());
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i pick the sign of x, y and z: corner 5 is +x, -y, +z.
    const Vector3 local{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z};
    vertices.push_back(center + rotation * local);
  }
  // Two triangles per face, wound so that their normals face out of the box.
  static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                       {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  for (const auto& f : kFaces) {
    const Vector3 a = vertices[base + f[0]], b = vertices[base + f[1]], c = vertices[base + f[2]];
    const Vector3 d = vertices[base + f[3]];
    // Compares the face's normal with the direction from the box's centre, so the table need not
    // be wound consistently. The first face points inward as listed, so its triangles become 0 4 6
    // and 0 6 2.
    const bool outward = Dot(Cross(b - a, c - a), (a + b + c + d) * 0.25f - center) > 0;
    const int i = outward ? 1 : 3, j = outward ? 3 : 1;
    triangles.insert(triangles.end(), {base + f[0], base + f[i], base + f[2]});
    triangles.insert(triangles.end(), {base + f[0], base + f[2], base + f[j]});
  }
}

void NavGeometry::Append(const NavGeometry& other) {
  const int base = static_cast<int>(vertices.size());
  vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
  // The other geometry counts from 0, so its indices shift past the vertices already here: after 8
  // vertices, index 2 becomes 10.
  for (int i : other.triangles) triangles.push_back(base + i);
}

NavMesh::NavMesh() : detour_(std::make_unique<Detour>()) {}
NavMesh::~NavMesh() = default;

int NavMesh::polygonCount() const {
  const dtNavMesh* m = detour_->mesh;
  int n = 0;
  // Tile slots without a header are empty. The mesh pointer must be set, which Build sees to
  // before it returns a NavMesh.
  for (int i = 0; i < m->getMaxTiles(); ++i)
    if (const dtMeshTile* t = m->getTile(i); t && t->header) n += t->header->polyCount;
  return n;
}

std::optional<NavMeshHit> NavMesh::SamplePosition(Vector3 point, float maxDistance) const {
  // Written as a negation so that NaN is turned away along with zero and negative distances.
  if (!(maxDistance > 0)) return std::nullopt;
  Vector3 nearest;
  if (!detour_->Nearest(point, {maxDistance, maxDistance, maxDistance}, &nearest)) return std::nullopt;
  const float d = Distance(point, nearest);
  // The search covers a box, whose corners lie beyond the distance: with a limit of 1, a point off
  // by 0.9 in x and z is 1.27 away and is refused.
  if (d > maxDistance) return std::nullopt;
  return NavMeshHit{nearest, d};
}

// The usual single-tile pipeline: rasterise the triangles into voxels, keep the spans an
// agent can stand on, shrink them by the agent's radius, split them into regions, trace
// their outlines and turn those into convex polygons with a height detail mesh.
std::unique_ptr<NavMesh> NavMesh::Build(const NavGeometry& geometry, const NavMeshBuildSettings& s,
                                        std::string* error) {
  BuildContext ctx;
  if (geometry.empty()) {
    Fail(error, "no geometry", ctx);
    return nullptr;
  }
  const auto* verts = reinterpret_cast<const float*>(geometry.vertices.data());
  static_assert(sizeof(Vector3) == 3 * sizeof(float));
  const int nverts = static_cast<int>(geometry.vertices.size());
  const int ntris = static_cast<int>(geometry.triangles.size() / 3);

  rcConfig cfg;
  std::memset(&cfg, 0, sizeof cfg);
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Rounding leans to the cautious side: height and radius up, climb down. With cells of 0.2, a
  // height of 1.9 gives 10 voxels and a climb of 0.5 gives 2.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
  cfg.maxSimplificationError = s.edgeMaxError;
  // The region settings are side lengths in cells, while Recast wants areas: 8 becomes 64 cells.
  cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
  cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
  cfg.maxVertsPerPoly = kVertsPerPoly;
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : cfg.cs * s.detailSampleDistance;
  cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
  rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
  // Without it the grid would end at the top surface, leaving no room for the agent's height
  // there.
  cfg.bmax[1] += s.agentHeight;  // headroom above the highest surface
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  Heightfield solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    Fail(error, "cannot allocate the voxel grid", ctx);
    return nullptr;
  }
  // Zero means not walkable. The marking call only sets triangles that are flat enough and leaves
  // the others alone, so the array must start cleared.
  std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, geometry.triangles.data(), ntris, areas.data());
  if (!rcRasterizeTriangles(&ctx, verts, nverts, geometry.triangles.data(), areas.data(), ntris, *solid,
                            cfg.walkableClimb)) {
    Fail(error, "cannot rasterise the geometry", ctx);
    return nullptr;
  }
  // Low steps within the climb become walkable first, then spans at ledges and spans without
  // headroom are taken out. This must happen before the compact field is built from the remaining
  // spans.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  CompactHeightfield chf(rcAllocCompactHeightfield());
  // The short circuit keeps the order: erosion comes before the distance field, and regions need
  // that field. Erosion by the radius lets agents be treated as points on the mesh. The border of
  // 0 suits a single tile with no neighbours.
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) ||
      !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
      !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    Fail(error, "cannot find walkable regions", ctx);
    return nullptr;
  }
  // The voxel grid can be large and nothing below reads it, so it goes before the next
  // allocations.
  solid.reset();

  ContourSet contours(rcAllocContourSet());
  PolyMesh poly(rcAllocPolyMesh());
  PolyMeshDetail detail(rcAllocPolyMeshDetail());
  if (!contours || !poly || !detail ||
      !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours) ||
      !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *poly) ||
      !rcBuildPolyMeshDetail(&ctx, *poly, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail)) {
    Fail(error, "cannot build polygons", ctx);
    return nullptr;
  }
  // Geometry that is all too steep, too low or too narrow gets through the stages but leaves no
  // polygons.
  if (poly->npolys == 0) {
    Fail(error, "no walkable surface", ctx);
    return nullptr;
  }
  // Detour's filter tests flags, not areas, so a polygon left at 0 can never be found or crossed.
  for (int i = 0; i < poly->npolys; ++i) poly->flags[i] = poly->areas[i] == RC_WALKABLE_AREA ? kWalkable : 0;

  dtNavMeshCreateParams params;
  std::memset(&params, 0, sizeof params);
  params.verts = poly->verts;
  params.vertCount = poly->nverts;
  params.polys = poly->polys;
  params.polyAreas = poly->areas;
  params.polyFlags = poly->flags;
  params.polyCount = poly->npolys;
  params.nvp = poly->nvp;
  params.detailMeshes = detail->meshes;
  params.detailVerts = detail->verts;
  params.detailVertsCount = detail->nverts;
  params.detailTris = detail->tris;
  params.detailTriCount = detail->ntris;
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  rcVcopy(params.bmin, poly->bmin);
  rcVcopy(params.bmax, poly->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  // Lets box searches such as Nearest skip most polygons instead of testing them one by one.
  params.buildBvTree = true;

  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) {
    Fail(error, "too many polygons for one mesh", ctx);
    return nullptr;
  }
  std::unique_ptr<NavMesh> mesh(new NavMesh());
  mesh->settings_ = s;
  Detour& d = *mesh->detour_;
  d.mesh = dtAllocNavMesh();
  // The flag hands data to the mesh, which frees it with the tile, so it must not be freed here
  // afterwards. Without a mesh object nothing has taken it, hence the dtFree below.
  if (!d.mesh || dtStatusFailed(d.mesh->init(data, size, DT_TILE_FREE_DATA))) {
    if (!d.mesh) dtFree(data);
    Fail(error, "cannot load the mesh", ctx);
    return nullptr;
  }
  d.query = dtAllocNavMeshQuery();
  // The query keeps a pointer to the mesh, so the mesh must be initialised first and outlive it;
  // Detour's destructor frees the query before the mesh.
  if (!d.query || dtStatusFailed(d.query->init(d.mesh, kQueryNodes))) {
    Fail(error, "cannot query the mesh", ctx);
    return nullptr;
  }
  // Must share a bit with the flags set on the polygons above, or every search comes back empty.
  d.filter.setIncludeFlags(kWalkable);
  d.filter.setExcludeFlags(0);
  return mesh;
}

}  // namespace brakmoor
