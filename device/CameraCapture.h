// What the screenshot components share: draw one camera into an off-screen colour target with a
// 24-bit depth buffer and read the picture back, and write PNG bytes to a file. The renderer's
// target and viewport are put back afterwards, so a capture in the middle of a frame leaves the
// frame's own drawing untouched.
#pragma once

#include <memory>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/Texture.h"

namespace pelmora {

namespace Ox::Util {

/// Renders `camera` once into a new `width` x `height` target, sets it as the camera's target for
/// the duration of the draw, reads the whole target into a picture of `format` (without mipmaps)
/// and gives the camera the screen back. Throws ArgumentOutOfRangeError for a size the engine
/// cannot make and engine::Error when the world has no renderer; the camera's target is the
/// screen again in every case.
std::unique_ptr<engine::Texture> renderCameraPicture(engine::Camera& camera, int width, int height,
                                                     engine::TextureFormat format);

/// Writes the picture as PNG to `file`, replacing any file of that name. Throws engine::Error
/// naming the file and the reason when it cannot be written.
void writePng(const engine::Texture& picture, const std::string& file);

}  // namespace Ox::Util

}  // namespace pelmora
