// Real pixels from the GLES3 backend on the headless context: projections, lighting, depth,
// viewports and black bars, the transparent pass, textures and the screen framebuffer.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/base/Errors.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Primitives.h"

using namespace pelmora;

namespace pelmora::engine::test {
namespace {

// Draws small scenes straight through the renderer, with no world or cameras, and compares the
// pixels read back with values worked out by hand. Most tests call begin() to bind and clear a 64
// by 64 target, submit draws, then call pixels(). Draws are queued and reordered, and reading back
// or flushing is what runs them, so several tests watch what happens between submitting and
// reading. Later tests use the window's own screen, a second window, or raw GL calls as a
// reference. They all share one window, so a test that changes its size must put it back.
constexpr Color kBackground{0.0f, 0.0f, 1.0f, 1.0f};
constexpr Color32 kBackground32{0, 0, 255, 255};

// Zero intensity with white ambient multiplies a lit colour by exactly 1, so tests can expect the
// material's colour unchanged.
DirectionalLight noLight() {
  DirectionalLight l;
  l.intensity = 0;
  l.ambient = Color::white();
  return l;
}

// Shares one setup: an eye at z = -5 looking along +z with a 60 degree view. Smaller z is
// therefore nearer, and a unit box at the origin shows its face at z = -0.5.
class RendererPixels : public RenderTest {
 protected:
  // Built with the fixture, before SetUp() has fetched the window.
  RenderTexture target{64, 64};
  Matrix4x4 view = makeViewMatrix({0, 0, -5}, Quaternion::identity());
  Matrix4x4 perspective = Matrix4x4::perspective(60, 1, 0.3f, 100);

