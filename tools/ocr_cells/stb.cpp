// The body of the stb header library that reads typefaces.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
