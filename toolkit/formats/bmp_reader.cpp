#include "formats/bmp_reader.h"
