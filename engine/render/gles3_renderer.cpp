// GLES3 backend: GPU caches for meshes, textures and render targets, the opaque and transparent
// passes, clears and read-back. Draw state is set explicitly for every draw, to keep passes
// independent of one another; only the program and texture bindings are remembered, and only
// within one run of draws.
#include "engine/render/gles3_renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/base/Log.h"
#include "engine/render/DrawOrder.h"
#include "engine/render/EdgePadding.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MipLevels.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/render/gles3_shaders.h"

namespace pelmora {

namespace engine {
namespace {

// Proof that the context which made a GPU object is still alive, and which context it was:
// assets can outlive a renderer, and a later renderer must not reuse names of a dead context.
struct ContextToken {};

// Base of the cached mesh, texture and target objects. The owner is held weakly, so a resource
// left in an asset's slot does not keep the context's token alive. Whoever creates a resource must
// set owner at once: without it alive() is false and the destructor never deletes the GL names.
struct GlResource : GpuResource {
  std::weak_ptr<ContextToken> owner;
  bool alive() const { return !owner.expired(); }
};

struct GlMesh final : GlResource {
  GLuint vao = 0, vbo = 0, ibo = 0;
  std::vector<std::pair<std::size_t, std::size_t>> subMeshes;  // first index, count
  std::size_t vboBytes = 0, iboBytes = 0;                      // buffer sizes as allocated
  // Once the token has expired the names mean nothing, or belong to unrelated objects of a newer
  // context, so they are dropped without a GL call.
  ~GlMesh() override {
    if (!alive()) return;
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
  }
};

struct GlTexture final : GlResource {
  GLuint id = 0;
  float uvScaleX = 1, uvScaleY = 1;  // the image's share of a padded texture (EdgePadding.h)
  ~GlTexture() override {
    if (alive()) glDeleteTextures(1, &id);
  }
};

// Colour is a texture so that it can be sampled later; depth stays 0 when no depth buffer was
// asked for. The size is kept so that screenFbo() can tell when the screen has changed.
struct GlTarget final : GlResource {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;
  ~GlTarget() override {
    if (!alive()) return;
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
  }
};

// Gives null for an empty slot, a resource of another type, or one made under another or dead
// context; an expired owner locks to null, which never equals a live token. Callers take null to
// mean "create it anew".
template <class T>
T* ownedBy(GpuSlot& slot, const std::shared_ptr<ContextToken>& token) {
  auto* r = dynamic_cast<T*>(slot.resource.get());
  if (r == nullptr || r->owner.lock() != token) return nullptr;
  return r;
}

// Builds a framebuffer with an RGBA8 colour texture and, if asked, a depth renderbuffer. The
// caller owns the result. The new framebuffer and texture are still bound on return.
std::unique_ptr<GlTarget> makeTarget(int w, int h, int depthBits, int maxSide,
                                     const std::shared_ptr<ContextToken>& token) {
  // Beyond the GPU's limits the framebuffer would only come out incomplete, with a status code.
  checkTargetSize("Render target", w, h, maxSide);
  auto t = std::make_unique<GlTarget>();
  // Set before any GL name is generated, so that the throw for an incomplete framebuffer also
  // deletes what was made so far.
  t->owner = token;
  t->width = w;
  t->height = h;
  glGenTextures(1, &t->color);
  glBindTexture(GL_TEXTURE_2D, t->color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Only level 0 exists, and GL's default minifying filter expects mipmaps: without this the
  // texture would be incomplete and could not be sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &t->fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->color, 0);
  // Zero or less means no depth buffer; 1 to 16 bits give a 16-bit one, and anything above, 24 or
  // 32 alike, gives 24 bits.
  if (depthBits > 0) {
    glGenRenderbuffers(1, &t->depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t->depth);
    glRenderbufferStorage(GL_RENDERBUFFER, depthBits <= 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, w,
                          h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t->depth);
  }
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    throw Error("Render target " + std::to_string(w) + "x" + std::to_string(h) +
                " is incomplete (GL status " + std::to_string(status) + ")");
  }
  return t;
}

// One interleaved vertex as it lies in the buffer: twelve floats, 48 bytes. meshOf() fills it with
// a positional initialiser, so a change in the field order must be made there too; the attribute
// offsets follow by offsetof.
struct Vertex {
  float px, py, pz, nx, ny, nz, u, v, r, g, b, a;
};

// Optional arrays must be empty or hold one entry per vertex, and each index must be below the
// vertex count. With 4 vertices, 0 or 4 normals pass and 3 do not; index 3 passes and 4 throws.
// The GPU would otherwise read past the buffer.
void checkAttributes(const Mesh& mesh) {
  auto n = static_cast<std::size_t>(mesh.vertexCount());
  auto bad = [n](std::size_t k) { return k != 0 && k != n; };
  if (bad(mesh.normals().size()) || bad(mesh.uv().size()) || bad(mesh.colors().size())) {
    throw ArgumentError("Mesh '" + mesh.name() + "' has attribute arrays that do not match its " +
                        std::to_string(n) + " vertices");
  }
  for (int s = 0; s < mesh.subMeshCount(); ++s) {
    for (std::uint32_t i : mesh.getTriangles(s)) {
      if (i >= n) {
        throw ArgumentError("Mesh '" + mesh.name() + "' has index " + std::to_string(i) + " beyond its " +
                            std::to_string(n) + " vertices");
      }
    }
  }
}

// Upper-left 3x3 of inverse(model) transposed, column-major, for normals.
std::array<float, 9> normalMatrix(const Matrix4x4& model) {
  // The inverse transpose keeps normals perpendicular to their surface under uneven scale: a model
  // scaled by (2, 1, 1) gives the diagonal (0.5, 1, 1).
  Matrix4x4 n = model.inverse().transpose();
  return {n(0, 0), n(1, 0), n(2, 0), n(0, 1), n(1, 1), n(2, 1), n(0, 2), n(1, 2), n(2, 2)};
}

// A texture to bind and the scale its coordinates need.
struct SampledTexture {
  GLuint id = 0;
  float uvScaleX = 1, uvScaleY = 1;
};

struct QueuedDraw {
  const Mesh* mesh;
  int subMesh;
  ShaderKind shader;
  CullMode cull;
  Color color;
  const Texture* texture;
  Vector2 texOffset, texScale;
  Matrix4x4 model, mvp;
  DirectionalLight light;
  float viewDepth;         // GL view-space z of the bounds centre; more negative is farther
  std::size_t queued = 0;  // transparent pass: equal depths keep the order they were drawn in
  ScreenBox box = {};      // opaque pass: where the draw can reach
};

}  // namespace

struct Gles3Renderer::State {
  std::shared_ptr<ContextToken> token = std::make_shared<ContextToken>();
  bool offscreenScreen = false;
  int screenW = 1, screenH = 1;
  int maxTargetSide = 1;
  std::unique_ptr<GlTarget> screenTarget;  // headless only
  GLsync previousFrameDone = nullptr;      // headless only: fence after the last frame
  RenderTexture* target = nullptr;
  int targetW = 1, targetH = 1;
  PixelRect viewport;
  int drawCalls = 0;
  std::optional<gles3::BuiltInProgram> program;
  // White, for the kinds that sample a texture and have none (sampled as a sprite or a font
  // atlas is), and for the kinds that sample none (sampled as a tiled texture is): a software
  // rasteriser compiles a shader per sampler set-up, and white filters to white either way.
  GLuint whiteTexture = 0, whiteTiled = 0;
  std::vector<QueuedDraw> opaque, transparent;
  std::vector<OpaqueDrawKey> opaqueKeys;  // scratch of flushOpaque
  std::vector<std::size_t> opaqueOrder;
  DrawOrderScratch orderScratch;
  // Bindings made by the current run of draws; zero when not known.
  GLuint boundProgram = 0, boundTexture = 0;
  std::vector<std::uint8_t> readBuffer;
  std::vector<Vertex> uploadVertices;
  std::vector<std::uint32_t> uploadIndices;
  std::string version, renderer;

