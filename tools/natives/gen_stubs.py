#!/usr/bin/env python3
"""Generates the native method stubs of KOVAW_G from the table of natives.

  --header velk/libstubs.h: the prototypes of all 138 native functions and of
           DllMain, for the stubs and for the modules that define them;
  --source libstubs_table.cpp: one exported stub per native whose state is
           "built" (a native not built yet gets no stub, so the VM raises
           UnsatisfiedLinkError for it);
  --table-header velk/natives_table.h: the whole table as C++ data (names,
           descriptors, request ids, states), for tests and the Java side.

Every stub does the same three things: reads self from word 0 (a static
native reads none and passes null) and the arguments from words 1..n, calls
the native function, and stores a result in word 0 and returns p + 1, or
returns p for a method without result.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import natives  # noqa: E402  (the table's parser, next to this file)

BANNER = natives.banner("gen_stubs.py")


def word(java_type, k):
    """The expression reading stack word k as a value of java_type."""
    if natives.is_reference(java_type):
        return f"static_cast<HObject *>(p[{k}].p)"
    return f"static_cast<long>(p[{k}].i)"


def prototype(n, name=None):
    params = ", ".join(f"{t}{'' if t.endswith('*') else ' '}{v}" for t, v in n.c_params)
    result = n.c_result
    sep = "" if result.endswith("*") else " "
    return f"{result}{sep}{name or n.native_name}({params})"


def write_header(table, out):
    w = out.write
    w(BANNER)
    w("//\n// The native functions behind the stubs, one per native method: self first\n")
    w("// (null for the static MToolkit.makeColorModel), then the Java arguments;\n")
    w("// a reference is an HObject *, an int, boolean or char a long (a char in\n")
    w("// its low 16 bits). Modules that define them include this header, so that\n")
    w("// a definition that does not match its stub does not compile.\n")
    w("#pragma once\n\n#include \"kovai/kovai.h\"\n#include \"oryn/os_types.h\"\n\n")
    w("extern \"C\" {\n\n")
    w("// Called by the loader with reason 1 (attach) and 0 (detach); returns 1.\n")
    w("ULONG DllMain(HMODULE hmod, ULONG reason);\n")
    module = None
    for n in sorted(table, key=lambda n: (n.module, n.line)):
        if n.module != module:
            module = n.module
            w(f"\n// {module}\n")
        w(f"{prototype(n)};\n")
    w("\n}  // extern \"C\"\n")


def write_source(table, out):
    w = out.write
    w(BANNER)
    w("//\n// The exported stubs of the natives that are built. The VM finds a stub by\n")
    w("// its name and calls it with the operand stack p (self, then the argument\n")
    w("// words) and its environment. An instance native called without a\n")
    w("// receiver raises NullPointerException, as the VM's own call would, and\n")
    w("// does not run.\n")
    w("#include \"kovai/kovai.h\"\n#include \"velk/libstubs.h\"\n\n")
    w("extern \"C\" {\n")
    built = [n for n in table if n.built]
    for n in built:
        first = 0 if n.is_static else 1
        args = ["nullptr" if n.is_static else "static_cast<HObject *>(p[0].p)"]
        args += [word(t, first + k) for k, (t, _) in enumerate(n.params)]
        call = f"{n.native_name}({', '.join(args)})"
        w(f"\nstack_item *{n.stub_name}(stack_item *p, ExecEnv *{'' if n.is_static else 'ee'}) {{\n")
        if not n.is_static:
            w("  if (p[0].p == nullptr) {\n")
            w("    SignalError(ee, \"java/lang/NullPointerException\", nullptr);\n")
            if n.result is None:
                w("    return p;\n  }\n")
            elif natives.is_reference(n.result):
                w("    p[0].p = nullptr;\n    return p + 1;\n  }\n")
            else:
                w("    p[0].i = 0;\n    return p + 1;\n  }\n")
        if n.result is None:
            w(f"  {call};\n  return p;\n")
        elif natives.is_reference(n.result):
            w(f"  p[0].p = {call};\n  return p + 1;\n")
        else:
            w(f"  p[0].i = {call};\n  return p + 1;\n")
        w("}\n")
    if not built:
        w("\n// No native is built yet.\n")
    w("\n}  // extern \"C\"\n")


def write_table_header(table, out):
    w = out.write
    w(BANNER)
    w("//\n// The table of natives as data: every native method of the library, its\n")
    w("// Java class and descriptor, its stub, its request id and whether it is\n")
    w("// built (then the library exports its stub).\n")
    w("#pragma once\n\n#include <cstddef>\n\nnamespace velk::natives {\n\n")
    w("struct Native {\n")
    w("  const char *java_class;   // \"velk/awt/oryn/MButtonPeer\"\n")
    w("  const char *method;       // \"create\"\n")
    w("  const char *descriptor;   // \"(Lvelk/awt/oryn/MComponentPeer;)V\"\n")
    w("  const char *stub;         // \"Java_velk_awt_oryn_MButtonPeer_create_stub\"\n")
    w("  const char *module;       // \"awt_button\"\n")
    w("  bool is_static;\n  bool marshalled;\n")
    w("  unsigned request_id;      // 0 when not marshalled\n")
    w("  bool built;\n  int arg_words;             // words after self\n  bool has_result;\n};\n\n")
    w(f"inline constexpr std::size_t kCount = {len(table)};\n")
    w(f"inline constexpr unsigned kRequestFirst = 0x{natives.REQUEST_FIRST:x};\n")
    w(f"inline constexpr unsigned kRequestCount = {natives.REQUEST_COUNT};\n\n")
    w("inline constexpr Native kNatives[kCount] = {\n")
    for n in table:
        w(f"    {{\"{n.java_class}\", \"{n.method}\", \"{n.descriptor}\", \"{n.stub_name}\", "
          f"\"{n.module}\", {str(n.is_static).lower()}, {str(n.marshalled).lower()}, "
          f"0x{n.request_id or 0:x}, {str(n.built).lower()}, {len(n.params)}, "
          f"{str(n.result is not None).lower()}}},\n")
    w("};\n\n}  // namespace velk::natives\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--table", help="the table of natives (default: the parser's own)")
    ap.add_argument("--header", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--table-header", required=True)
    args = ap.parse_args()
    table = natives.load_or_exit("gen_stubs", args.table)
    natives.emit(((write_header, args.header), (write_source, args.source),
                  (write_table_header, args.table_header)), table)


if __name__ == "__main__":
    main()
