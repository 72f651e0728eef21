// Reaches it through the registry's JSON side, which only source files may include.
#pragma once

#include "engine/core/ReflectionJson.h"
