/*
 * Carries text between Java strings, converted heap buffers and window titles or contents. Callers
 * release what qnTextOf gives them with awtFree.
 */
#include "velk/awt_text.h"

#include <cstddef>

#include "velk/awt_diag.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"

char *qnTextOf(HObject *string, int *length) {
  const int n = string == nullptr ? 0 : javaStringLength(string);
  // The extra byte holds the terminator, so null and empty strings both need one byte.
  const size_t size = static_cast<size_t>(n < 0 ? 0 : n) + 1;
  char *text = static_cast<char *>(awtAlloc(size));
  if (text == nullptr) return nullptr;
  if (string != nullptr) javaString2CString(string, text, static_cast<int>(size));
  if (length != nullptr) *length = static_cast<int>(size - 1);
  return java2qn(text);
}

HObject *javaStringOfQnText(char *text, int n) {
  qn2java(text);
  return makeJavaString(text, n);
}

LONG queryWindowText(HWND hwnd, LONG size, PCHAR buffer) {
  if (size > 0) buffer[0] = '\0';
  const LONG copied = WinQueryWindowText(hwnd, size, buffer);
  // Size 1 has no room for characters, so zero copied is expected there.
  if (copied == 0 && size > 1 && WinQueryWindowTextLength(hwnd) > 0) QN_ERROR();
  return copied;
}
