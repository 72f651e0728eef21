// Game code reaching into the engine's internals: it links the engine, and must still be refused.
#pragma once
#include "engine/core/Public.h"
#include "engine/core/detail/Internals.h"
inline int peek() { return secret() + shown(); }
