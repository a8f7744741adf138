#pragma once
// Drawing shapes into a bitmap, with soft edges (each pixel sampled 4x4): images made in code.
// Coordinates are pixels from the top left; shapes are filled with a colour laid over what is
// there.

#include <vector>

#include "platform/image/bitmap.h"
#include "platform/math.h"

namespace brakmoor::paint {

void Rect(Bitmap& b, float x0, float y0, float x1, float y1, Color c);
void RoundRect(Bitmap& b, float x0, float y0, float x1, float y1, float radius, Color c);
void Circle(Bitmap& b, float cx, float cy, float r, Color c);
// The band between two radii, from angle a0 to a1 (degrees, clockwise from the top).
void Ring(Bitmap& b, float cx, float cy, float inner, float outer, Color c, float a0 = 0, float a1 = 360);
// A polygon (even-odd fill).
void Polygon(Bitmap& b, const std::vector<Vector2>& points, Color c);
// A line of a thickness.
void Line(Bitmap& b, Vector2 from, Vector2 to, float width, Color c);

}  // namespace brakmoor::paint
