"""The table of native methods of KOVAW_G (natives.tsv), parsed once for every generator.

    import natives
    for n in natives.load():            # the table next to this file
        n.stub_name                     # "Java_velk_awt_oryn_MButtonPeer_create_stub"
        n.native_name                   # "velk_awt_oryn_MButtonPeer_create"
        n.params                        # [("MComponentPeer", "parent")]
        n.result                        # None, or a Java type ("int", "String", ...)
        n.request_id                    # 0x1064 for a marshalled native, else None
        n.built                         # its implementation exists

load() checks the whole table and raises TableError with the line at fault:
138 natives, each once; ids 0x1064..0x10c7 once each on exactly the
marshalled rows; known types; one static native.

C form of a native function (the same for the stubs, the marshalled natives
and hand-written natives): every reference, self included, is an `HObject *`;
every int, boolean and char a `long` (a char in its low 16 bits); the result
likewise, `void` for none.

Run as a script it prints the table, one native per line, or checks it (--check).
"""

import os
import sys

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "natives.tsv")

NATIVE_COUNT = 138
REQUEST_FIRST = 0x1064
REQUEST_COUNT = 100
STATES = ("built", "todo")
PACKAGES = ("velk.awt.oryn", "velk.awt.image")

SCALARS = ("int", "boolean", "char")

# Java class of every reference type the table names, as a VM class name.
CLASSES = {
    "Object": "java/lang/Object",
    "String": "java/lang/String",
    "Color": "java/awt/Color",
    "Font": "java/awt/Font",
    "Event": "java/awt/Event",
    "Insets": "java/awt/Insets",
    "Rectangle": "java/awt/Rectangle",
    "Graphics": "java/awt/Graphics",
    "CheckboxGroup": "java/awt/CheckboxGroup",
    "MenuBar": "java/awt/MenuBar",
    "Menu": "java/awt/Menu",
    "Frame": "java/awt/Frame",
    "ColorModel": "java/awt/image/ColorModel",
    "MComponentPeer": "velk/awt/oryn/MComponentPeer",
    "OrynGraphics": "velk/awt/oryn/OrynGraphics",
    "ImageRepresentation": "velk/awt/image/ImageRepresentation",
}

ARRAYS = {"byte[]": "[B", "int[]": "[I", "char[]": "[C"}
SCALAR_DESCRIPTORS = {"int": "I", "boolean": "Z", "char": "C"}

COLUMNS = ("package", "class", "method", "static", "params", "result", "marshalled", "id",
           "module", "state")


class TableError(Exception):
    pass


def descriptor(java_type):
    """The VM descriptor of one table type: "int" -> "I", "String" -> "Ljava/lang/String;"."""
    if java_type in SCALAR_DESCRIPTORS:
        return SCALAR_DESCRIPTORS[java_type]
    if java_type in ARRAYS:
        return ARRAYS[java_type]
    if java_type in CLASSES:
        return "L" + CLASSES[java_type] + ";"
    raise KeyError(java_type)


def is_reference(java_type):
    return java_type not in SCALARS


def c_type(java_type):
    """The C type of a word of this Java type in a native function: "HObject *" or "long"."""
    if java_type is None or java_type == "void":
        return "void"
    return "HObject *" if is_reference(java_type) else "long"


class Native:
    """One row of the table."""

    def __init__(self, package, cls, method, is_static, params, result, marshalled, request_id,
                 module, state, line):
        self.package = package          # "velk.awt.oryn"
        self.cls = cls                  # "MButtonPeer"
        self.method = method            # "create"
        self.is_static = is_static      # only MToolkit.makeColorModel
        self.params = params            # [(java_type, name), ...]
        self.result = result            # None for void, else a Java type
        self.marshalled = marshalled
        self.request_id = request_id    # int for marshalled natives, else None
        self.module = module            # "awt_button"
        self.state = state              # "built" or "todo"
        self.line = line                # line in the table

    @property
    def built(self):
        return self.state == "built"

    @property
    def java_class(self):
        """The VM class name: "velk/awt/oryn/MButtonPeer"."""
        return self.package.replace(".", "/") + "/" + self.cls

    @property
    def native_name(self):
        """The native function: "velk_awt_oryn_MButtonPeer_create"."""
        return f"{self.package.replace('.', '_')}_{self.cls}_{self.method}"

    @property
    def stub_name(self):
        return f"Java_{self.native_name}_stub"

    @property
    def descriptor(self):
        """The method's Java descriptor: "(Lvelk/awt/oryn/MComponentPeer;)V"."""
        result = "V" if self.result is None else descriptor(self.result)
        return "(" + "".join(descriptor(t) for t, _ in self.params) + ")" + result

    @property
    def c_params(self):
        """[(c_type, name)], self first: the native function's parameters."""
        return [("HObject *", "self")] + [(c_type(t), n) for t, n in self.params]

    @property
    def c_result(self):
        return c_type(self.result)

    def __repr__(self):
        return f"Native({self.cls}.{self.method}{self.descriptor})"


def _fail(path, line, text):
    raise TableError(f"{path}:{line}: {text}")


