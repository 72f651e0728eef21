// Force-included (-include) into every layer source that registers something at static
// initialisation, compiled with PELMORA_UNIT=<layer>_<n> (cmake/Pelmora.cmake). It defines one
// symbol that the layer's generated registration unit references, so a static link keeps the
// object and runs its registrars.
#pragma once

#define PELMORA_ANCHOR_CAT_(a, b) a##b
#define PELMORA_ANCHOR_CAT(a, b) PELMORA_ANCHOR_CAT_(a, b)
extern "C" void PELMORA_ANCHOR_CAT(pelmora_unit_, PELMORA_UNIT)() {}
