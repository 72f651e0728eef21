// Built-in GLSL ES 3.00 programs of the GLES3 backend: one per ShaderKind, with the uniform
// locations the renderer sets. Internal to engine/render.
#pragma once

#include <cstdint>

#include "engine/render/Material.h"

namespace engine::gles3 {

enum AttributeLocation : std::uint32_t { kPosition = 0, kNormal = 1, kUV = 2, kColor = 3 };

struct Program {
  std::uint32_t id = 0;
  int mvp = -1, normalMatrix = -1, color = -1, mainTex = -1, mainTexST = -1;
  int lightDir = -1, lightColor = -1, ambient = -1;
};

/// Compiles and links the program of one shader kind. Throws engine::Error with the GL log.
Program buildProgram(ShaderKind kind);

}  // namespace engine::gles3
