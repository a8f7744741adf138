#pragma once
// Poses a figure from its animation state and adds its parts to a frame.

#include "platform/render/figure.h"
#include "platform/render/frame.h"

namespace brakmoor {

struct FigureJoints {
  float lean = 0;          // torso pitch, degrees (forward positive)
  float drop = 0;          // how far the hips sink, metres
  float thigh[2] = {0, 0}; // pitch, forward positive; [0] left, [1] right
  float knee[2] = {0, 0};  // bend, backward positive
  float arm[2] = {0, 0};   // shoulder pitch, forward positive
  float armIn[2] = {0, 0}; // swing toward the body's middle
  float fall = 0;          // the whole figure tipped backward, degrees
};

// The joint angles of a pose `seconds` into its state, the rifle held `aim` degrees up.
FigureJoints PoseJoints(FigurePose pose, double seconds, float aim = 0);

void AddFigure(Frame& frame, const Figure& figure);
// How far the figure is tipped backward now (its death's fall), degrees.
float FigureFall(const Figure& figure);

}  // namespace brakmoor
