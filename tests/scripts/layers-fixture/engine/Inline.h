// A lower layer reaching up: builds when the call is inline, and must be refused.
#pragma once
#include "engine/Other.h"
#include "game/Score.h"
inline int doubled() { return score() * 2; }