  // Framebuffer 0 is the window's own. The headless screen is built on first use and again after a
  // size change; the new target is complete before the assignment frees the old one, so a failure
  // keeps the old one.
  GLuint screenFbo() {
    if (!offscreenScreen) return 0;
    if (!screenTarget || screenTarget->width != screenW || screenTarget->height != screenH) {
      screenTarget = makeTarget(screenW, screenH, 24, maxTargetSide, token);
    }
    return screenTarget->fbo;
  }

  // Creates the GL target the first time this context meets the render texture. The cast needs no
  // check because the line before it stored exactly that type.
  GlTarget& targetOf(const RenderTexture& rt) {
    GlTarget* t = ownedBy<GlTarget>(rt.gpuSlot(), token);
    if (t == nullptr) {
      rt.gpuSlot().resource = makeTarget(rt.width(), rt.height(), rt.depth(), maxTargetSide, token);
      t = static_cast<GlTarget*>(rt.gpuSlot().resource.get());
    }
    return *t;
  }

  GLuint fboOf(const RenderTexture* rt) { return rt ? targetOf(*rt).fbo : screenFbo(); }

  // glClear ignores the viewport but obeys the scissor, so both get the same rectangle; without
  // the scissor a clear would wipe the whole target.
  void applyViewport() {
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    glScissor(viewport.x, viewport.y, viewport.width, viewport.height);
    glEnable(GL_SCISSOR_TEST);
  }