  // Binding the target also resets the viewport to the full target, so a test can call this again
  // for each new picture.
  void begin() {
    renderer().setRenderTarget(&target);
    renderer().clear({true, true}, kBackground);
  }
  // Reading back runs the queued draws first, so no flush() is needed before it.
  Texture pixels() { return readBack(renderer(), &target, 64, 64); }
};

TEST_F(RendererPixels, PerspectiveBoxCoversTheCentreAndLeavesTheBackgroundElsewhere) {
  Mesh box = createBox();
  Material red(ShaderKind::UnlitColor);
  red.setColor(Color::red());
  begin();
  renderer().draw(box, 0, red, Matrix4x4::identity(), view, perspective, noLight());
  Texture t = pixels();
  // The front face sits 4.5 units away: half its height, 0.5, spans 0.5 / (4.5 tan 30deg) of the
  // half-screen, about 6.2 pixels around the centre.
  for (auto [x, y] : {std::pair{32, 32}, {28, 28}, {36, 36}, {27, 36}}) {
    EXPECT_TRUE(near(t.getPixel32(x, y), {255, 0, 0, 255})) << x << "," << y;
  }
  // The points 8 pixels from the centre lie just outside the box's 6.2, so a box drawn slightly
  // too large fails here.
  for (auto [x, y] : {std::pair{2, 2}, {32, 40}, {40, 32}, {24, 32}, {62, 62}}) {
    EXPECT_TRUE(near(t.getPixel32(x, y), kBackground32)) << x << "," << y;
  }
}

TEST_F(RendererPixels, LitFaceTowardsTheLightGetsAmbientPlusDiffuse) {
  Mesh box = createBox();
  Material lit(ShaderKind::LitColor);
  // Three different channel values make swapped channels visible, and even at 1.1 times brightness
  // none of them reaches 1 and gets clamped.
  lit.setColor({0.8f, 0.4f, 0.2f, 1});
  DirectionalLight light;
  light.direction = {0, 0, 1};  // travels from the camera towards the box
  light.intensity = 1;
  light.ambient = {0.1f, 0.1f, 0.1f, 1};
  begin();
  renderer().draw(box, 0, lit, Matrix4x4::identity(), view, perspective, light);
  Texture t = pixels();
  // 0.8 * 1.1, 0.4 * 1.1, 0.2 * 1.1. A wrong winding would show the inner back face instead,
  // which faces away from the light and gets ambient only.
  EXPECT_TRUE(near(t.getPixel32(32, 32), Color32(Color{0.88f, 0.44f, 0.22f, 1})));

  light.direction = {0, 0, -1};  // from behind: the visible face gets ambient only
  begin();
  renderer().draw(box, 0, lit, Matrix4x4::identity(), view, perspective, light);
  EXPECT_TRUE(near(pixels().getPixel32(32, 32), Color32(Color{0.08f, 0.04f, 0.02f, 1})));
}

TEST_F(RendererPixels, NearerSurfaceWinsWhateverTheDrawOrder) {
  Mesh box = createBox();
  Material red(ShaderKind::UnlitColor), green(ShaderKind::UnlitColor);
  red.setColor(Color::red());
  green.setColor(Color::green());
  begin();
  // Red's front face is at z = -1.5 and green's at z = -0.5. Green is submitted second, so without
  // the depth test it would cover the centre.
  renderer().draw(box, 0, red, Matrix4x4::translate({0, 0, -1}), view, perspective, noLight());
  renderer().draw(box, 0, green, Matrix4x4::scale({3, 3, 1}), view, perspective, noLight());
  Texture t = pixels();
  EXPECT_TRUE(near(t.getPixel32(32, 32), {255, 0, 0, 255}));  // red is nearer
  // Green reaches about 18 pixels from the centre and red about 8, so column 20, 12 pixels out,
  // sees green alone.
  EXPECT_TRUE(near(t.getPixel32(20, 32), {0, 255, 0, 255}));  // green around it
}

TEST_F(RendererPixels, CoplanarOpaqueDrawsShowTheLaterOneWhateverTheirShaders) {
  // Opaque draws are grouped by shader and texture; surfaces at the same depth still keep their
  // call order, as a decal on a floor needs.
  Mesh quad = createQuad({10, 10});
  auto white = std::make_unique<Texture>(1, 1);
  // A white texel times the material's red gives red, so the textured quad can be told from the
  // plain green one by colour.
  white->setPixel(0, 0, Color::white());
  white->apply();
  Material textured(ShaderKind::UnlitTexture), plain(ShaderKind::UnlitColor);
  textured.setMainTexture(*white);
  textured.setColor(Color::red());
  plain.setColor(Color::green());
  for (bool texturedFirst : {true, false}) {
    SCOPED_TRACE(texturedFirst ? "textured first" : "plain first");
    const Material& earlier = texturedFirst ? textured : plain;
    const Material& later = texturedFirst ? plain : textured;
    begin();
    // Far behind, with the later one's shader: grouping would pull the later one up beside it.
    renderer().draw(quad, 0, later, Matrix4x4::translate({0, 0, 50}), view, perspective, noLight());
    renderer().draw(quad, 0, earlier, Matrix4x4::identity(), view, perspective, noLight());
    // Same depth as the draw before it, so call order has to decide. With the textured quad first,
    // sorting by shader alone would run plain, plain, textured and leave red at the centre where
    // green is expected.
    renderer().draw(quad, 0, later, Matrix4x4::identity(), view, perspective, noLight());
    EXPECT_TRUE(near(pixels().getPixel32(32, 32), Color32(later.color())));
  }
}

TEST_F(RendererPixels, AQueuedDrawWhoseMeshBrokeFailsOnceAndLeavesNothingQueued) {
  Mesh box = createBox();
  Material red(ShaderKind::UnlitColor);
  red.setColor(Color::red());
  begin();
  // The mesh is valid at this point, so the call succeeds; nothing has been rasterised yet.
  renderer().draw(box, 0, red, Matrix4x4::identity(), view, perspective, noLight());
  box.setVertices(std::vector<Vector3>(3));  // normals and uvs still have 24 entries
  Texture t(64, 64);
  // The queue refers to the mesh itself and not to a copy, so the damage shows up only when
  // reading back runs the draw.
  EXPECT_THROW(renderer().readPixels(&target, {0, 0, 64, 64}, t, 0, 0), ArgumentError);
  // The failed draw must have left the queue, or every later read would throw again.
  EXPECT_NO_THROW(renderer().readPixels(&target, {0, 0, 64, 64}, t, 0, 0));
  // The earlier clear still took effect; only the broken draw is missing.
  EXPECT_TRUE(near(t.getPixel32(32, 32), kBackground32));
}

TEST_F(RendererPixels, OrthographicSizeDoesNotShrinkWithDistance) {
  Mesh quad = createQuad();
  Material white(ShaderKind::UnlitColor);
  // Half-height 2 over 64 pixels: 16 pixels per unit. A unit quad at x = 1 covers x 40..56,
  // y 24..40 at any depth.
  Matrix4x4 ortho = Matrix4x4::ortho(-2, 2, -2, 2, 0.3f, 100);
  // The eye is at z = -5, so the quad is 6 and then 65 units away, both inside the 0.3 to 100
  // range.
  for (float z : {1.0f, 60.0f}) {
    begin();
    renderer().draw(quad, 0, white, Matrix4x4::translate({1, 0, z}), view, ortho, noLight());
    Texture t = pixels();
    SCOPED_TRACE(z);
    for (auto [x, y] : {std::pair{41, 25}, {48, 32}, {55, 39}})
      EXPECT_TRUE(near(t.getPixel32(x, y), {255, 255, 255, 255}));
    // Each point is two pixels or so beyond one of the four edges, so a change of size or a shift
    // in any direction is caught.
    for (auto [x, y] : {std::pair{38, 32}, {58, 32}, {48, 22}, {48, 42}})
      EXPECT_TRUE(near(t.getPixel32(x, y), kBackground32));
  }
}

TEST_F(RendererPixels, ViewportConfinesDrawsAndClearsLeavingBlackBars) {
  Mesh quad = createQuad({100, 100});
  Material white(ShaderKind::UnlitColor);
  renderer().setRenderTarget(&target);
  renderer().clear({true, true}, Color::red());
  // Whole target to black first, then a 32-pixel-wide column in the middle.
  renderer().clear({true, true}, Color::black());
  renderer().setViewport({16, 0, 32, 64});
  EXPECT_EQ(renderer().viewport(), (PixelRect{16, 0, 32, 64}));
  // In GL a clear ignores the viewport and obeys only the scissor box. The renderer has to confine
  // clears itself, or this one would paint the side bars blue.
  renderer().clear({true, true}, kBackground);
  // The quad is far larger than the two-unit view, so only the viewport can stop it at the
  // column's edges.
  renderer().draw(quad, 0, white, Matrix4x4::identity(), view, Matrix4x4::ortho(-1, 1, -1, 1, 0.3f, 100),
                  noLight());
  Texture t = pixels();
  for (int y : {0, 32, 63}) {
    EXPECT_TRUE(near(t.getPixel32(8, y), {0, 0, 0, 255})) << y;
    EXPECT_TRUE(near(t.getPixel32(15, y), {0, 0, 0, 255})) << y;
    // The column starts at 16 and is 32 wide, so 47 is its last pixel and 48 is already outside.
    EXPECT_TRUE(near(t.getPixel32(16, y), {255, 255, 255, 255})) << y;
    EXPECT_TRUE(near(t.getPixel32(47, y), {255, 255, 255, 255})) << y;
    EXPECT_TRUE(near(t.getPixel32(48, y), {0, 0, 0, 255})) << y;
  }
}

TEST_F(RendererPixels, ViewportIsClippedToTheTarget) {
  renderer().setRenderTarget(&target);
  renderer().setViewport({-10, 50, 100, 100});
  // x from -10 to 90 is cut to 0 to 64, and y from 50 to 150 is cut to 50 to 64, which leaves a
  // height of 14.
  EXPECT_EQ(renderer().viewport(), (PixelRect{0, 50, 64, 14}));
  // Binding a target restores the full viewport, even when it is the target already bound.
  renderer().setRenderTarget(&target);
  EXPECT_EQ(renderer().viewport(), (PixelRect{0, 0, 64, 64}));
}

TEST_F(RendererPixels, TransparentDrawsBlendOverOpaqueOnesDrawnLater) {
  Mesh quad = createQuad({10, 10});
  Mesh box = createBox();
  Material water(ShaderKind::TransparentWater);
  water.setColor({1, 1, 1, 0.5f});
  Material red(ShaderKind::UnlitColor);
  red.setColor(Color::red());
  DirectionalLight ambientOnly;
  ambientOnly.intensity = 0;
  ambientOnly.ambient = Color::white();
  begin();
  // Submitted first and nearer, but drawn after the opaque box.
  renderer().draw(quad, 0, water, Matrix4x4::translate({0, 0, -2}), view, perspective, ambientOnly);
  // In plain call order the result would be wrong either way: the box would overwrite the water,
  // or be hidden behind it if water wrote depth. Blending last gives half white over red, (255,
  // 128, 128), and half white over the blue background beside the box.
  renderer().draw(box, 0, red, Matrix4x4::identity(), view, perspective, noLight());
  Texture t = pixels();
  EXPECT_TRUE(near(t.getPixel32(32, 32), {255, 128, 128, 255}, 4));
  EXPECT_TRUE(near(t.getPixel32(4, 4), {128, 128, 255, 255}, 4));
}

TEST_F(RendererPixels, TransparentDrawsGoBackToFront) {
  Mesh quad = createQuad({10, 10});
  Material nearRed(ShaderKind::TransparentWater), farGreen(ShaderKind::TransparentWater);
  nearRed.setColor({1, 0, 0, 0.5f});
  farGreen.setColor({0, 1, 0, 0.5f});
  DirectionalLight ambientOnly = noLight();
  begin();
  // The nearer quad is submitted first on purpose. Blending in call order would give (64, 128, 64)
  // instead of the (128, 64, 64) expected below.
  renderer().draw(quad, 0, nearRed, Matrix4x4::translate({0, 0, -2}), view, perspective, ambientOnly);
  renderer().draw(quad, 0, farGreen, Matrix4x4::translate({0, 0, 2}), view, perspective, ambientOnly);
  renderer().flush();
  // Blue, then green over it, then red on top: red 0.5, green 0.25, blue 0.25.
  EXPECT_TRUE(near(pixels().getPixel32(32, 32), {128, 64, 64, 255}, 4));
}

TEST_F(RendererPixels, OverlayDrawsInCallOrderOverEverythingAndBlends) {
  Mesh box = createBox();
  Mesh quad = createQuad({10, 10});
  Material red(ShaderKind::UnlitColor);
  red.setColor(Color::red());
  Material panel(ShaderKind::UIOverlay), tint(ShaderKind::UIOverlay);
  panel.setColor(Color::green());
  tint.setColor({1, 1, 1, 0.5f});
  // The range from -1 to 1 with an identity view lets overlays sit at any z between those values,
  // including 0.
  Matrix4x4 screen = Matrix4x4::ortho(-1, 1, -1, 1, -1, 1);
  begin();
  renderer().draw(box, 0, red, Matrix4x4::identity(), view, perspective, noLight());
  // Far behind the box in depth, but overlays ignore depth; then a half-white one over it.
  renderer().draw(quad, 0, panel, Matrix4x4::translate({0, 0, 0.9f}), Matrix4x4::identity(), screen, {});
  // The quad is 10 units wide, so moving it by 5 puts its left edge at x = 0 and it tints only the
  // right half of the screen. Column 16 stays pure green and column 48 becomes half white over
  // green; in the other order the opaque panel would hide the tint.
  renderer().draw(quad, 0, tint, Matrix4x4::translate({5, 0, 0}), Matrix4x4::identity(), screen, {});
  Texture t = pixels();
  EXPECT_TRUE(near(t.getPixel32(16, 32), {0, 255, 0, 255}));
  EXPECT_TRUE(near(t.getPixel32(48, 32), {128, 255, 128, 255}, 4));
}

// A clamped texture whose sides are not powers of two is padded and sampled at scaled
// coordinates: every pixel must equal a plain GL draw of the unpadded texture, edges included.
TEST_F(RendererPixels, PaddedClampedTexturesDrawAsTheUnpaddedOnes) {
  // The reference shader applies scale and offset to the uv and nothing else. Its attribute
  // locations 0 and 2 must match the vertex layout set up further down.
  const char* vs = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_mvp;
uniform vec4 u_mainTexST;
out vec2 v_uv;
void main() {
  gl_Position = u_mvp * vec4(a_position, 1.0);
  v_uv = a_uv * u_mainTexST.xy + u_mainTexST.zw;
})";
  const char* fs = R"(#version 300 es
precision highp float;
in vec2 v_uv;
uniform sampler2D u_tex;
out vec4 fragColor;
void main() { fragColor = texture(u_tex, v_uv); })";
  GLuint program = glCreateProgram();
  for (auto [type, text] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
    GLuint sh = glCreateShader(type);
    glShaderSource(sh, 1, &text, nullptr);
    glCompileShader(sh);
    glAttachShader(program, sh);
    // GL only marks an attached shader for deletion, so it stays usable until the program goes.
    glDeleteShader(sh);
  }
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  // Linking fails if either shader did not compile, so this one check covers both.
  ASSERT_TRUE(linked);

