#include "formats/plain_text_reader.h"
