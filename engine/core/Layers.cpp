// Reading and validating the layer tables of the project settings asset.
#include "engine/core/Layers.h"

#include <array>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/base/Errors.h"
#include "engine/core/JsonExcerpt.h"
#include "engine/core/SceneFile.h"
#include "engine/platform/AssetFiles.h"

namespace pelmora {

namespace engine {

namespace {

using Json = nlohmann::json;

// The tables as one load left them. layerNames is indexed by layer number, with an empty string
// for a number nobody named; sortingLayers keeps the order of the asset, so an entry's position
// equals its value. root records which asset root they came from.
struct Settings {
  std::filesystem::path root;
  std::array<std::string, LayerMask::kLayerCount> layerNames;
  std::vector<SortingLayerInfo> sortingLayers;
};

// Per thread: each thread's worlds read the settings once, and no thread waits for another.
std::optional<Settings>& cache() {
  static thread_local std::optional<Settings> settings;
  return settings;
}

// Ends every failed check of the document's content. `where` is a slash path into it, so a wrong
// index in the fourth layer entry is reported at "/layers/3/index".
[[noreturn]] void bad(const std::filesystem::path& file, const std::string& where, const std::string& what) {
  throw AssetError(file.string() + ": " + where + ": " + what);
}

// The result refers into `object`, so it is usable only while the parsed document lives. No member
// has a default: a missing one is an error.
const Json& member(const Json& object, const char* name, const std::filesystem::path& file,
                   const std::string& where) {
  auto it = object.find(name);
  if (it == object.end()) bad(file, where, std::string("missing \"") + name + "\"");
  return *it;
}

int integerMember(const Json& object, const char* name, const std::filesystem::path& file,
                  const std::string& where) {
  const Json& v = member(object, name, file, where);
  // The range is checked in 64 bits before the narrowing to int, so an oversized number is refused
  // rather than wrapped. Negative ids are refused too, which keeps -1 free as the "not found"
  // answer of the lookups.
  if (!v.is_number_integer() || v.get<std::int64_t>() < 0 || v.get<std::int64_t>() > 1'000'000'000)
    bad(file, where + "/" + name, "expected a non-negative integer, found " + jsonExcerpt(v));
  return v.get<int>();
}

std::string nameMember(const Json& object, const std::filesystem::path& file, const std::string& where) {
  const Json& v = member(object, "name", file, where);
  // An empty name has to be refused here, because load() takes an empty entry of layerNames to
  // mean that the number is still unnamed.
  if (!v.is_string() || v.get_ref<const std::string&>().empty())
    bad(file, where + "/name", "expected a non-empty text, found " + jsonExcerpt(v));
  return v.get<std::string>();
}

// Builds a complete Settings or throws; nothing reaches the cache until every entry has passed.
Settings load(const std::filesystem::path& root) {
  const auto file = AssetFiles::find(ProjectSettings::kAssetPath);
  if (!file)
    throw AssetError("Project settings asset " + std::string(ProjectSettings::kAssetPath) +
                     " not found under " + root.string());
  const std::string text = AssetFiles::readFile(*file).value_or("");
  // Read as scenes are, with their nesting limit: no later walk of the document can run out of stack.
  const Json doc = scenefile::parse(text, file->string());
  if (!doc.is_object()) bad(*file, "(root)", "expected an object");

  Settings settings;
  settings.root = root;
  const Json& layers = member(doc, "layers", *file, "(root)");
  if (!layers.is_array()) bad(*file, "/layers", "expected an array");
  // Entries may come in any order and leave numbers out, since each carries its own index. With
  // entries for 0 and 5 only, layers 1 to 4 stay empty strings.
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const std::string where = "/layers/" + std::to_string(i);
    const Json& entry = layers[i];
    if (!entry.is_object()) bad(*file, where, "expected an object");
    const int index = integerMember(entry, "index", *file, where);
    if (index >= LayerMask::kLayerCount)
      bad(*file, where + "/index", std::to_string(index) + " is not in 0..31");
    std::string name = nameMember(entry, *file, where);
    if (!settings.layerNames[static_cast<std::size_t>(index)].empty())
      bad(*file, where + "/index", "layer " + std::to_string(index) + " is named twice");
    // Compared before the name is stored, or it would be found as its own duplicate. Unique names
    // let NameToLayer stop at the first match.
    for (const auto& other : settings.layerNames)
      if (other == name)
        bad(*file, where + "/name", "layer name \"" + textExcerpt(name) + "\" is used twice");
    settings.layerNames[static_cast<std::size_t>(index)] = std::move(name);
  }

  const Json& sorting = member(doc, "sortingLayers", *file, "(root)");
  if (!sorting.is_array()) bad(*file, "/sortingLayers", "expected an array");
  for (std::size_t i = 0; i < sorting.size(); ++i) {
    const std::string where = "/sortingLayers/" + std::to_string(i);
    const Json& entry = sorting[i];
    if (!entry.is_object()) bad(*file, where, "expected an object");
    // The draw order is the position in the array, not the id: an entry with id 700 listed third
    // gets value 2. Reordering the array therefore changes drawing, while ids stay as they are.
    SortingLayerInfo info{nameMember(entry, *file, where), integerMember(entry, "id", *file, where),
                          static_cast<int>(i)};
    for (const auto& other : settings.sortingLayers) {
      if (other.name == info.name)
        bad(*file, where + "/name", "sorting layer \"" + textExcerpt(info.name) + "\" is listed twice");
      if (other.id == info.id)
        bad(*file, where + "/id", "sorting layer id " + std::to_string(info.id) + " is used twice");
    }
    settings.sortingLayers.push_back(std::move(info));
  }
  return settings;
}

// The tables for the current asset root, loaded when this thread has none or has those of another
// root. The reference holds until this thread reloads or looks something up under a changed root.
const Settings& settings() {
  const std::filesystem::path root = AssetFiles::root();
  if (!cache() || cache()->root != root) {
    // Emptied before loading, so a load that throws leaves no tables of the old root behind and
    // the next lookup tries again.
    cache().reset();
    cache() = load(root);
  }
  return *cache();
}

const SortingLayerInfo* sortingByName(std::string_view name) {
  for (const auto& layer : settings().sortingLayers)
    if (layer.name == name) return &layer;
  return nullptr;
}

const SortingLayerInfo* sortingById(int id) {
  for (const auto& layer : settings().sortingLayers)
    if (layer.id == id) return &layer;
  return nullptr;
}

}  // namespace

// Clears the calling thread's tables only; other threads keep theirs. Pointers and references into
// the dropped tables end here.
void ProjectSettings::reload() { cache().reset(); }

int LayerMask::NameToLayer(std::string_view layerName) {
  const auto& names = settings().layerNames;
  // Unnamed layers are skipped, so an empty `layerName` gives -1 instead of the first number
  // without a name.
  for (int i = 0; i < kLayerCount; ++i)
    if (!names[static_cast<std::size_t>(i)].empty() && names[static_cast<std::size_t>(i)] == layerName)
      return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  // Checked before settings(), so a number out of range gives an empty string without reading the
  // asset.
  if (layer < 0 || layer >= kLayerCount) return {};
  return settings().layerNames[static_cast<std::size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> layerNames) {
  unsigned mask = 0;
  // The -1 of an unknown name must not reach the shift, which is undefined for a negative count.
  // Names on layers 3 and 5 give 8 | 32 = 40.
  for (auto name : layerNames)
    if (const int layer = NameToLayer(name); layer >= 0) mask |= 1u << layer;
  // Layer 31 sets the sign bit, so a mask can be negative and still valid; compare masks with 0
  // for equality, not by order.
  return static_cast<int>(mask);
}

int LayerMask::GetMask(const std::vector<std::string>& layerNames) {
  unsigned mask = 0;
  for (const auto& name : layerNames)
    if (const int layer = NameToLayer(name); layer >= 0) mask |= 1u << layer;
  return static_cast<int>(mask);
}

int SortingLayer::NameToID(std::string_view name) {
  const auto* layer = sortingByName(name);
  return layer ? layer->id : -1;
}

std::string SortingLayer::IDToName(int id) {
  const auto* layer = sortingById(id);
  return layer ? layer->name : std::string();
}

int SortingLayer::GetLayerValueFromName(std::string_view name) {
  const auto* layer = sortingByName(name);
  return layer ? layer->value : -1;
}

int SortingLayer::GetLayerValueFromID(int id) {
  const auto* layer = sortingById(id);
  return layer ? layer->value : -1;
}

bool SortingLayer::IsValid(int id) { return sortingById(id) != nullptr; }

// Refers into this thread's cached tables: copy the list to keep it across a reload or a change of
// asset root.
const std::vector<SortingLayerInfo>& SortingLayer::layers() { return settings().sortingLayers; }

}  // namespace engine

}  // namespace pelmora
