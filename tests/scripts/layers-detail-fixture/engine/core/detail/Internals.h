// Internal to the engine: its own files may include it.
#pragma once
inline int secret() { return 7; }