  // Returns the mesh's buffers, uploading them when they are missing or older than the mesh's
  // version. draw() calls it to validate early and issue() calls it again, which for an unchanged
  // mesh ends at the version test.
  GlMesh& meshOf(const Mesh& mesh) {
    GlMesh* g = ownedBy<GlMesh>(mesh.gpuSlot(), token);
    if (g != nullptr && mesh.gpuSlot().uploadedVersion == mesh.version()) return *g;
    // Runs before any GL object is made or written, so a refused mesh leaves its slot and its
    // earlier upload as they were.
    checkAttributes(mesh);
    const bool first = g == nullptr;
    if (g == nullptr) {
      auto fresh = std::make_unique<GlMesh>();
      fresh->owner = token;
      glGenVertexArrays(1, &fresh->vao);
      glGenBuffers(1, &fresh->vbo);
      glGenBuffers(1, &fresh->ibo);
      g = fresh.get();
      // Ownership moves to the slot but the object stays where it is, so g remains valid.
      mesh.gpuSlot().resource = std::move(fresh);
    }
    // Scratch kept between uploads: a mesh that changes every frame (the UI's) allocates nothing.
    std::vector<Vertex>& verts = uploadVertices;
    verts.resize(static_cast<std::size_t>(mesh.vertexCount()));
    for (std::size_t i = 0; i < verts.size(); ++i) {
      Vertex& v = verts[i];
      const Vector3& p = mesh.vertices()[i];
      Vector3 n = mesh.normals().empty() ? Vector3::zero() : mesh.normals()[i];
      Vector2 uv = mesh.uv().empty() ? Vector2::zero() : mesh.uv()[i];
      Color c = mesh.colors().empty() ? Color::white() : mesh.colors()[i];
      v = {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
    }
    std::vector<std::uint32_t>& indices = uploadIndices;
    indices.clear();
    g->subMeshes.clear();
    // All sub-meshes share one index buffer, each noted as its start and count. Sub-meshes of 6
    // and 3 indices become (0, 6) and (6, 3).
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
      const auto& tris = mesh.getTriangles(s);
      g->subMeshes.emplace_back(indices.size(), tris.size());
      indices.insert(indices.end(), tris.begin(), tris.end());
    }
    // A re-upload that fits writes into buffers of the same size; a first or larger one sizes
    // them anew. Draws use the sub-mesh ranges, so a buffer may be larger than its data.
    auto upload = [first](GLenum target, GLuint buffer, std::size_t& capacity, const void* data,
                          std::size_t bytes) {
      glBindBuffer(target, buffer);
      // With room for 100 vertices (4800 bytes), a re-upload of 80 (3840 bytes) keeps the storage
      // size and capacity, while 120 (5760 bytes) takes the path below and raises the capacity to
      // 5760.
      if (!first && bytes <= capacity) {
        // Orphan the old storage first: draws still reading it need not finish before the write.
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
        if (bytes > 0) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
        return;
      }
      // A mesh uploaded more than once is one that changes: tell the driver so.
      glBufferData(target, static_cast<GLsizeiptr>(bytes), data, first ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
      capacity = bytes;
    };
    // The order matters: the vertex array records the index buffer bound while it is bound itself,
    // and each attribute pointer records the vertex buffer bound at that moment. So the array
    // comes first, then both buffers, then the attributes.
    glBindVertexArray(g->vao);
    upload(GL_ARRAY_BUFFER, g->vbo, g->vboBytes, verts.data(), verts.size() * sizeof(Vertex));
    upload(GL_ELEMENT_ARRAY_BUFFER, g->ibo, g->iboBytes, indices.data(),
           indices.size() * sizeof(std::uint32_t));
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    auto attrib = [&](GLuint loc, GLint size, std::size_t offset) {
      glEnableVertexAttribArray(loc);
      glVertexAttribPointer(loc, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    };
    attrib(gles3::kPosition, 3, offsetof(Vertex, px));
    attrib(gles3::kNormal, 3, offsetof(Vertex, nx));
    attrib(gles3::kUV, 2, offsetof(Vertex, u));
    attrib(gles3::kColor, 4, offsetof(Vertex, r));
    // Unbound so that a later index buffer binding cannot alter this vertex array.
    glBindVertexArray(0);
    // Recorded last: an upload cut short by an exception is tried again on the next use.
    mesh.gpuSlot().uploadedVersion = mesh.version();
    return *g;
  }

  // The levels below the first of the bound texture: made here where the sizes allow, which
  // spares a software rasteriser the shader it compiles to make them.
  static void uploadMipLevels(const Texture& tex, bool rgba) {
    int w = tex.width(), h = tex.height();
    if (!canMakeMipLevels(w, h)) {
      glGenerateMipmap(GL_TEXTURE_2D);
      return;
    }
    const int channels = rgba ? 4 : 3;
    std::vector<std::uint8_t> level;
    std::span<const std::uint8_t> above = tex.data();
    for (GLint n = 1; w > 1 || h > 1; ++n) {
      level = mipLevelBelow(above, w, h, channels, w, h);
      glTexImage2D(GL_TEXTURE_2D, n, rgba ? GL_RGBA8 : GL_RGB8, w, h, 0, rgba ? GL_RGBA : GL_RGB,
                   GL_UNSIGNED_BYTE, level.data());
      above = level;
    }
  }

  SampledTexture textureOf(const Texture& tex) {
    GlTexture* g = ownedBy<GlTexture>(tex.gpuSlot(), token);
    if (g != nullptr && tex.gpuSlot().uploadedVersion == tex.version())
      return {g->id, g->uvScaleX, g->uvScaleY};
    if (g == nullptr) {
      auto fresh = std::make_unique<GlTexture>();
      fresh->owner = token;
      glGenTextures(1, &fresh->id);
      g = fresh.get();
      tex.gpuSlot().resource = std::move(fresh);
    }
    glBindTexture(GL_TEXTURE_2D, g->id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    bool rgba = tex.format() == TextureFormat::RGBA32;
    GLint filter = tex.filterMode() == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    GLint wrap = tex.wrapMode() == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    const int w = tex.width(), h = tex.height();
    const int pw = paddedSide(w), ph = paddedSide(h);
    g->uvScaleX = g->uvScaleY = 1;
    // Large images stay as they are: up to four times the memory is worth one shader less only
    // for sprite-sized ones.
    constexpr long kMostPaddedPixels = 1024L * 1024L;
    if (wrap == GL_CLAMP_TO_EDGE && (pw != w || ph != h) && static_cast<long>(pw) * ph <= kMostPaddedPixels &&
        pw <= maxTargetSide && ph <= maxTargetSide) {
      const std::vector<std::uint8_t> padded = padToPowersOfTwo(tex.data(), w, h, rgba ? 4 : 3);
      glTexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA8 : GL_RGB8, pw, ph, 0, rgba ? GL_RGBA : GL_RGB,
                   GL_UNSIGNED_BYTE, padded.data());
      g->uvScaleX = static_cast<float>(w) / static_cast<float>(pw);
      g->uvScaleY = static_cast<float>(h) / static_cast<float>(ph);
    } else {
      glTexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA8 : GL_RGB8, w, h, 0, rgba ? GL_RGBA : GL_RGB,
                   GL_UNSIGNED_BYTE, tex.data().data());
    }
    // Tiled textures (water, lane floor) are seen shrunk towards the horizon: without mipmaps
    // they alias into moving noise, and each rasteriser's noise is its own.
    const bool mipmapped = filter == GL_LINEAR && wrap == GL_REPEAT;
    if (mipmapped) uploadMipLevels(tex, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    tex.gpuSlot().uploadedVersion = tex.version();
    return {g->id, g->uvScaleX, g->uvScaleY};
  }

  SampledTexture textureFor(const QueuedDraw& d) {
    if (!samplesTextureKind(d.shader)) return {whiteTiled};
    return d.texture ? textureOf(*d.texture) : SampledTexture{whiteTexture};
  }

  // Starts a run of draws: the bindings are again unknown (uploads and targets bind too).
  void beginRun() { boundProgram = boundTexture = 0; }

  void issue(const QueuedDraw& d) {
    GlMesh& g = meshOf(*d.mesh);
    auto [first, count] = g.subMeshes[static_cast<std::size_t>(d.subMesh)];
    if (count == 0) return;
    const gles3::Program& p = program->get();
    if (p.id != boundProgram) {
      glUseProgram(p.id);
      boundProgram = p.id;
    }

    bool overlay = d.shader == ShaderKind::UIOverlay;
    bool blended = overlay || isTransparentKind(d.shader);
    if (overlay) {
      glDisable(GL_DEPTH_TEST);
    } else {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
    }
    glDepthMask(blended ? GL_FALSE : GL_TRUE);
    if (blended) {
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
      glDisable(GL_BLEND);
    }
    glFrontFace(GL_CW);
    if (d.cull == CullMode::Off || overlay) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(d.cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }

    glUniformMatrix4fv(p.mvp, 1, GL_FALSE, d.mvp.m.data());
    auto nm = normalMatrix(d.model);
    glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, nm.data());
    glUniform4f(p.color, d.color.r, d.color.g, d.color.b, d.color.a);
    glUniform1i(p.lit, isLitKind(d.shader) ? 1 : 0);
    glUniform4f(p.mainTexST, d.texScale.x, d.texScale.y, d.texOffset.x, d.texOffset.y);
    Vector3 toLight = (d.light.direction * -1.0f).normalized();
    glUniform3f(p.lightDir, toLight.x, toLight.y, toLight.z);
    float k = d.light.intensity;
    glUniform3f(p.lightColor, d.light.color.r * k, d.light.color.g * k, d.light.color.b * k);
    glUniform3f(p.ambient, d.light.ambient.r, d.light.ambient.g, d.light.ambient.b);
    glActiveTexture(GL_TEXTURE0);
    // An upload binds the texture it fills, which is the one wanted here.
    const SampledTexture tex = textureFor(d);
    if (tex.id != boundTexture) {
      glBindTexture(GL_TEXTURE_2D, tex.id);
      boundTexture = tex.id;
    }
    glUniform2f(p.uvScale, tex.uvScaleX, tex.uvScaleY);

    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(first * sizeof(std::uint32_t)));
    glBindVertexArray(0);
  }

