// Reading scene and template files: JSON object trees whose components are created and filled
// through the type registry. Format:
//   { "objects": [ { "id": 1, "name": "Player", "active": true, "layer": 0 or "Trap",
//                    "tag": "MainCamera", "position": [x,y,z], "rotation": [ex,ey,ez],
//                    "scale": [x,y,z],
//                    "components": [ { "type": "Player", "enabled": true, "<field>": value } ],
//                    "children": [ ...objects... ] } ] }
// Field values: numbers, strings, booleans, lists; vectors as [x,y(,z(,w))]; colours as
// [r,g,b(,a)] or "#rrggbb(aa)"; rotations as Euler degrees; {"ref": id} for an object of the same
// file (or its component of the field's type); {"asset": "Path"} for templates and other assets.
// Limits, so that no file can exhaust the stack of the reader or of later tree walks: JSON values
// nest at most 512 levels, objects 200. Numbers must fit their field (finite floats, whole
// integers in range). A template that names itself, directly or through others, is refused, and so
// are files that name files more than 64 deep.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace pelmora {

namespace engine {

class World;
class SceneObject;

namespace scenefile {

/// Creates the file's objects as inert template objects (no hooks run). Throws AssetError with
/// file and JSON path for anything it cannot read.
std::vector<SceneObject*> read(World& world, const nlohmann::json& doc, const std::string& file);

/// Parses JSON text, turning syntax errors into AssetError naming the file.
nlohmann::json parse(const std::string& text, const std::string& file);

/// parse then read, for callers that hold the file's text and need not see the JSON value.
std::vector<SceneObject*> readText(World& world, const std::string& text, const std::string& file);

/// Resolves a layer given by number or by name; -1 when unknown. Replaceable by the layer service.
int layerFromName(const std::string& name);

}  // namespace scenefile
}  // namespace engine

}  // namespace pelmora
