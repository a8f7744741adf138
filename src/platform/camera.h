#pragma once
// A camera: where the view is taken from and how wide it is. A renderer draws through it;
// game code asks it for the ray through a point of the view (aiming, throwing). A camera that
// draws on the screen takes the screen's aspect where a window draws (see Rendering), so its
// rays go through what the picture shows there.

#include <string>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/ray.h"

namespace brakmoor {

class Camera final : public Component {
 public:
  float fieldOfView = 60;       // vertical, degrees
  float aspect = 16.0f / 9.0f;  // width / height of the view (of the screen's, where a window draws)
  float nearClipPlane = 0.3f;
  // How a renderer draws through it (game code does not read these).
  float farClipPlane = 400;
  float viewportX = 0, viewportY = 0, viewportWidth = 1, viewportHeight = 1;  // 0..1 of the target
  int depth = 0;              // cameras are drawn lowest depth first
  std::string targetTexture;  // the name of an image the view renders into; empty: the screen
  int targetWidth = 256, targetHeight = 256;
  bool orthographic = false;   // a parallel view (a map) of orthographicSize half-height
  float orthographicSize = 5;
  Color background{0.55f, 0.7f, 0.9f, 1};  // where nothing is drawn
  bool sky = true;                         // a sky gradient over the background

  // The ray from the near plane through a viewport point: x and y run 0..1 from the
  // bottom-left corner of the view to its top-right; z is not used. (A perspective view's.)
  Ray RayThroughViewport(Vector3 viewport) const;
  // Where a world point shows in the view: x and y as above, z its distance in front of the
  // camera along the view (negative behind it). A perspective view's.
  Vector3 WorldToViewport(Vector3 world) const;

  void OnCreate() override;
};

}  // namespace brakmoor
