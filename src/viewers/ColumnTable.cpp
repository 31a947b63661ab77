/*
 * printf-style formatting into a 256-byte buffer; text past 255 characters is cut.
 */
#include "viewers/ColumnTable.h"

#include <cstdarg>
#include <cstdio>

std::string FormatCell(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}
