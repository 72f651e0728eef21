/*
 * Builds sprites from textures and loads them as assets. Both kinds of file end in Sprite::create,
 * which checks the values before a Sprite exists. The loader turns bad input into an AssetError
 * that names the file, and is registered during static initialization.
 */
#include "engine/ui/Sprite.h"

#include <nlohmann/json.hpp>
#include <span>

#include "engine/base/Errors.h"
#include "engine/core/Assets.h"
#include "engine/core/SceneFile.h"

namespace pelmora {

namespace engine {

std::unique_ptr<Sprite> Sprite::create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit) {
  if (!texture) throw ArgumentError("A sprite needs a texture.");
  // One side of zero or less is enough to select the whole texture; x and y are then ignored too.
  if (rect.width <= 0 || rect.height <= 0)
    rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  // Touching the border is allowed: in a texture 64 wide, x = 32 with width 32 passes and width 33
  // throws.
  if (rect.x < 0 || rect.y < 0 || rect.xMax() > texture->width() || rect.yMax() > texture->height())
    throw ArgumentError("The sprite rectangle lies outside its " + std::to_string(texture->width()) + "x" +
                        std::to_string(texture->height()) + " texture.");
  // Written as a negation so that NaN is refused as well.
  if (!(pixelsPerUnit > 0)) throw ArgumentError("A sprite's pixels per unit must be above 0.");
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<Sprite> s(new Sprite());
  s->texture_ = std::move(texture);
  s->rect_ = rect;
  s->pivot_ = pivot;
  s->pixelsPerUnit_ = pixelsPerUnit;
  return s;
}

// Pixels divided by texture size: x = 32 in a texture 64 wide gives u = 0.5.
Vector2 Sprite::uvMin() const {
  return {rect_.x / static_cast<float>(texture_->width()), rect_.y / static_cast<float>(texture_->height())};
}
Vector2 Sprite::uvMax() const {
  return {rect_.xMax() / static_cast<float>(texture_->width()),
          rect_.yMax() / static_cast<float>(texture_->height())};
}

namespace {

std::shared_ptr<Texture> decodePng(const std::string& bytes, const std::string& path) {
  try {
    auto t = std::make_shared<Texture>(Texture::fromPNG(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    t->setName(path);
    // Clamping keeps filtering at a border from blending in the opposite edge.
    t->setWrapMode(TextureWrapMode::Clamp);
    return t;
  } catch (const Error& e) {
    throw AssetError(path + ": " + e.what());
  }
}

std::unique_ptr<Object> loadSprite(const std::string& text, const std::string& path, World&) {
  // For a PNG, `text` holds the raw bytes of the file.
  if (path.ends_with(".png")) return Sprite::create(decodePng(text, path));
  nlohmann::json j = scenefile::parse(text, path);
  // This always throws, so the code after a failed check never runs.
  auto fail = [&](const std::string& m) -> void { throw AssetError(path + ": " + m); };
  if (!j.is_object() || !j.contains("texture") || !j["texture"].is_string())
    fail("a sprite needs \"texture\": a path to a PNG");
  std::string tex = j["texture"].get<std::string>();
  auto bytes = Assets::readText(tex, {".png"});
  if (!bytes) fail("texture \"" + tex + "\" not found");
  // An absent key leaves the default declared below. The values are written through a pointer to
  // the first member, so Rect must hold x, y, width and height as consecutive floats, and Vector2
  // x and y.
  auto floats = [&](const char* key, int n, float* out) {
    if (!j.contains(key)) return;
    const auto& v = j[key];
    if (!v.is_array() || static_cast<int>(v.size()) != n)
      fail(std::string("\"") + key + "\" must hold " + std::to_string(n) + " numbers");
    for (int i = 0; i < n; ++i) {
      if (!v[static_cast<std::size_t>(i)].is_number()) fail(std::string("\"") + key + "\" must hold numbers");
      out[i] = v[static_cast<std::size_t>(i)].get<float>();
    }
  };
  Rect rect;
  Vector2 pivot{0.5f, 0.5f};
  float ppu = 100;
  floats("rect", 4, &rect.x);
  floats("pivot", 2, &pivot.x);
  floats("pixelsPerUnit", 1, &ppu);
  try {
    return Sprite::create(decodePng(*bytes, tex + ".png"), rect, pivot, ppu);
  } catch (const ArgumentError& e) {
    throw AssetError(path + ": " + e.what());
  }
}

const bool kRegistered = [] {
  Assets::registerLoader(typeid(Sprite), {".sprite.json", ".png"}, loadSprite);
  return true;
}();

}  // namespace
}  // namespace engine

}  // namespace pelmora
