/*
 * Supplies the score of 1 that doubled() turns into 2.
 */
#pragma once
#include "engine/Inline.h"
inline int score() { return 1; }
