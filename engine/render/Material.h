// How a surface is drawn: one of the built-in shaders plus named properties — colours
// ("_Color"), numbers, and textures with an offset and scale ("_MainTex"). Loadable from JSON;
// copies are independent (textures are shared, properties are not). An asset (engine::Object):
// renderers refer to materials through Ref<Material>.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/render/Texture.h"

namespace pelmora {

namespace engine {

/// The built-in shaders. Their scene-file names are given by shaderName().
enum class ShaderKind {
  UnlitColor,          // "Unlit/Color": _Color, no lighting
  LitColor,            // "Lit/Color": _Color lit by the directional light
  Textured,            // "Lit/Textured": _MainTex x _Color, lit
  TransparentWater,    // "Transparent/Water": _Color with its alpha, lit, blended after opaque draws
  UIOverlay,           // "UI/Overlay": _MainTex x _Color x vertex colour, unlit, blended, no depth,
                       // drawn at once in call order (for canvases drawn over the scene)
  UnlitTexture,        // "Unlit/Texture": _MainTex x _Color, no lighting (skies, backdrops)
  TransparentTexture,  // "Transparent/Texture": _MainTex x _Color, lit, blended like the water
};

inline constexpr std::size_t kShaderKindCount = 7;

/// Blended after the opaque draws, without writing depth.
constexpr bool isTransparentKind(ShaderKind k) {
  return k == ShaderKind::TransparentWater || k == ShaderKind::TransparentTexture;
}

/// Lit by the directional light and the ambient term.
constexpr bool isLitKind(ShaderKind k) {
  return k != ShaderKind::UnlitColor && k != ShaderKind::UIOverlay && k != ShaderKind::UnlitTexture;
}

/// Reads "_MainTex".
constexpr bool samplesTextureKind(ShaderKind k) {
  return k == ShaderKind::Textured || k == ShaderKind::UIOverlay || k == ShaderKind::UnlitTexture ||
         k == ShaderKind::TransparentTexture;
}

enum class CullMode { Back, Front, Off };

const char* shaderName(ShaderKind kind);
/// Throws ArgumentError naming the unknown shader.
ShaderKind shaderFromName(std::string_view name);

struct TextureProperty {
  Ref<Texture> texture;
  Vector2 offset{0, 0};
  Vector2 scale{1, 1};
};

/// Finds textures named in material files ("Textures/Waves"); returns null when there is none.
/// The texture must outlive the material's use of it (the asset loader keeps it).
using TextureLoader = std::function<Texture*(const std::string& path)>;

class Material : public Object {
 public:
  static constexpr const char* kColor = "_Color";
  static constexpr const char* kMainTex = "_MainTex";

  /// Starts with "_Color" white.
  explicit Material(ShaderKind shader = ShaderKind::LitColor, std::string name = {});
  /// A new material with the same name, shader and properties (textures shared).
  Material(const Material& other) = default;

  ShaderKind shader() const { return shader_; }
  void setShader(ShaderKind s) { shader_ = s; }
  /// Drawn in the transparent pass, after every opaque draw, blended and without depth writes.
  bool isTransparent() const { return isTransparentKind(shader_); }
  /// Whether the shader reads "_MainTex".
  bool samplesMainTexture() const { return samplesTextureKind(shader_); }
  /// Drawn at once, blended, without depth test or writes (UI/Overlay).
  bool isOverlay() const { return shader_ == ShaderKind::UIOverlay; }
  CullMode cullMode() const { return cull_; }
  void setCullMode(CullMode c) { cull_ = c; }

  bool hasProperty(std::string_view name) const;

  Color color() const { return getColor(kColor); }
  void setColor(Color c) { setColor(kColor, c); }
  /// A colour that was never set reads as (0, 0, 0, 0).
  Color getColor(std::string_view name) const;
  void setColor(std::string_view name, Color c);

  /// A number that was never set reads as 0.
  float getFloat(std::string_view name) const;
  void setFloat(std::string_view name, float v);

  Texture* mainTexture() const { return getTexture(kMainTex); }
  void setMainTexture(Ref<Texture> t) { setTexture(kMainTex, t); }
  Vector2 mainTextureOffset() const { return getTextureOffset(kMainTex); }
  void setMainTextureOffset(Vector2 o) { setTextureOffset(kMainTex, o); }
  Vector2 mainTextureScale() const { return getTextureScale(kMainTex); }
  void setMainTextureScale(Vector2 s) { setTextureScale(kMainTex, s); }

  /// Null when no texture is set under that name or the texture was destroyed.
  Texture* getTexture(std::string_view name) const;
  void setTexture(std::string_view name, Ref<Texture> t);
  /// (0, 0) and (1, 1) for a property that was never set; setting one creates the property.
  Vector2 getTextureOffset(std::string_view name) const;
  void setTextureOffset(std::string_view name, Vector2 offset);
  Vector2 getTextureScale(std::string_view name) const;
  void setTextureScale(std::string_view name, Vector2 scale);

  const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }
  const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
  const std::map<std::string, TextureProperty, std::less<>>& textures() const { return textures_; }

  /// Reads a material file:
  ///   { "name": "Water", "shader": "Transparent/Water", "cull": "Back",
  ///     "colors": { "_Color": [0.1, 0.4, 0.8, 0.6] },           // or "#1A66CC99"
  ///     "floats": { "_Glossiness": 0.5 },
  ///     "textures": { "_MainTex": { "texture": "Textures/Waves", "offset": [0, 0], "scale": [1, 1] } } }
  /// Every member is optional; the shader defaults to "Lit/Color" and the name to `source`'s
  /// last path element. Throws AssetError naming `source` and the JSON path at fault.
  static Material fromJson(std::string_view text, std::string_view source = "material",
                           const TextureLoader& loader = {});

 private:
  ShaderKind shader_;
  CullMode cull_ = CullMode::Back;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, TextureProperty, std::less<>> textures_;
};

}  // namespace engine

}  // namespace pelmora