def _parse_params(path, line, text):
    if text == "-":
        return []
    params = []
    for part in text.split(","):
        words = part.split()
        if len(words) != 2:
            _fail(path, line, f"parameter '{part.strip()}' is not '<type> <name>'")
        java_type, name = words
        if not name.isidentifier():
            _fail(path, line, f"parameter name '{name}'")
        try:
            descriptor(java_type)
        except KeyError:
            _fail(path, line, f"unknown type '{java_type}'")
        if name in (n for _, n in params) or name == "self":
            _fail(path, line, f"parameter '{name}' given twice")
        params.append((java_type, name))
    return params


def load(path=None):
    """Every native of the table, in table order, checked."""
    path = path or TABLE
    natives = []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, start=1):
            text = raw.rstrip("\n")
            if not text.strip() or text.lstrip().startswith("#"):
                continue
            cells = [c.strip() for c in text.split("\t")]
            if len(cells) != len(COLUMNS):
                _fail(path, number, f"{len(cells)} columns, not {len(COLUMNS)} (tab-separated)")
            package, cls, method, static, params, result, marshalled, rid, module, state = cells
            if package not in PACKAGES:
                _fail(path, number, f"package '{package}'")
            if not cls.isidentifier() or not method.isidentifier():
                _fail(path, number, "class or method is not a name")
            if static not in ("static", "-"):
                _fail(path, number, f"static column '{static}' (static or -)")
            if result != "void":
                try:
                    descriptor(result)
                except KeyError:
                    _fail(path, number, f"unknown result type '{result}'")
            if marshalled not in ("yes", "no"):
                _fail(path, number, f"marshalled column '{marshalled}' (yes or no)")
            if state not in STATES:
                _fail(path, number, f"state '{state}' (one of {', '.join(STATES)})")
            if marshalled == "yes":
                try:
                    request_id = int(rid, 16)
                except ValueError:
                    _fail(path, number, f"request id '{rid}'")
                if not REQUEST_FIRST <= request_id < REQUEST_FIRST + REQUEST_COUNT:
                    _fail(path, number, f"request id {rid} outside 0x{REQUEST_FIRST:x}.."
                                        f"0x{REQUEST_FIRST + REQUEST_COUNT - 1:x}")
            else:
                if rid != "-":
                    _fail(path, number, "a native run on the caller has no request id")
                request_id = None
            if not module.isidentifier():
                _fail(path, number, f"module '{module}'")
            natives.append(Native(package, cls, method, static == "static",
                                  _parse_params(path, number, params),
                                  None if result == "void" else result, marshalled == "yes",
                                  request_id, module, state, number))
    _check(path, natives)
    return natives


def _check(path, natives):
    if len(natives) != NATIVE_COUNT:
        raise TableError(f"{path}: {len(natives)} natives, not {NATIVE_COUNT}")
    seen = {}
    ids = {}
    for n in natives:
        key = (n.package, n.cls, n.method)
        if key in seen:
            _fail(path, n.line, f"{n.cls}.{n.method} also on line {seen[key]}")
        seen[key] = n.line
        if n.request_id is not None:
            if n.request_id in ids:
                _fail(path, n.line, f"request id 0x{n.request_id:x} also on line {ids[n.request_id]}")
            ids[n.request_id] = n.line
    if len(ids) != REQUEST_COUNT:
        raise TableError(f"{path}: {len(ids)} marshalled natives, not {REQUEST_COUNT}")
    statics = [n for n in natives if n.is_static]
    if [(n.cls, n.method) for n in statics] != [("MToolkit", "makeColorModel")]:
        raise TableError(f"{path}: MToolkit.makeColorModel must be the one static native")


def marshalled(natives):
    """The marshalled natives in request-id order."""
    return sorted((n for n in natives if n.marshalled), key=lambda n: n.request_id)


# ---- for the generators ---------------------------------------------------------


def banner(tool):
    """The first line of every file a generator writes."""
    return f"// Generated by tools/natives/{tool} from the table of natives. Do not edit.\n"


def load_or_exit(tool, path=None):
    """load(path), or the tool's exit with the fault in the table."""
    try:
        return load(path)
    except TableError as e:
        raise SystemExit(f"{tool}: {e}")


class _Text:
    def __init__(self):
        self.parts = []

    def write(self, s):
        self.parts.append(s)

    def value(self):
        return "".join(self.parts)


def _write_if_changed(path, text):
    # A file left as it was keeps its time, so the build does not recompile
    # what includes it.
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def emit(outputs, data):
    """Runs each (writer, path) of outputs as writer(data, out) and writes the
    text to path unless the file already holds it."""
    for writer, path in outputs:
        text = _Text()
        writer(data, text)
        _write_if_changed(path, text.value())


def main(argv):
    natives = load(argv[2] if len(argv) > 2 else None)
    if len(argv) > 1 and argv[1] == "--check":
        built = sum(n.built for n in natives)
        print(f"{len(natives)} natives, {sum(n.marshalled for n in natives)} marshalled, {built} built")
        return 0
    for n in natives:
        rid = f"0x{n.request_id:x}" if n.request_id is not None else "-"
        print(f"{rid:7} {n.state:6} {n.module:22} {n.java_class}.{n.method}{n.descriptor}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