  // A quad off the pixel grid, sampled a little beyond the image on every side.
  Mesh quad = createQuad({1.37f, 1.09f});
  const Matrix4x4 model = Matrix4x4::translate({0.113f, -0.071f, 0});
  const Matrix4x4 screen = Matrix4x4::ortho(-1, 1, -1, 1, -1, 1);
  // u runs from -0.11 to 1.12 and v from -0.09 to 1.08, so clamping is exercised on all four
  // sides.
  const Vector2 scale{1.23f, 1.17f}, offset{-0.11f, -0.09f};
  std::vector<float> vertices;
  for (std::size_t i = 0; i < quad.vertices().size(); ++i) {
    const Vector3 p = quad.vertices()[i];
    const Vector2 uv = quad.uv()[i];
    // Five floats per vertex: position at byte 0 and uv at byte 12, with a stride of 20.
    vertices.insert(vertices.end(), {p.x, p.y, p.z, uv.x, uv.y});
  }
  const std::vector<std::uint32_t>& indices = quad.getTriangles(0);
  GLuint vao = 0, vbo = 0, ibo = 0, color = 0, fbo = 0, raw = 0;
  glGenVertexArrays(1, &vao);
  // The vertex array records the attribute layout and the index buffer binding, so it has to be
  // bound before both are set.
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
               GL_STATIC_DRAW);
  glGenBuffers(1, &ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                        reinterpret_cast<void*>(3 * sizeof(float)));
  // Unbound so that index buffers the renderer binds later are not recorded into this vertex
  // array.
  glBindVertexArray(0);
  glGenTextures(1, &color);
  glBindTexture(GL_TEXTURE_2D, color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  glGenTextures(1, &raw);

  // The generator runs on through all six cases, so each gets different noise and every run
  // repeats the same images. The unsigned arithmetic simply wraps.
  std::uint32_t seed = 29;
  for (FilterMode filter : {FilterMode::Bilinear, FilterMode::Point}) {
    // Two small odd sides, two large ones, and one pair where only the width is not a power of
    // two.
    for (auto [w, h] : {std::pair{5, 3}, std::pair{448, 148}, std::pair{7, 64}}) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) +
                   (filter == FilterMode::Point ? " point" : ""));
      auto tex = std::make_unique<Texture>(w, h, TextureFormat::RGBA32);
      tex->setWrapMode(TextureWrapMode::Clamp);
      tex->setFilterMode(filter);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          seed = seed * 1664525u + 1013904223u;
          // Full alpha makes the blended overlay draw equal to the reference, which is drawn with
          // blending off.
          tex->setPixel32(x, y, Color32(seed >> 24, seed >> 16, seed >> 8, 255));
        }
      tex->apply();
      Material m(ShaderKind::UIOverlay);
      m.setMainTexture(*tex);
      m.setMainTextureScale(scale);
      m.setMainTextureOffset(offset);
      begin();
      renderer().draw(quad, 0, m, model, Matrix4x4::identity(), screen, {});
      // Reading back here finishes the renderer's queued draw before raw GL calls change the state
      // it relies on.
      Texture drawn = pixels();

      glBindFramebuffer(GL_FRAMEBUFFER, fbo);
      glViewport(0, 0, 64, 64);
      // The renderer may have left any of these on. A leftover scissor box would even cut off the
      // clear that follows.
      glDisable(GL_SCISSOR_TEST);
      glDisable(GL_DEPTH_TEST);
      glDisable(GL_BLEND);
      glDisable(GL_CULL_FACE);
      glClearColor(kBackground.r, kBackground.g, kBackground.b, kBackground.a);
      glClear(GL_COLOR_BUFFER_BIT);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, raw);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      // The one texture object is given new storage for every case, at its true size and without
      // padding.
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, tex->data().data());
      const GLint f = filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
      // GL's default minifying filter expects mipmaps. Without this setting the texture would be
      // incomplete and would not sample its image.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glUseProgram(program);
      // The view is the identity in the draw above, so projection times model is the same full
      // transform.
      const Matrix4x4 mvp = screen * model;
      glUniformMatrix4fv(glGetUniformLocation(program, "u_mvp"), 1, GL_FALSE, mvp.m.data());
      glUniform4f(glGetUniformLocation(program, "u_mainTexST"), scale.x, scale.y, offset.x, offset.y);
      glUniform1i(glGetUniformLocation(program, "u_tex"), 0);
      glBindVertexArray(vao);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
      glBindVertexArray(0);
      std::vector<std::uint8_t> want(64 * 64 * 4);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      // GL returns rows from the bottom up, which is also how getPixel32() counts y, so the loop
      // below can compare index for index.
      glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, want.data());
      renderer().setRenderTarget(nullptr);  // the renderer's own bindings again

      int differ = 0, covered = 0;
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
          const std::uint8_t* p = want.data() + (y * 64 + x) * 4;
          const Color32 got = drawn.getPixel32(x, y);
          // Exact equality with no tolerance: even one level of difference from padding counts.
          if (got.r != p[0] || got.g != p[1] || got.b != p[2] || got.a != p[3]) ++differ;
          if (!(p[0] == 0 && p[1] == 0 && p[2] == 255)) ++covered;
        }
      EXPECT_EQ(differ, 0);
      // The quad spans 1.37 by 1.09 of a 2 by 2 view, about 37 percent or 1530 pixels, safely over
      // the 1365 asked for here.
      EXPECT_GT(covered, 64 * 64 / 3);  // the quad was drawn, not only the background compared
    }
  }
  glDeleteTextures(1, &raw);
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &color);
  glDeleteBuffers(1, &ibo);
  glDeleteBuffers(1, &vbo);
  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(program);
}

