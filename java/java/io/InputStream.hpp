// java.io.InputStream and its two streams, seen from C++.
//
//   java/io/InputStream           read()I (-1 at the end), read([BII)I,
//                                 read([B)I, available()I, close()V
//   java/io/FileInputStream       (Ljava/lang/String;)V opens a host file;
//                                 FileNotFoundException when it cannot
//   java/io/ByteArrayInputStream  ([B)V and ([BII)V read from memory
//
// read([BII)I returns the number of bytes read (at least one, unless len is
// 0) or -1 at the end of the stream, as in Java; a subclass that only
// overrides read()I inherits a read([BII)I built on it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "kovai/kovai.h"

namespace java_io {

// A new FileInputStream on the host file path; null with
// java/io/FileNotFoundException pending when it cannot be opened.
HObject *openFile(const std::string &path);
// A new ByteArrayInputStream over a copy of bytes.
HObject *fromBytes(std::span<const uint8_t> bytes);
// stream.close().
void close(HObject *stream);

// stream.read(b, off, len): the same result and exceptions as the Java call.
// For a FileInputStream or ByteArrayInputStream (those classes exactly, not
// subclasses, which may override read) it runs without the VM's method
// dispatch, which a reader calling it once per small block notices.
int32_t read(HObject *stream, HObject *b, int32_t off, int32_t len);

}  // namespace java_io
