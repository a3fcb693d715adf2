#include "formats/jpeg_reader.h"