TEST_F(RendererPixels, TextureOffsetShiftsTheSampledTexels) {
  auto tex = std::make_unique<Texture>(2, 1, TextureFormat::RGB24);
  tex->setFilterMode(FilterMode::Point);
  tex->setPixel(0, 0, Color::red());
  tex->setPixel(1, 0, Color::green());
  tex->apply();
  Material m(ShaderKind::Textured);
  m.setMainTexture(*tex);
  DirectionalLight ambientOnly = noLight();
  Mesh quad = createQuad({2, 2});
  // The view is exactly as large as the quad, so u runs from 0 to 1 across the target: column 16
  // samples u near 0.25 and column 48 near 0.75.
  Matrix4x4 ortho = Matrix4x4::ortho(-1, 1, -1, 1, 0.3f, 100);
  begin();
  renderer().draw(quad, 0, m, Matrix4x4::identity(), view, ortho, ambientOnly);
  Texture t = pixels();
  EXPECT_TRUE(near(t.getPixel32(16, 32), {255, 0, 0, 255}));
  EXPECT_TRUE(near(t.getPixel32(48, 32), {0, 255, 0, 255}));

  // Column 16 now samples u near 0.75, which is green. Column 48 samples near 1.25, which wraps
  // round to 0.25 and red, so this relies on the texture repeating by default.
  m.setMainTextureOffset({0.5f, 0});
  begin();
  renderer().draw(quad, 0, m, Matrix4x4::identity(), view, ortho, ambientOnly);
  Texture shifted = pixels();
  EXPECT_TRUE(near(shifted.getPixel32(16, 32), {0, 255, 0, 255}));
  EXPECT_TRUE(near(shifted.getPixel32(48, 32), {255, 0, 0, 255}));

  // A changed and applied texture is uploaded again.
  tex->setPixel(0, 0, Color::white());
  tex->apply();
  begin();
  renderer().draw(quad, 0, m, Matrix4x4::identity(), view, ortho, ambientOnly);
  // The offset is still set, so column 48 shows texel 0, the one just changed to white.
  EXPECT_TRUE(near(pixels().getPixel32(48, 32), {255, 255, 255, 255}));
}

