// Built-in GLSL ES 3.00 programs of the GLES3 backend, with the uniform locations the renderer
// sets. Shader kinds that use the same features share one program: a program differs only in
// lighting and texturing, while blending, depth and culling are draw state. Internal to
// engine/render.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/render/Material.h"

namespace pelmora {

namespace engine::gles3 {

enum AttributeLocation : std::uint32_t { kPosition = 0, kNormal = 1, kUV = 2, kColor = 3 };

/// Unlit untextured, unlit textured, lit untextured, lit textured.
inline constexpr std::size_t kProgramVariantCount = 4;

constexpr std::size_t programVariantOf(ShaderKind kind) {
  return (isLitKind(kind) ? 2u : 0u) + (samplesTextureKind(kind) ? 1u : 0u);
}

struct Program {
  std::uint32_t id = 0;
  int mvp = -1, normalMatrix = -1, color = -1, mainTex = -1, mainTexST = -1;
  int lightDir = -1, lightColor = -1, ambient = -1;
};

/// Every program variant. All are handed to the driver together when the set is made, and none
/// is waited for until it is first drawn with: with GL_KHR_parallel_shader_compile the driver
/// compiles them while the caller goes on (making the window, loading the scene).
class ProgramSet {
 public:
  ProgramSet();
  ~ProgramSet();
  ProgramSet(const ProgramSet&) = delete;
  ProgramSet& operator=(const ProgramSet&) = delete;

  /// The linked program of a variant, waiting for it the first time. Throws engine::Error with
  /// the GL log when it failed to compile or link.
  const Program& get(std::size_t variant);

 private:
  struct Pending {
    std::uint32_t vertex = 0, fragment = 0;
    bool checked = false;
  };
  void check(std::size_t variant);

  std::array<Program, kProgramVariantCount> programs_;
  std::array<Pending, kProgramVariantCount> pending_;
};

}  // namespace engine::gles3

}  // namespace pelmora
