// The bodies of read([BII)I of the two streams, shared with java_io::read.
#pragma once

#include <cstdint>

#include "kovai/kovai.h"

namespace java_io {

// Whether [off, off + len) lies inside the byte array b; raises the Java
// exception if not (NullPointerException, ArrayIndexOutOfBoundsException).
bool checkRange(HObject *b, int32_t off, int32_t len);

int32_t readFile(HObject *self, HObject *b, int32_t off, int32_t len);   // FileInputStream
int32_t readBytes(HObject *self, HObject *b, int32_t off, int32_t len);  // ByteArrayInputStream

}  // namespace java_io