TEST_F(RendererPixels, VertexColoursTintTheMaterialColour) {
  Mesh quad = createQuad({2, 2});
  // One colour per vertex, all four alike, so interpolation cannot change the value. Multiplied by
  // the material it gives (1 * 1, 0.5 * 1, 0 * 0.5).
  quad.setColors(std::vector<Color>(4, Color{1, 0.5f, 0, 1}));
  Material m(ShaderKind::UnlitColor);
  m.setColor({1, 1, 0.5f, 1});
  begin();
  renderer().draw(quad, 0, m, Matrix4x4::identity(), view, Matrix4x4::ortho(-1, 1, -1, 1, 0.3f, 100),
                  noLight());
  EXPECT_TRUE(near(pixels().getPixel32(32, 32), {255, 128, 0, 255}));
}

TEST_F(RendererPixels, DrawCallsAreCountedPerFrame) {
  Mesh box = createBox();
  Mesh twoParts = createBox();
  twoParts.setSubMeshCount(2);  // sub-mesh 1 stays empty
  Material m(ShaderKind::UnlitColor);
  window().beginFrame();
  EXPECT_EQ(renderer().drawCallCount(), 0);
  begin();
  renderer().draw(box, 0, m, Matrix4x4::identity(), view, perspective, noLight());
  renderer().draw(box, 0, m, Matrix4x4::translate({1, 0, 0}), view, perspective, noLight());
  // Sub-mesh 1 exists, so this is a valid call, but with no triangles it must not count as a draw.
  renderer().draw(twoParts, 1, m, Matrix4x4::identity(), view, perspective, noLight());
  // The count is already right before anything has been read back or flushed.
  EXPECT_EQ(renderer().drawCallCount(), 2);
  window().endFrame();
  window().beginFrame();
  EXPECT_EQ(renderer().drawCallCount(), 0);
}

