// Per-frame camera loop: pre-cull hooks, clear, scene draws. Draw failures (a broken mesh) are
// logged once per renderer and skipped, so one bad object never blanks the frame.
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Errors.h"
#include "engine/base/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"

namespace pelmora {

namespace engine {
namespace {

template <class T>
void addOnce(std::vector<T*>& list, T& item) {
  if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}

template <class T>
void removeFrom(std::vector<T*>& list, T& item) {
  std::erase(list, &item);
}

PixelRect pixelsOf(const Camera& c) {
  Rect r = c.pixelRect();
  auto x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
  auto x1 = static_cast<int>(std::lround(r.x + r.width)), y1 = static_cast<int>(std::lround(r.y + r.height));
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

RenderSystem::RenderSystem() = default;
RenderSystem::~RenderSystem() = default;

int RenderSystem::screenWidth() const { return renderer_ ? renderer_->screenWidth() : screenW_; }
int RenderSystem::screenHeight() const { return renderer_ ? renderer_->screenHeight() : screenH_; }

void RenderSystem::setScreenSize(int width, int height) {
  screenW_ = width < 1 ? 1 : width;
  screenH_ = height < 1 ? 1 : height;
}

void RenderSystem::add(Camera& c) { addOnce(cameras_, c); }
void RenderSystem::remove(Camera& c) {
  removeFrom(cameras_, c);
  removeFrom(frameCameras_, c);
  if (current_ == &c) current_ = nullptr;
}
void RenderSystem::add(MeshRenderer& r) {
  // Gaps are closed here too, so a world that never draws (a headless one) does not pile them up.
  if (renderers_.gapsPiledUp()) renderers_.compact();
  renderers_.add(r);
}

void RenderSystem::remove(MeshRenderer& r) { renderers_.remove(r); }

const std::vector<MeshRenderer*>& RenderSystem::meshRenderers() const {
  renderers_.compact();
  return renderers_.items();
}
void RenderSystem::add(Light& l) { addOnce(lights_, l); }
void RenderSystem::remove(Light& l) { removeFrom(lights_, l); }

Mesh& RenderSystem::primitiveMesh(PrimitiveType type) {
  auto& slot = primitives_[static_cast<std::size_t>(type)];
  if (!slot) slot = std::make_unique<Mesh>(createPrimitive(type));
  return *slot;
}

DirectionalLight RenderSystem::currentLight() const {
  DirectionalLight out;
  out.ambient = ambientLight;
  out.intensity = 0;
  for (Light* l : lights_) {
    if (!l->isActiveAndEnabled()) continue;
    out.direction = l->transform().forward();
    out.color = l->color;
    out.intensity = l->intensity;
    break;
  }
  return out;
}

void RenderSystem::onRender(World&) {
  frameCameras_.clear();
  for (Camera* c : cameras_) {
    if (c->isActiveAndEnabled()) frameCameras_.push_back(c);
  }
  // By depth, in order of registration among equals. An insertion sort: stable, and unlike
  // std::stable_sort it needs no buffer each frame; there are few cameras.
  for (std::size_t i = 1; i < frameCameras_.size(); ++i)
    for (std::size_t j = i; j > 0 && frameCameras_[j]->depth < frameCameras_[j - 1]->depth; --j)
      std::swap(frameCameras_[j], frameCameras_[j - 1]);
  // A hook may disable a later camera; remove() then takes it out of frameCameras_ too.
  for (std::size_t i = 0; i < frameCameras_.size(); ++i) render(*frameCameras_[i]);
}

void RenderSystem::cameraRectChanged(Camera& c) {
  if (renderer_ && current_ == &c) renderer_->setViewport(pixelsOf(c));
}

void RenderSystem::clear(bool clearDepth, bool clearColor, Color color, float depth) {
  if (renderer_) renderer_->clear({clearColor, clearDepth}, color, depth);
}

void RenderSystem::readPixels(const RenderTexture* from, PixelRect source, Texture& into, int destX,
                              int destY) {
  if (!renderer_) throw Error("Reading pixels needs a renderer; none is attached to this world.");
  renderer_->readPixels(from, source, into, destX, destY);
}

void RenderSystem::render(Camera& camera) {
  Camera* previous = current_;
  current_ = &camera;
  Ref<Camera> alive(camera);
  auto target = [&] {
    renderer_->setRenderTarget(camera.targetTexture.get());
    renderer_->setViewport(pixelsOf(camera));
  };
  if (renderer_) target();
  camera.world().sendPreCull(camera.sceneObject(), camera);
  if (renderer_ && alive) {
    target();
    switch (camera.clearFlags) {
      case CameraClearFlags::Skybox:
      case CameraClearFlags::SolidColor:
        renderer_->clear({true, true}, camera.backgroundColor);
        break;
      case CameraClearFlags::Depth:
        renderer_->clear({false, true}, camera.backgroundColor);
        break;
      case CameraClearFlags::Nothing:
        break;
    }
    drawScene(camera);
    renderer_->flush();
  }
  // Whatever draws next (the UI, a screenshot, a later camera) starts from the screen; a camera
  // rendered from inside another's hook leaves the outer one to set its own target again.
  if (renderer_ && !previous) renderer_->setRenderTarget(nullptr);
  current_ = previous;
}

void RenderSystem::drawScene(Camera& camera) {
  const Matrix4x4 view = camera.worldToCameraMatrix();
  const Matrix4x4 projection = camera.projectionMatrix();
  const DirectionalLight light = currentLight();
  const auto mask = static_cast<unsigned>(camera.cullingMask);
  renderers_.compact();
  for (MeshRenderer* r : renderers_.items()) {
    if (!r->isActiveAndEnabled()) continue;
    SceneObject& o = r->sceneObject();
    if (((mask >> o.layer()) & 1u) == 0) continue;
    const MeshFilter* filter = o.getComponent<MeshFilter>();
    const Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
    if (!mesh || mesh->subMeshCount() == 0) continue;
    const Matrix4x4 model = r->transform().localToWorldMatrix();
    const auto& materials = r->sharedMaterials();
    for (std::size_t i = 0; i < materials.size(); ++i) {
      const Material* m = materials[i].get();
      if (!m) continue;
      // Extra materials draw the last sub-mesh again (a second pass over it).
      int sub = std::min(static_cast<int>(i), mesh->subMeshCount() - 1);
      try {
        renderer_->draw(*mesh, sub, *m, model, view, projection, light);
      } catch (const std::exception& e) {
        if (!r->reportedDrawError) {
          log::error("MeshRenderer on '" + o.name() + "' cannot be drawn: " + e.what());
          r->reportedDrawError = true;
        }
      }
    }
  }
}

}  // namespace engine

}  // namespace pelmora
