// Material properties, copies and the material file reader.
#include "engine/render/Material.h"

#include <gtest/gtest.h>

#include "engine/base/Errors.h"

using namespace pelmora;

namespace pelmora::engine {
namespace {

TEST(Material, ReadsEveryMemberOfAMaterialFile) {
  Texture waves(4, 4);
  // The loader gets the path just as the file spells it, and a null result means the texture was
  // not found.
  TextureLoader loader = [&](const std::string& path) { return path == "Textures/Waves" ? &waves : nullptr; };
  Material m = Material::fromJson(R"({
      "shader": "Transparent/Water", "cull": "Off",
      "colors": { "_Color": [0.1, 0.4, 0.8, 0.6], "_Deep": "#FF800040" },
      "floats": { "_Glossiness": 0.5 },
      "textures": { "_MainTex": { "texture": "Textures/Waves", "offset": [0.25, 0], "scale": [2, 3] } } })",
                                  "Materials/Water.json", loader);
  // The file has no "name" member, so the name comes from the path without its folder and
  // extension.
  EXPECT_EQ(m.name(), "Water");
  EXPECT_EQ(m.shader(), ShaderKind::TransparentWater);
  EXPECT_TRUE(m.isTransparent());
  EXPECT_EQ(m.cullMode(), CullMode::Off);
  EXPECT_EQ(m.color(), (Color{0.1f, 0.4f, 0.8f, 0.6f}));
  // Colour text is read as red, green, blue, alpha: FF, 80, 00, 40 are 255, 128, 0, 64.
  EXPECT_EQ(Color32(m.getColor("_Deep")), (Color32{255, 128, 0, 64}));
  EXPECT_FLOAT_EQ(m.getFloat("_Glossiness"), 0.5f);
  EXPECT_EQ(m.mainTexture(), &waves);
  EXPECT_EQ(m.mainTextureOffset(), (Vector2{0.25f, 0}));
  EXPECT_EQ(m.getTextureScale("_MainTex"), (Vector2{2, 3}));
}

TEST(Material, DefaultsWhenMembersAreLeftOut) {
  Material m = Material::fromJson(R"({ "name": "Leaf" })", "Materials/Other.json");
  // A "name" member wins over the file name, which would have given "Other".
  EXPECT_EQ(m.name(), "Leaf");
  EXPECT_EQ(m.shader(), ShaderKind::LitColor);
  EXPECT_EQ(m.color(), Color::white());
  // A colour that was never set reads as clear, while the main colour starts out white.
  EXPECT_EQ(m.getColor("_Missing"), Color::clear());
  EXPECT_EQ(m.getTextureScale("_MainTex"), (Vector2{1, 1}));
  // Asking for the scale above gave a default and did not create the property.
  EXPECT_FALSE(m.hasProperty("_MainTex"));
  EXPECT_EQ(m.mainTexture(), nullptr);
}

TEST(Material, FileErrorsNameTheFileAndThePath) {
  struct Case {
    const char* json;
    const char* expected;
  };
  // Each message gives the file, then the path to the failing value. An array of the wrong length
  // is blamed as a whole, a bad element by its index, as in /colors/_Color/2. A wrong root and
  // unreadable JSON are both reported at "/".
  for (Case c : {
           Case{R"({ "shader": "Standard" })", "Materials/M.json: /shader: Unknown shader 'Standard'"},
           Case{R"({ "colors": { "_Color": [1, 0] } })",
                "Materials/M.json: /colors/_Color: expected an array"},
           Case{R"({ "colors": { "_Color": [1, 0, "x"] } })",
                "Materials/M.json: /colors/_Color/2: expected a number"},
           Case{R"({ "colors": { "_Color": "#12345" } })", "Materials/M.json: /colors/_Color: colour text"},
           Case{R"({ "colour": {} })", "Materials/M.json: /colour: unknown member"},
           Case{R"({ "textures": { "_MainTex": { "texture": "Nope" } } })",
                "Materials/M.json: /textures/_MainTex/texture: texture \"Nope\" not found"},
           Case{R"({ "cull": "Both" })", "Materials/M.json: /cull: cull mode"},
           Case{R"([1, 2])", "Materials/M.json: /: expected an object"},
           Case{R"({ "name": )", "Materials/M.json: /: invalid JSON"},
       }) {
    try {
      (void)Material::fromJson(c.json, "Materials/M.json");
      // Reached only when nothing was thrown. An exception of another type passes the handler
      // below and fails the test as well.
      ADD_FAILURE() << "no error for " << c.json;
    } catch (const AssetError& e) {
      // Searching backwards from position 0 can match only at the start, so the expected text may
      // be just the beginning of the message.
      EXPECT_EQ(std::string(e.what()).rfind(c.expected, 0), 0u) << e.what();
    }
  }
}

TEST(Material, CopiesAreIndependentButShareTextures) {
  Material shared(ShaderKind::Textured, "Leaf");
  Texture tex(1, 1);
  shared.setMainTexture(tex);
  Material instance = shared;
  instance.setName(shared.name() + " (Instance)");
  instance.setColor(Color::red());
  // The offset is stored with the material and not with the texture, so moving it here leaves the
  // other material alone although both point to the same texture.
  instance.setMainTextureOffset({0.5f, 0.5f});
  EXPECT_EQ(shared.color(), Color::white());
  EXPECT_EQ(shared.mainTextureOffset(), (Vector2{0, 0}));
  // The copy holds the same texture pointer; the texture itself is not duplicated.
  EXPECT_EQ(instance.mainTexture(), &tex);
  EXPECT_EQ(instance.name(), "Leaf (Instance)");
}

}  // namespace
}  // namespace pelmora::engine