TEST_F(RendererPixels, BadDrawsAndReadsAreClearErrors) {
  Mesh box = createBox();
  Material m(ShaderKind::UnlitColor);
  begin();
  // A box has only sub-mesh 0. The error comes from draw() itself, not from the later run of the
  // queue.
  EXPECT_THROW(renderer().draw(box, 1, m, Matrix4x4::identity(), view, perspective, noLight()),
               ArgumentOutOfRangeError);
  Mesh broken = createBox();
  // Broken before it is submitted, so draw() rejects it at once, unlike a mesh that changes while
  // queued.
  broken.setVertices(std::vector<Vector3>(3));  // normals and uvs still have 24 entries
  EXPECT_THROW(renderer().draw(broken, 0, m, Matrix4x4::identity(), view, perspective, noLight()),
               ArgumentError);
  Texture small(8, 8);
  // 60 + 8 goes past the target's 64 columns. In the next call the source fits, but writing from
  // column 1 needs 9 columns of an 8-wide texture.
  EXPECT_THROW(renderer().readPixels(&target, {60, 0, 8, 8}, small, 0, 0), ArgumentOutOfRangeError);
  EXPECT_THROW(renderer().readPixels(&target, {0, 0, 8, 8}, small, 1, 0), ArgumentOutOfRangeError);
}