  // Without a swap nothing holds the CPU back: a software rasteriser (llvmpipe) then queues
  // frame after frame of draws and its memory grows without bound. Each headless frame waits
  // for the one before it, so at most one frame is in flight and the CPU still runs ahead.
  void throttleHeadless() {
    // Placed after this frame's commands, so it is signalled when the GPU has finished them.
    GLsync done = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (previousFrameDone != nullptr) {
      constexpr GLuint64 kTimeoutNs = 10'000'000'000ULL;
      // Waits for the frame before this one, 10 seconds at most, and then carries on. The first
      // frame has no earlier fence and does not wait.
      glClientWaitSync(previousFrameDone, GL_SYNC_FLUSH_COMMANDS_BIT, kTimeoutNs);
      glDeleteSync(previousFrameDone);
    }
    previousFrameDone = done;
    // Sends the commands and the new fence on their way now, so the GPU works while the CPU
    // prepares the next frame.
    glFlush();
  }

  // Empties a queue however its draws end: one that throws must not leave the others queued for
  // a later pass, past the lives of their meshes.
  struct Emptied {
    std::vector<QueuedDraw>& queue;
    ~Emptied() { queue.clear(); }
  };

  void flushOpaque() {
    if (opaque.empty()) return;
    Emptied emptied{opaque};
    opaqueKeys.clear();
    // A texture's GL name tells textures apart; every draw uses the one program.
    for (const QueuedDraw& d : opaque) opaqueKeys.push_back({0, textureFor(d).id, d.box});
    orderOpaqueDraws(opaqueKeys, opaqueOrder, orderScratch);
    beginRun();
    for (std::size_t i : opaqueOrder) issue(opaque[i]);
  }

