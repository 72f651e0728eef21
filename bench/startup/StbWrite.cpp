// stb's PNG writer for the baseline program.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