TEST_F(RendererPixels, ReadPixelsPlacesTheRectangleAndDropsAlphaForRGB24) {
  begin();
  renderer().clear({true, true}, Color{1, 0, 0, 0.5f});
  Texture rgb(10, 10, TextureFormat::RGB24);
  // The 3 by 2 block lands on columns 5 to 7 and rows 6 and 7. The checks take its two opposite
  // corners, then the pixel just to the right and the one just below, which stay black.
  renderer().readPixels(&target, {4, 4, 3, 2}, rgb, 5, 6);
  // The target holds alpha 0.5, but RGB24 stores none and reads back as opaque.
  EXPECT_TRUE(near(rgb.getPixel32(5, 6), {255, 0, 0, 255}));
  EXPECT_TRUE(near(rgb.getPixel32(7, 7), {255, 0, 0, 255}));
  EXPECT_TRUE(near(rgb.getPixel32(8, 7), {0, 0, 0, 255}));
  EXPECT_TRUE(near(rgb.getPixel32(5, 5), {0, 0, 0, 255}));
}

TEST_F(RenderTest, HeadlessScreenFollowsTheWindowSize) {
  ASSERT_TRUE(window().headless());
  window().setSize(90, 160);
  window().pollEvents();
  // The renderer's sizes are checked only after the resize, the event poll and the start of a new
  // frame, the order in which a running app would meet them.
  window().beginFrame();
  EXPECT_EQ(renderer().screenWidth(), 90);
  EXPECT_EQ(renderer().screenHeight(), 160);
  EXPECT_EQ(renderer().targetHeight(), 160);
  renderer().clear({true, true}, Color::green());
  // These are the top ten rows, 150 to 159. Row 149 must stay green, which shows that the viewport
  // limits clears on the screen as well.
  renderer().setViewport({0, 150, 90, 10});
  renderer().clear({true, false}, Color::red());
  Texture t = readBack(renderer(), nullptr, 90, 160);
  EXPECT_TRUE(near(t.getPixel32(89, 159), {255, 0, 0, 255}));
  EXPECT_TRUE(near(t.getPixel32(89, 149), {0, 255, 0, 255}));
  // The window outlives this test, and others read a 64 by 64 screen from it.
  window().setSize(64, 64);
}

// A GPU's limits can be below what a texture allows (8192 on some), where a larger framebuffer
// would only come out incomplete: the limit is asked of the context and sizes beyond it refused.
TEST_F(RenderTest, TargetsBeyondTheGpuLimitAreRefusedByName) {
  const int max = renderer().maxTargetSize();
  EXPECT_GE(max, 2048);  // OpenGL ES 3 guarantees at least this much
  EXPECT_LE(max, Texture::kMaxSize * 4);
  // A size equal to the limit is still allowed.
  EXPECT_NO_THROW(checkTargetSize("Screen", max, max, max));
  try {
    // The limit is passed in as a number, so the refusal and its exact wording do not depend on
    // the GPU running the test.
    checkTargetSize("Screen", 16384, 16384, 8192);
    ADD_FAILURE() << "accepted a screen beyond the limit";
  } catch (const ArgumentError& e) {
    EXPECT_STREQ(e.what(), "Screen 16384x16384 is larger than this GPU can render into (8192x8192 at most)");
  }
  // Only the height is over, by a single pixel, so both sides must be checked.
  EXPECT_THROW(checkTargetSize("Render target", 64, 8193, 8192), ArgumentError);
}

