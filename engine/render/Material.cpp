// Material properties and the material file reader.
#include "engine/render/Material.h"

#include <cctype>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/base/Errors.h"
#include "engine/core/Assets.h"
#include "engine/core/SceneFile.h"
#include "engine/core/World.h"

namespace pelmora {

namespace engine {
namespace {

struct ShaderEntry {
  ShaderKind kind;
  const char* name;
};
// Read in both directions, by shaderName and shaderFromName, so each kind and each name should
// appear once. A new entry also belongs in the list of known names that shaderFromName puts in its
// error text.
constexpr ShaderEntry kShaders[] = {
    {ShaderKind::UnlitColor, "Unlit/Color"},
    {ShaderKind::LitColor, "Lit/Color"},
    {ShaderKind::Textured, "Lit/Textured"},
    {ShaderKind::TransparentWater, "Transparent/Water"},
    {ShaderKind::UIOverlay, "UI/Overlay"},
    {ShaderKind::UnlitTexture, "Unlit/Texture"},
    {ShaderKind::TransparentTexture, "Transparent/Texture"},
};

// Checked access to JSON values. Each method takes the value with its path in the document, and a
// wrong type ends in fail, which throws AssetError with the source and that path. It keeps only a
// view of the source name, so that text must outlive the reader.
class Reader {
 public:
  explicit Reader(std::string_view source) : source_(source) {}

  // An empty path stands for the document root and is shown as "/".
  [[noreturn]] void fail(const std::string& path, const std::string& what) const {
    throw AssetError(std::string(source_) + ": " + (path.empty() ? "/" : path) + ": " + what);
  }

  float number(const nlohmann::json& j, const std::string& path) const {
    if (!j.is_number()) fail(path, "expected a number");
    return j.get<float>();
  }

  Vector2 vector2(const nlohmann::json& j, const std::string& path) const {
    if (!j.is_array() || j.size() != 2) fail(path, "expected an array of 2 numbers");
    return {number(j[0], path + "/0"), number(j[1], path + "/1")};
  }

  Color color(const nlohmann::json& j, const std::string& path) const {
    // A text is handed to hexColor; an array holds the channels as plain numbers, which are not
    // clamped to a range here.
    if (j.is_string()) return hexColor(j.get<std::string>(), path);
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) {
      fail(path, "expected an array of 3 or 4 numbers or a \"#RRGGBB\" / \"#RRGGBBAA\" text");
    }
    Color c;
    c.r = number(j[0], path + "/0");
    c.g = number(j[1], path + "/1");
    c.b = number(j[2], path + "/2");
    c.a = j.size() == 4 ? number(j[3], path + "/3") : 1.0f;
    return c;
  }

