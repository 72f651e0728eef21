// The JSON side of the component registry, for the few files that read field values themselves:
// custom field readers (PELMORA_COMPONENT's `t.field(name, reader)`), codecs for their own value
// types and the scene-file reader. Registering plain fields needs only engine/core/Reflection.h,
// which sees the JSON type as an opaque declaration.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/core/Reflection.h"
