#include "formats/rtf_reader.h"