TEST(ViewMatrix, CameraLooksAlongItsForwardAxis) {
  // A point in front of the camera lands at negative GL view z; turning the camera 90 degrees
  // about y makes +x its forward direction.
  Matrix4x4 v = makeViewMatrix({0, 0, -5}, Quaternion::identity());
  EXPECT_NEAR(v.multiplyPoint3x4({0, 0, 0}).z, -5, 1e-5);
  // x and y keep their signs: only z is flipped on the way into GL's view space, so the picture is
  // not mirrored.
  EXPECT_NEAR(v.multiplyPoint3x4({1, 2, 0}).x, 1, 1e-5);
  EXPECT_NEAR(v.multiplyPoint3x4({1, 2, 0}).y, 2, 1e-5);
  Matrix4x4 turned = makeViewMatrix({0, 0, 0}, Quaternion::euler(0, 90, 0));
  Vector3 p = turned.multiplyPoint3x4({3, 0, 0});
  EXPECT_NEAR(p.z, -3, 1e-5);
  EXPECT_NEAR(p.x, 0, 1e-5);
}

}  // namespace
}  // namespace pelmora::engine::test

namespace pelmora::engine::test {
namespace {

TEST_F(RenderTest, MeshesUploadedByAnEarlierWindowAreUploadedAgain) {
  Mesh quad = createQuad({2, 2});
  Material m(ShaderKind::UnlitColor);
  {
    // The inner scope destroys this window, and its GL context with it, while the mesh lives on.
    // Any buffer names the mesh got there mean nothing in the shared window's context.
    WindowOptions o;
    o.headless = true;
    o.width = 8;
    o.height = 8;
    Sdl2Window other(o);
    other.beginFrame();
    other.renderer().draw(quad, 0, m, Matrix4x4::identity(),
                          makeViewMatrix({0, 0, -5}, Quaternion::identity()),
                          Matrix4x4::ortho(-1, 1, -1, 1, 0.3f, 100), {});
    other.endFrame();
  }
  window().beginFrame();
  RenderTexture target(16, 16);
  renderer().setRenderTarget(&target);
  renderer().clear({true, true}, Color::black());
  renderer().draw(quad, 0, m, Matrix4x4::identity(), makeViewMatrix({0, 0, -5}, Quaternion::identity()),
                  Matrix4x4::ortho(-1, 1, -1, 1, 0.3f, 100), {});
  // The material's default colour is white. A mesh still taken for uploaded would leave the black
  // clear showing here.
  EXPECT_TRUE(near(readBack(renderer(), &target, 16, 16).getPixel32(8, 8), {255, 255, 255, 255}));
}

// Without a swap nothing else holds the game back from the rasteriser, whose queue would grow
// frame after frame.
TEST_F(RenderTest, AHeadlessFrameEndsOnlyOnceTheFrameBeforeItIsDrawn) {
  Mesh quad = createQuad({2, 2});
  Material m(ShaderKind::UnlitColor);
  window().beginFrame();
  renderer().clear({true, true}, Color::black());
  renderer().draw(quad, 0, m, Matrix4x4::identity(), makeViewMatrix({0, 0, -5}, Quaternion::identity()),
                  Matrix4x4::ortho(-1, 1, -1, 1, 0.3f, 100), {});
  // The fence signals once the GL commands issued before it have completed, so it marks how far
  // the first frame has got.
  GLsync drawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  window().endFrame();
  window().beginFrame();
  renderer().clear({true, true}, Color::black());
  // The end of the second frame is where the wait for the first has to happen.
  window().endFrame();
  GLint status = GL_UNSIGNALED;
  // This query does not wait, so a signalled fence means the waiting was already done. Starting
  // from GL_UNSIGNALED makes a failed query fail the test.
  glGetSynciv(drawn, GL_SYNC_STATUS, 1, nullptr, &status);
  glDeleteSync(drawn);
  EXPECT_EQ(status, GL_SIGNALED);
}

}  // namespace
}  // namespace pelmora::engine::test