  Color hexColor(const std::string& s, const std::string& path) const {
    // Does not return, since fail throws; the checks below rely on that to stop at the first bad
    // character.
    auto bad = [&] { fail(path, "colour text \"" + s + "\" is not #RRGGBB or #RRGGBBAA"); };
    // The length is tested first, so s[0] is read only when it exists.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') bad();
    // Every digit is checked before conversion because std::stoi alone would accept a sign or stop
    // early at a bad character. The cast matters too: isxdigit must not be given a negative char.
    for (std::size_t i = 1; i < s.size(); ++i) {
      if (!std::isxdigit(static_cast<unsigned char>(s[i]))) bad();
    }
    // Turns the two hex digits at a position into 0..1. In "#1A66CC99", byte(1) reads 1A, which is
    // 26 / 255 or about 0.1, and byte(7) reads 99, which is 153 / 255 = 0.6.
    auto byte = [&](std::size_t at) {
      return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
    };
    return {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
  }

  const nlohmann::json& object(const nlohmann::json& j, const std::string& path) const {
    if (!j.is_object()) fail(path, "expected an object");
    return j;
  }

  // Returns a reference into the document, not a copy, so it is valid only while the document
  // lives unchanged.
  const std::string& text(const nlohmann::json& j, const std::string& path) const {
    if (!j.is_string()) fail(path, "expected a text");
    return j.get_ref<const std::string&>();
  }

 private:
  std::string_view source_;
};

// Accepts both slash styles and drops the last extension: "Materials/Leaf.json" gives "Leaf", and
// "a.b.json" gives "a.b". A dot in first place is kept, so ".json" stays whole.
std::string lastPathElement(std::string_view source) {
  std::size_t slash = source.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? source : source.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}

}  // namespace

const char* shaderName(ShaderKind kind) {
  for (const auto& e : kShaders) {
    if (e.kind == kind) return e.name;
  }
  // Reached only for a value outside the table; it names the shader a default-constructed material
  // uses.
  return "Lit/Color";
}

ShaderKind shaderFromName(std::string_view name) {
  for (const auto& e : kShaders) {
    if (name == e.name) return e.kind;
  }
  throw ArgumentError("Unknown shader '" + std::string(name) +
                      "' (known: Unlit/Color, Lit/Color, Lit/Textured, Transparent/Water, UI/Overlay, "
                      "Unlit/Texture, Transparent/Texture)");
}

Material::Material(ShaderKind shader, std::string name) : shader_(shader) {
  setName(std::move(name));
  colors_.emplace(kColor, Color::white());
}

// A texture property counts even when it holds no texture, for example after only its offset was
// set.
bool Material::hasProperty(std::string_view name) const {
  return colors_.find(name) != colors_.end() || floats_.find(name) != floats_.end() ||
         textures_.find(name) != textures_.end();
}

Color Material::getColor(std::string_view name) const {
  auto it = colors_.find(name);
  return it == colors_.end() ? Color::clear() : it->second;
}

void Material::setColor(std::string_view name, Color c) {
  // The maps compare with std::less<>, so a string_view is looked up directly, and a std::string
  // key is built only when the property is new.
  auto it = colors_.find(name);
  if (it == colors_.end()) {
    colors_.emplace(std::string(name), c);
  } else {
    it->second = c;
  }
}

float Material::getFloat(std::string_view name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

void Material::setFloat(std::string_view name, float v) {
  auto it = floats_.find(name);
  if (it == floats_.end()) {
    floats_.emplace(std::string(name), v);
  } else {
    it->second = v;
  }
}

Texture* Material::getTexture(std::string_view name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second.texture.get();
}

namespace {
// Finds or creates the named property. Only the setters go through here; the getters use find, so
// reading an unknown name does not add it. A new slot starts with no texture, offset (0, 0) and
// scale (1, 1).
template <class Map>
TextureProperty& textureSlot(Map& m, std::string_view name) {
  auto it = m.find(name);
  if (it == m.end()) it = m.emplace(std::string(name), TextureProperty{}).first;
  return it->second;
}
}  // namespace

// Replaces just the texture; an offset and scale set earlier under that name remain.
void Material::setTexture(std::string_view name, Ref<Texture> t) { textureSlot(textures_, name).texture = t; }

Vector2 Material::getTextureOffset(std::string_view name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? Vector2{0, 0} : it->second.offset;
}

void Material::setTextureOffset(std::string_view name, Vector2 offset) {
  textureSlot(textures_, name).offset = offset;
}

Vector2 Material::getTextureScale(std::string_view name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? Vector2{1, 1} : it->second.scale;
}

void Material::setTextureScale(std::string_view name, Vector2 scale) {
  textureSlot(textures_, name).scale = scale;
}

// Builds the material member by member in a local object and returns it only at the end, so an
// error anywhere yields no half-read material. Members may come in any order, since none depends
// on another.
Material Material::fromJson(std::string_view text, std::string_view source, const TextureLoader& loader) {
  Reader r(source);
  nlohmann::json doc;
  try {
    // With the scenes' nesting limit, so that no later walk of the document runs out of stack.
    doc = scenefile::parse(std::string(text), std::string(source));
  } catch (const AssetError& e) {
    // The parser's message may already begin with the source name. It is cut off here because fail
    // puts the name in front again, and the text would otherwise show it twice.
    std::string_view what = e.what();
    if (what.starts_with(source) && what.substr(source.size()).starts_with(": "))
      what.remove_prefix(source.size() + 2);
    r.fail("", "invalid JSON: " + std::string(what));
  }
  r.object(doc, "");

  // These are the defaults for a file that leaves out its shader or name. "_Color" also starts
  // white and stays so unless "colors" sets it.
  Material m(ShaderKind::LitColor, lastPathElement(source));
  for (const auto& [key, value] : doc.items()) {
    const std::string path = "/" + key;
    if (key == "name") {
      m.setName(r.text(value, path));
    } else if (key == "shader") {
      // shaderFromName knows nothing of the file, so its ArgumentError is turned into an
      // AssetError that carries the path "/shader".
      try {
        m.setShader(shaderFromName(r.text(value, path)));
      } catch (const ArgumentError& e) {
        r.fail(path, e.what());
      }
    } else if (key == "cull") {
      const std::string& c = r.text(value, path);
      if (c == "Back") {
        m.setCullMode(CullMode::Back);
      } else if (c == "Front") {
        m.setCullMode(CullMode::Front);
      } else if (c == "Off") {
        m.setCullMode(CullMode::Off);
      } else {
        r.fail(path, "cull mode \"" + c + "\" is not Back, Front or Off");
      }
    } else if (key == "colors") {
      for (const auto& [name, c] : r.object(value, path).items())
        m.setColor(name, r.color(c, path + "/" + name));
    } else if (key == "floats") {
      for (const auto& [name, f] : r.object(value, path).items())
        m.setFloat(name, r.number(f, path + "/" + name));
    } else if (key == "textures") {
      for (const auto& [name, t] : r.object(value, path).items()) {
        const std::string tp = path + "/" + name;
        r.object(t, tp);
        // Gathered completely before it is stored. An entry without a "texture" member is valid
        // and leaves the texture null, keeping its offset and scale.
        TextureProperty prop;
        for (const auto& [field, v] : t.items()) {
          if (field == "texture") {
            const std::string& texPath = r.text(v, tp + "/texture");
            // Without a loader, every named texture counts as not found, so such a file can be
            // read only with a loader that knows its textures.
            prop.texture = Ref<Texture>(loader ? loader(texPath) : nullptr);
            if (!prop.texture) r.fail(tp + "/texture", "texture \"" + texPath + "\" not found");
          } else if (field == "offset") {
            prop.offset = r.vector2(v, tp + "/offset");
          } else if (field == "scale") {
            prop.scale = r.vector2(v, tp + "/scale");
          } else {
            r.fail(tp + "/" + field, "unknown member (expected texture, offset or scale)");
          }
        }
        m.textures_[name] = std::move(prop);
      }
    } else {
      // Unknown members are errors, so a misspelt "color" is reported instead of being silently
      // ignored.
      r.fail(path, "unknown member (expected name, shader, cull, colors, floats or textures)");
    }
  }
  return m;
}

namespace {
// Material files ("Materials/Leaf" -> Materials/Leaf.json); their textures load through the
// same world's assets.
const bool kMaterialLoader = [] {
  Assets::registerLoader(
      typeid(Material), {".json"}, [](const std::string& text, const std::string& path, World& world) {
        // Holds the world by reference, which is enough because fromJson calls it only while
        // reading and does not keep it.
        TextureLoader textures = [&world](const std::string& texturePath) {
          return world.assets().load<Texture>(texturePath);
        };
        return std::unique_ptr<Object>(std::make_unique<Material>(Material::fromJson(text, path, textures)));
      });
  return true;
}();
}  // namespace

}  // namespace engine

}  // namespace pelmora
