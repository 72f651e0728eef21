// Backend-owned GPU copy of a CPU-side asset (mesh buffers, texture, framebuffer).
// Assets hold one opaque slot so the renderer can cache uploads without the asset knowing the
// graphics API; the backend frees its objects when the slot is destroyed or replaced.
#pragma once

#include <cstdint>
#include <memory>

namespace pelmora {

namespace engine {

class GpuResource {
 public:
  virtual ~GpuResource() = default;
};

/// The slot an asset carries. Not copied with the asset: a copy uploads on its own first use.
struct GpuSlot {
  std::unique_ptr<GpuResource> resource;
  std::uint64_t uploadedVersion = 0;

  GpuSlot() = default;
  GpuSlot(const GpuSlot&) {}
  GpuSlot& operator=(const GpuSlot&) { return *this; }
  GpuSlot(GpuSlot&&) noexcept = default;
  GpuSlot& operator=(GpuSlot&&) noexcept = default;
};

}  // namespace engine

}  // namespace pelmora
