// Off-screen colour target (8-bit RGBA) with an optional depth buffer. Cameras render into it
// instead of the screen; Renderer::readPixels copies from it into a Texture.
#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/render/GpuResource.h"

namespace pelmora {

namespace engine {

/// An engine::Object, so a camera's Ref to a destroyed target reads as missing (the camera then
/// draws to the screen).
class RenderTexture : public Object {
 public:
  /// `depthBits` is 0 (no depth buffer), 16 or 24; other values round up to 24.
  /// Throws ArgumentOutOfRangeError for a size outside 1 .. 16384.
  RenderTexture(int width, int height, int depthBits = 24);
  RenderTexture(const RenderTexture&) = delete;
  RenderTexture& operator=(const RenderTexture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  int depth() const { return depthBits_; }

  /// Frees the GPU side now instead of when the object goes away.
  void release() { gpu_.resource.reset(); }

  GpuSlot& gpuSlot() const { return gpu_; }

 private:
  int width_, height_, depthBits_;
  mutable GpuSlot gpu_;
};

}  // namespace engine

}  // namespace pelmora