  // Ends the pass: the opaque draws, then the transparent ones back to front over them.
  void finishPass() {
    flushOpaque();
    if (transparent.empty()) return;
    Emptied emptied{transparent};
    // Stable by the queue place; std::sort, unlike std::stable_sort, needs no buffer each frame.
    std::sort(transparent.begin(), transparent.end(), [](const QueuedDraw& a, const QueuedDraw& b) {
      return a.viewDepth < b.viewDepth || (a.viewDepth == b.viewDepth && a.queued < b.queued);
    });
    beginRun();
    for (const QueuedDraw& d : transparent) issue(d);
    glDepthMask(GL_TRUE);
  }
};

Gles3Renderer::Gles3Renderer(bool screenIsOffscreen, int screenWidth, int screenHeight)
    : s_(std::make_unique<State>()) {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (version == nullptr || std::strncmp(version, "OpenGL ES 3", 11) != 0) {
    throw Error(std::string("An OpenGL ES 3 context is required, got: ") +
                (version ? version : "no context"));
  }
  s_->version = version;
  s_->renderer = renderer ? renderer : "";
  s_->offscreenScreen = screenIsOffscreen;
  // Asked once: the limits belong to the context and do not change.
  GLint textureMax = 0, renderbufferMax = 0, viewportMax[2] = {0, 0};
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureMax);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbufferMax);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewportMax);
  s_->maxTargetSide = std::max(1, std::min({textureMax, renderbufferMax, viewportMax[0], viewportMax[1]}));
  // The headless screen is a render target of its own: refuse an impossible one now, before a
  // scene is loaded for it.
  if (screenIsOffscreen) checkTargetSize("Screen", screenWidth, screenHeight, s_->maxTargetSide);
  setScreenSize(screenWidth, screenHeight);
  // Handed to the driver now, waited for at the first draw: meanwhile the window is finished
  // and the scene loaded.
  s_->program.emplace();

  const std::uint8_t white[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                  255, 255, 255, 255, 255, 255, 255, 255};
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Like an unmipped bilinear clamped texture (a font atlas, a sprite).
  glGenTextures(1, &s_->whiteTexture);
  glBindTexture(GL_TEXTURE_2D, s_->whiteTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Like a tiled texture (water, lane floor): repeated, with more than one mipmap level.
  glGenTextures(1, &s_->whiteTiled);
  glBindTexture(GL_TEXTURE_2D, s_->whiteTiled);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexImage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  setRenderTarget(nullptr);
}

