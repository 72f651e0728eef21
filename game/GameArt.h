// The game's pictures, all drawn by this code: the coin (HUD icon and lane coin share it), the
// pickup sparkle, the rounded button with its shadow, the sky gradient, the water ripples and the
// lane floor. `pelmora art` writes them as the PNG files the scene and templates name, so
// the repository's art is reproducible from source.
#pragma once

#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace pelmora {

namespace GameArt {

/// One picture and the asset path it is written to ("Sprites/Coin" -> assets/Sprites/Coin.png).
struct Picture {
  std::string path;
  engine::Texture texture;
};

/// A gold coin face: dark rim, raised inner ring, a star stamped in the middle, a diagonal shine.
engine::Texture coin(int size);
/// A soft four-pointed sparkle, white with alpha, for the pickup burst.
engine::Texture sparkle(int size);
/// A white rounded rectangle over a soft dark shadow below it (tinted by the button's colour).
engine::Texture button(int width, int height, int radius, int shadow);
/// A pointing hand, index finger up, skin-toned with a dark outline: "press here".
engine::Texture finger(int size);
/// Sky from a deep blue at the top to a pale haze at the bottom.
engine::Texture sky(int width, int height);
/// Tiling light ripples, grey with bright lines, multiplied into the water colour and scrolled.
engine::Texture ripples(int size);
/// Tiling sand lane floor with bands across it (they stream past as the swimmer goes).
engine::Texture laneFloor(int width, int height);

/// Every picture the game uses, at its shipped size.
std::vector<Picture> all();

}  // namespace GameArt

}  // namespace pelmora
