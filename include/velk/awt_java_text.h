// Java text arguments of the drawing and measuring natives: a String, or
// length elements of a char[] or byte[] from offset. One check and one copy
// for all of them, so that drawing and measuring refuse and take the same
// text alike.
#pragma once

#include "kovai/kovai.h"

enum class JavaTextKind { String, Chars, Bytes };

// The exception class a text argument calls for, or null: a null text, or
// an offset and length that do not lie within the array.
const char *checkJavaText(HObject *text, JavaTextKind kind, long offset, long length);

// A NUL-terminated copy of a checked text argument, one byte per character
// (chars keep their low byte; bytes are copied as they are), from awtAlloc
// (release with awtFree); null when there is no memory.
char *javaTextBytes(HObject *text, JavaTextKind kind, long offset, long length);