Gles3Renderer::~Gles3Renderer() {
  if (s_->previousFrameDone != nullptr) glDeleteSync(s_->previousFrameDone);
  s_->screenTarget.reset();
  s_->program.reset();
  glDeleteTextures(1, &s_->whiteTexture);
  glDeleteTextures(1, &s_->whiteTiled);
}

// Sizes below 1 become 1. The bound target and viewport do not change yet: the new size takes
// effect at the next setRenderTarget(nullptr), which beginFrame() calls.
void Gles3Renderer::setScreenSize(int width, int height) {
  s_->screenW = width < 1 ? 1 : width;
  s_->screenH = height < 1 ? 1 : height;
}

const char* Gles3Renderer::versionString() const { return s_->version.c_str(); }
const char* Gles3Renderer::rendererString() const { return s_->renderer.c_str(); }

void Gles3Renderer::beginFrame() {
  // Reset before setRenderTarget(), which flushes: transparent draws left over from before are
  // counted in the new frame.
  s_->drawCalls = 0;
  setRenderTarget(nullptr);
}

void Gles3Renderer::endFrame() {
  s_->finishPass();
  if (s_->offscreenScreen) s_->throttleHeadless();
  GLenum err = glGetError();
  if (err != GL_NO_ERROR) log::warning("OpenGL error " + std::to_string(err) + " during the frame");
}

