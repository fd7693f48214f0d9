#!/usr/bin/env python3
"""Generates the marshalled natives of KOVAW_G from the table of natives.

From the rows of the table that are marshalled to the server thread (the
100 with a request id) it writes:

  --header  velk/awt_requests.h: the request ids, the request block of each
            native (`D` + native name) and the prototype of its I-function
            (`I` + native name), and the object window's dispatch table;
  --source  awt_if_fncs.cpp: the marshalled native functions, each one row
            over the one body of the request algorithm (awtMarshal in
            include/velk/awt_marshal.h), and the dispatch table, which routes
            an id only to an I-function that is built (state column).

Every block field is one word: a reference is an HObject *, an int, boolean
or char a long (a char in its low 16 bits).
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import natives  # noqa: E402  (the table's parser, next to this file)

# The receiver's field name where it is not `self`.
SELF_NAMES = {
    ("velk.awt.image", "ImageRepresentation"): "irh",
    ("velk.awt.image", "OffScreenImageSource"): "osish",
}

# Scalar arguments whose entry trace shows them as pointers.
POINTER_TRACED = {
    ("MTextAreaPeer", "pSetEditable", "e"),
    ("MTextFieldPeer", "setEchoCharacter", "c"),
}


class Field:
    def __init__(self, name, jtype, traced_as_pointer=False):
        self.name = name
        self.jtype = jtype
        self.is_ref = natives.is_reference(jtype)
        self.is_char = jtype == "char"
        self.traced_as_pointer = traced_as_pointer or self.is_ref

    @property
    def ctype(self):
        return "HObject *" if self.is_ref else "long "

    def decl(self):
        return f"{self.ctype}{self.name}"

    def trace_format(self):
        return f"{self.name}=%p" if self.traced_as_pointer else f"{self.name}=%li"

    def trace_arg(self, value):
        if self.is_ref:
            return f"static_cast<void *>({value})"
        if self.traced_as_pointer:
            return f"reinterpret_cast<void *>(static_cast<intptr_t>({value}))"
        return value


class Request:
    def __init__(self, row):
        self.id = row.request_id
        self.package = row.package
        self.cls = row.cls
        self.method = row.method
        self.built = row.built
        self.name = row.native_name
        self_name = SELF_NAMES.get((self.package, self.cls), "self")
        self.self_field = Field(self_name, "Object")
        self.args = [Field(n, t, (self.cls, self.method, n) in POINTER_TRACED) for t, n in row.params]
        self.result = None if row.result in (None, "void") else Field("reply", row.result)

    @property
    def block(self):
        return "D" + self.name

    @property
    def ifn(self):
        return "I" + self.name

    @property
    def fields(self):
        return [self.self_field] + self.args


def load_requests(table_path):
    # The table's parser has checked that the marshalled rows hold the ids
    # 0x1064.. once each.
    return [Request(r) for r in natives.marshalled(natives.load_or_exit("gen_marshal", table_path))]


BANNER = natives.banner("gen_marshal.py")


def write_header(requests, out):
    w = out.write
    w(BANNER)
    w("//\n// Request ids, request blocks and I-functions of the marshalled natives.\n")
    w("// A block lives on the calling thread's stack; between the post of its\n")
    w("// request and the answer only the server thread touches it.\n")
    w("#pragma once\n\n#include \"kovai/kovai.h\"\n#include \"oryn/os_types.h\"\n\n")
    w(f"#define AWT_REQUEST_FIRST 0x{natives.REQUEST_FIRST:x}u\n")
    w(f"#define AWT_REQUEST_LAST 0x{natives.REQUEST_FIRST + natives.REQUEST_COUNT - 1:x}u\n")
    w(f"#define AWT_REQUEST_COUNT {natives.REQUEST_COUNT}u\n\n")
    w("extern \"C\" {\n\n")
    w("// The object window's dispatch: index id - AWT_REQUEST_FIRST, null for an\n")
    w("// I-function that is not built.\n")
    w("typedef void (*AwtRequestFunction)(void *block);\n")
    w("extern const AwtRequestFunction awtRequestDispatch[AWT_REQUEST_COUNT];\n\n")
    for q in requests:
        w(f"// 0x{q.id:x} {q.cls}.{q.method}{'' if q.built else ' (I-function not built yet)'}\n")
        w(f"#define AWT_REQUEST_{q.name} 0x{q.id:x}u\n")
        w(f"typedef struct {q.block} {{\n")
        for f in q.fields:
            w(f"  {f.decl()};{'  // low 16 bits' if f.is_char else ''}\n")
        if q.result:
            w(f"  {q.result.decl()};\n")
        w("  const char *exception;  // Java exception class to raise, or null\n")
        w(f"}} {q.block};\n")
        w(f"void {q.ifn}({q.block} *block);\n\n")
    w("}  // extern \"C\"\n")




def write_source(requests, out):
    w = out.write
    w(BANNER)
    w("//\n// The marshalled natives: each packs its arguments into its request block\n")
    w("// and hands it to the server thread through awtMarshal.\n")
    w("#include <cstdint>\n\n")
    for inc in ("velk/awt_diag.h", "velk/awt_marshal.h", "velk/awt_requests.h", "velk/libstubs.h"):
        w(f"#include \"{inc}\"\n")
    w("\nextern \"C\" {\n")
    for q in requests:
        ret = "void" if q.result is None else q.result.ctype.strip()
        params = ", ".join(f.decl() for f in q.fields)
        fmt = ",".join(f.trace_format() for f in q.fields)
        targs = ", ".join(f.trace_arg(f.name) for f in q.fields)
        inits = ", ".join(f"{f.name} & 0xFFFF" if f.is_char else f.name for f in q.fields)
        reply_init = "" if q.result is None else ", nullptr" if q.result.is_ref else ", 0"
        w(f"\n{ret} {q.name}({params}) {{\n")
        w(f"  AWT_ENTRY(AWT_MASK_NATIVE, \"{fmt}\", {targs});\n")
        w(f"  {q.block} block = {{{inits}{reply_init}, nullptr}};\n")
        w(f"  awtMarshal(awt_trace_, AWT_REQUEST_{q.name}, block, {q.ifn if q.built else 'nullptr'});\n")
        if q.result is None:
            w("  AWT_EXIT_VOID(1);\n")
        else:
            fmt_r = "reply=%p" if q.result.is_ref else "reply=%li"
            w(f"  AWT_EXIT(1, \"{fmt_r}\", {q.result.trace_arg('block.reply')});\n")
            w("  return block.reply;\n")
        w("}\n")
    w("\nconst AwtRequestFunction awtRequestDispatch[AWT_REQUEST_COUNT] = {\n")
    for q in requests:
        entry = f"dispatchTo<{q.block}, {q.ifn}>" if q.built else "nullptr"
        w(f"    /* 0x{q.id:x} */ {entry},\n")
    w("};\n\n}  // extern \"C\"\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--table", help="the table of natives (default: the parser's own)")
    ap.add_argument("--header", required=True)
    ap.add_argument("--source", required=True)
    args = ap.parse_args()
    requests = load_requests(args.table)
    natives.emit(((write_header, args.header), (write_source, args.source)), requests)


if __name__ == "__main__":
    main()
