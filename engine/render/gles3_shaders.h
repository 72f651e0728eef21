// The built-in GLSL ES 3.00 program of the GLES3 backend, with the uniform locations the renderer
// sets. Every shader kind draws with it: lighting is a uniform, untextured kinds sample a white
// texture, and blending, depth and culling are draw state. One program means one compile at
// start, and a software rasteriser (llvmpipe) compiles one shader per pipeline state rather
// than per program and state. Internal to engine/render.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/render/Material.h"

namespace pelmora {

namespace engine::gles3 {

enum AttributeLocation : std::uint32_t { kPosition = 0, kNormal = 1, kUV = 2, kColor = 3 };

struct Program {
  std::uint32_t id = 0;
  int mvp = -1, normalMatrix = -1, color = -1, mainTex = -1, mainTexST = -1, uvScale = -1;
  int lit = -1, lightDir = -1, lightColor = -1, ambient = -1;
};

/// The program, handed to the driver when this is made and not waited for until it is first
/// drawn with: with GL_KHR_parallel_shader_compile the driver compiles it while the caller goes
/// on (making the window, loading the scene).
class BuiltInProgram {
 public:
  BuiltInProgram();
  ~BuiltInProgram();
  BuiltInProgram(const BuiltInProgram&) = delete;
  BuiltInProgram& operator=(const BuiltInProgram&) = delete;

  /// The linked program, waiting for it the first time. Throws engine::Error with the GL log
  /// when it failed to compile or link.
  const Program& get();

 private:
  void check();

  Program program_;
  std::uint32_t vertex_ = 0, fragment_ = 0;
  bool checked_ = false;
};

}  // namespace engine::gles3

}  // namespace pelmora