int Gles3Renderer::drawCallCount() const { return s_->drawCalls; }
int Gles3Renderer::maxTargetSize() const { return s_->maxTargetSide; }
int Gles3Renderer::screenWidth() const { return s_->screenW; }
int Gles3Renderer::screenHeight() const { return s_->screenH; }

void Gles3Renderer::setRenderTarget(RenderTexture* target) {
  s_->finishPass();
  s_->target = target;
  glBindFramebuffer(GL_FRAMEBUFFER, s_->fboOf(target));
  s_->targetW = target ? target->width() : s_->screenW;
  s_->targetH = target ? target->height() : s_->screenH;
  s_->viewport = {0, 0, s_->targetW, s_->targetH};
  s_->applyViewport();
}

RenderTexture* Gles3Renderer::renderTarget() const { return s_->target; }
int Gles3Renderer::targetWidth() const { return s_->targetW; }
int Gles3Renderer::targetHeight() const { return s_->targetH; }

void Gles3Renderer::setViewport(PixelRect r) {
  s_->finishPass();
  int x0 = std::clamp(r.x, 0, s_->targetW), y0 = std::clamp(r.y, 0, s_->targetH);
  int x1 = std::clamp(r.x + std::max(r.width, 0), 0, s_->targetW);
  int y1 = std::clamp(r.y + std::max(r.height, 0), 0, s_->targetH);
  s_->viewport = {x0, y0, x1 - x0, y1 - y0};
  s_->applyViewport();
}

PixelRect Gles3Renderer::viewport() const { return s_->viewport; }

