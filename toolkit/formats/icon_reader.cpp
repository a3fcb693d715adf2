#include "formats/icon_reader.h"
