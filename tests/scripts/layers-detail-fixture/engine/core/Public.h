/*
 * Wraps the internal secret() in a public inline call returning 7.
 */
#pragma once
#include "engine/core/detail/Internals.h"
inline int shown() { return secret(); }