void Gles3Renderer::clear(ClearFlags flags, Color color, float depth) {
  s_->finishPass();
  GLbitfield bits = 0;
  if (flags.color) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(color.r, color.g, color.b, color.a);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (flags.depth) {
    glDepthMask(GL_TRUE);
    glClearDepthf(depth);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if (bits == 0 || s_->viewport.width == 0 || s_->viewport.height == 0) return;
  s_->applyViewport();
  glClear(bits);
}

void Gles3Renderer::draw(const Mesh& mesh, int subMesh, const Material& material, const Matrix4x4& model,
                         const Matrix4x4& view, const Matrix4x4& projection, const DirectionalLight& light) {
  if (subMesh < 0 || subMesh >= mesh.subMeshCount()) {
    throw ArgumentOutOfRangeError("Mesh '" + mesh.name() + "' has no sub-mesh " + std::to_string(subMesh) +
                                  " (sub-mesh count " + std::to_string(mesh.subMeshCount()) + ")");
  }
  if (s_->viewport.width == 0 || s_->viewport.height == 0) return;
  // Validated and uploaded now, so errors surface at the call that caused them.
  const GlMesh& uploaded = s_->meshOf(mesh);
  if (uploaded.subMeshes[static_cast<std::size_t>(subMesh)].second == 0) return;
  // Waits for the program the first time, so a built-in shader that failed is an error of this
  // call rather than of a later one that ends the pass.
  s_->program->get();
  ++s_->drawCalls;  // counted now: the draw is certain, though it may wait for the pass's end
  QueuedDraw d{&mesh,
               subMesh,
               material.shader(),
               material.cullMode(),
               material.color(),
               material.samplesMainTexture() ? material.mainTexture() : nullptr,
               material.mainTextureOffset(),
               material.mainTextureScale(),
               model,
               projection * view * model,
               light,
               0.0f};
  if (material.isTransparent()) {
    d.viewDepth = (view * model).multiplyPoint3x4(mesh.bounds().center).z;
    // A NaN depth (broken bounds) would leave the sort without an order: draw it farthest.
    if (std::isnan(d.viewDepth)) d.viewDepth = -std::numeric_limits<float>::infinity();
    d.queued = s_->transparent.size();
    s_->transparent.push_back(std::move(d));
  } else if (material.isOverlay()) {
    // Overlays draw at once, in call order, over what was drawn before them.
    s_->flushOpaque();
    s_->beginRun();
    s_->issue(d);
  } else {
    d.box = screenBoxOf(mesh.bounds(), d.mvp);
    s_->opaque.push_back(std::move(d));
  }
}

void Gles3Renderer::flush() { s_->finishPass(); }

void Gles3Renderer::readPixels(const RenderTexture* from, PixelRect src, Texture& into, int destX,
                               int destY) {
  s_->finishPass();
  int sw = from ? from->width() : s_->screenW, sh = from ? from->height() : s_->screenH;
  auto rectText = [&] {
    return "(" + std::to_string(src.x) + ", " + std::to_string(src.y) + ", " + std::to_string(src.width) +
           ", " + std::to_string(src.height) + ")";
  };
  if (src.x < 0 || src.y < 0 || src.width < 0 || src.height < 0 || src.x + src.width > sw ||
      src.y + src.height > sh) {
    throw ArgumentOutOfRangeError("readPixels: rectangle " + rectText() + " is outside the " +
                                  std::to_string(sw) + "x" + std::to_string(sh) + " source");
  }
  if (destX < 0 || destY < 0 || destX + src.width > into.width() || destY + src.height > into.height()) {
    throw ArgumentOutOfRangeError("readPixels: rectangle " + rectText() + " at (" + std::to_string(destX) +
                                  ", " + std::to_string(destY) + ") does not fit the " +
                                  std::to_string(into.width()) + "x" + std::to_string(into.height()) +
                                  " texture");
  }
  if (src.width == 0 || src.height == 0) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s_->fboOf(from));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  s_->readBuffer.resize(static_cast<std::size_t>(src.width) * static_cast<std::size_t>(src.height) * 4);
  glReadPixels(src.x, src.y, src.width, src.height, GL_RGBA, GL_UNSIGNED_BYTE, s_->readBuffer.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s_->fboOf(s_->target));
  std::vector<std::uint8_t>& dst = into.mutableData();
  const std::size_t bpp = static_cast<std::size_t>(into.bytesPerPixel());
  for (int y = 0; y < src.height; ++y) {
    const std::uint8_t* row =
        s_->readBuffer.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(src.width) * 4;
    std::uint8_t* out =
        dst.data() + (static_cast<std::size_t>(destY + y) * static_cast<std::size_t>(into.width()) +
                      static_cast<std::size_t>(destX)) *
                         bpp;
    if (bpp == 4) {
      std::memcpy(out, row, static_cast<std::size_t>(src.width) * 4);
    } else {
      for (int x = 0; x < src.width; ++x) {
        out[x * 3] = row[x * 4];
        out[x * 3 + 1] = row[x * 4 + 1];
        out[x * 3 + 2] = row[x * 4 + 2];
      }
    }
  }
}

}  // namespace engine

}  // namespace pelmora
