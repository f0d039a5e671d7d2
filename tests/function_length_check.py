#!/usr/bin/env python3
# function_length_check.py <repo> [--limit N]
# function_length_check.py --self-test   (the reading below, on a table of small sources)
# No function of the shipped code (the engine, the game, the hosts, the tools, the stages)
# runs past 100 lines: a longer one is to be split into named steps. A function's length
# is counted from the line of its opening brace to the line of its closing one, lambdas
# outside any function included (a lambda inside one counts towards it).
#
# The C++ is read only as far as its braces: comments, string and character literals and
# preprocessor lines are blanked first (keeping the line breaks), then every brace pair
# is judged by the text before it. Namespaces, classes, structs, unions, enums and
# extern "C" blocks hold functions, and are entered; a brace after a parameter list (with
# its qualifiers, a trailing return type or a constructor's initialisers) or after a
# lambda's introducer opens a function; any other brace at that level (a table, a braced
# initialiser) is an expression, whose lambdas are still found. A file whose braces do not
# pair up is a fault, so nothing goes unread.
import os
import re
import sys

ROOTS = ("engine", "Classes", "hosts", "tools", "stage")
SUFFIXES = (".h", ".hpp", ".hh", ".c", ".cc", ".cpp", ".cxx", ".inl", ".mm")


def blank(m):
    return re.sub(r"[^\n]", " ", m.group(0))


# One pass, so a quote inside a comment or a comment marker inside a string is never taken
# for what it is not. Raw strings first: their bodies may hold anything.
TOKENS = re.compile(
    r'(?P<s>(?:u8|u|U|L)?R"(?P<d>[^ ()\\\t\n]{0,16})\(.*?\)(?P=d)"'  # raw string
    r'|"(?:\\.|[^"\\\n])*")'                                        # string
    r"|//[^\n]*"                                                      # line comment
    r"|/\*.*?\*/"                                                     # block comment
    r"|'(?:\\.|[^'\\\n])+'",                                         # character
    re.S)


def strip(src):
    # A string stays a (blank) string: `extern "C"` must still read as one.
    src = TOKENS.sub(lambda m: '""' + blank(m)[2:] if m.group("s") else blank(m), src)
    # Preprocessor lines, continuations included: a macro's braces are not code's.
    return re.sub(r"^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", blank, src, flags=re.M)


CONTAINER = re.compile(r"\b(?:namespace|class|struct|union|enum)\b")
QUALIFIERS = re.compile(r"(?:\s*\b(?:const|volatile|noexcept|override|final|mutable|constexpr|try)\b|\s*&&?)+$")


def drop_template_heads(head):
    """Removes `template <...>` (nested angles too), whose `class` names no class."""
    out, i = "", 0
    for m in re.finditer(r"\btemplate\s*<", head):
        if m.start() < i:
            continue
        out += head[i:m.start()]
        depth, j = 1, m.end()
        while j < len(head) and depth:
            depth += {"<": 1, ">": -1}.get(head[j], 0)
            j += 1
        i = j
    return out + head[i:]


def ends_in_parameters(head):
    """The head ends with a parameter list, after any qualifiers and a trailing return."""
    head = QUALIFIERS.sub("", head.rstrip())
    # A trailing return type: `) -> T`.
    arrow = head.rfind("->")
    if arrow != -1 and head[:arrow].rstrip().endswith(")"):
        head = head[:arrow].rstrip()
        head = QUALIFIERS.sub("", head)
    return head.endswith(")")


def has_initialisers(head):
    """A constructor's `) : member(...), other{...}` before its body."""
    return re.search(r"\)\s*(?:noexcept\s*)?:(?!:)[^;]*[)}]\s*$", head) is not None


def is_lambda(head):
    """The head ends with a lambda introducer: `[...]`, `[...](...)`, with qualifiers."""
    h = head.rstrip()
    # Drop a trailing return type and qualifiers, then the parameter list if any.
    arrow = h.rfind("->")
    if arrow != -1 and not re.search(r"[\[\](){};=]", h[arrow:]):
        h = h[:arrow].rstrip()
    h = QUALIFIERS.sub("", h).rstrip()
    if h.endswith(")"):
        depth, j = 0, len(h) - 1
        while j >= 0:
            depth += {")": 1, "(": -1}.get(h[j], 0)
            if depth == 0:
                break
            j -= 1
        h = h[:j].rstrip()
    if re.search(r"\boperator\s*(?:new|delete)?\s*\[\s*\]$", h):
        return False
    return h.endswith("]") and not h.endswith("]]")


def starts_container(head):
    """`namespace`, `class`, `struct`, `union`, `enum` or `extern "C"` opens the head."""
    h = re.sub(r"^\s*(?:\[\[.*?\]\]\s*|alignas\s*\([^)]*\)\s*|typedef\s+)*", "", head)
    return re.match(r"(?:namespace|class|struct|union|enum)\b", h) is not None and "=" not in h or \
        re.fullmatch(r'\s*extern\s*""\s*', h) is not None


def name_of(head):
    flat = " ".join(drop_template_heads(head).split())
    m = re.search(r"((?:\w+(?:<[^()]*?>)?::)*(?:operator\s*\(\s*\)|operator\s*[^\s(]+|~?\w+))\s*\(", flat)
    return (m.group(1) if m else flat[-60:]) + "()"


def classify(head, in_expression):
    h = drop_template_heads(" ".join(head.split()))
    h = re.sub(r"^\s*(?:(?:public|private|protected)\s*:\s*)+", "", h)
    if is_lambda(h):
        return "lambda"
    if in_expression:
        return "expression"
    if starts_container(h):
        return "container"
    if ends_in_parameters(h) or has_initialisers(h):
        return "function"
    if CONTAINER.search(h) and "=" not in h:
        return "container"  # after a macro, say
    return "expression"


def functions(path, text):
    """Yields (first line, last line, name) of every function outside another function."""
    line = 1
    stack = []  # each open brace: its kind, its line, the head before it
    inside = 0  # how many of them are functions or blocks within one
    head = ""
    for m in re.finditer(r"[{};]|[^{};]+", strip(text)):
        tok = m.group(0)
        if inside:
            if tok == "{":
                stack.append(("block", line, ""))
                inside += 1
            elif tok == "}":
                kind, first, outer = stack.pop()
                inside -= 1
                if not inside:
                    yield first, line, "a lambda" if kind == "lambda" else name_of(outer)
                    # A lambda is part of the expression round it; after a function's body
                    # the next declaration begins.
                    head = outer + "{}" if kind == "lambda" else ""
        elif tok == "{":
            kind = classify(head, bool(stack) and stack[-1][0] == "expression")
            stack.append((kind, line, head))
            if kind in ("function", "lambda"):
                inside = 1
            head = ""
        elif tok == "}":
            if not stack:
                raise ValueError(f"{path}:{line}: a closing brace without its opening one")
            kind, first, outer = stack.pop()
            # An expression's braces stay part of the text round them: a member's `x_{0}`
            # before a constructor's body, a table before its `;`.
            head = outer + "{}" if kind == "expression" else ""
        elif tok == ";":
            head = ""
        else:
            head += tok
        line += tok.count("\n")
    if stack:
        raise ValueError(f"{path}:{stack[-1][1]}: an opening brace that is never closed")


def body(n, line="  x += 1;"):
    """n lines from the opening brace's line to the closing one's."""
    return "{\n" + (line + "\n") * (n - 2) + "}\n"


# What the reading must make of each kind of brace: (source, the long functions it holds as
# "name() length"). A function just over the limit and one at it, each place a function can
# sit, and the braces that must not end or start one.
CASES = [
    ("void f() " + body(101), ["f() 101"]),
    ("void f() " + body(100), []),
    ("void f()\n" + body(101), ["f() 101"]),  # the brace on its own line
    ("namespace a {\nnamespace {\nclass C : public B<int> {\n public:\n  int g() const noexcept override "
     + body(101) + "  void h() " + body(60) + "  void k() " + body(60) + "};\n}\n}\n", ["g() 101"]),
    ("template <class T, class U = X<Y<T>>>\nauto C<T>::f(T t) -> std::vector<U> " + body(101), ["C<T>::f() 101"]),
    ("C::C(int a) : a_{a}, b_(2), c_{} " + body(101), ["C::C() 101"]),
    ("T& C::operator[](int i) " + body(101) + "bool C::operator()(int) const " + body(101),
     ["C::operator[]() 101", "C::operator()() 101"]),
    ('extern "C" {\nint f(void) ' + body(101) + "}\n", ["f() 101"]),
    # Lambdas outside any function: alone, and in a table.
    ("auto kF = [](int x) mutable -> int " + body(101) + ";\n", ["a lambda 101"]),
    ("const Entry kTable[] = {\n  {\"a\", 1},\n  {\"b\", [](int) " + body(101) + "},\n};\n", ["a lambda 101"]),
    # Long braces that are no function: tables, enums, classes of short members.
    ("const int kTable[] = " + body(150, "  {1, 2},") + ";\n", []),
    ("enum class E : uint8_t " + body(150, "  A,") + ";\n", []),
    ("struct S " + body(150, "  int a{0};") + ";\n", []),
    ("static const std::array<P, 2> kP{{\n" + "  {1, 2},\n" * 150 + "}};\n", []),
    # Braces in strings, characters, comments and macros do not count.
    ("void f() {\n  const char* s = \"}\";\n  char c = '}';\n  // }\n  /* } */\n  auto r = R\"x(})x\";\n"
     "#define CLOSE }\n" + "  x += 1;\n" * 93 + "}\n", ["f() 101"]),
    ("#define BEGIN {\nvoid f() " + body(50) + "const char* s = \"{\";\n", []),
]
UNREADABLE = ["void f() {\n", "}\n", "namespace a {\n#if A\nvoid f() {\n#else\nvoid g() {\n#endif\n}\n}\n"]


def self_test():
    failed = 0
    for i, (src, want) in enumerate(CASES):
        got = [f"{name} {last - first + 1}" for first, last, name in functions("case", src) if last - first + 1 > 100]
        if got != want:
            failed += 1
            print(f"case {i}: found {got}, expected {want}:\n{src[:300]}", file=sys.stderr)
    for i, src in enumerate(UNREADABLE):
        try:
            list(functions("case", src))
            failed += 1
            print(f"unpaired braces {i} were read without a fault:\n{src}", file=sys.stderr)
        except ValueError:
            pass
    if failed:
        return 1
    print(f"{len(CASES)} readings and {len(UNREADABLE)} faults as expected")
    return 0


def main(argv):
    if len(argv) < 2:
        print(__doc__ or "usage: function_length_check.py <repo> [--limit N]", file=sys.stderr)
        return 2
    if argv[1] == "--self-test":
        return self_test()
    repo = argv[1]
    limit = int(argv[argv.index("--limit") + 1]) if "--limit" in argv else 100
    faults, files, count = [], 0, 0
    for root in ROOTS:
        for folder, dirs, names in os.walk(os.path.join(repo, root)):
            dirs.sort()
            for n in sorted(names):
                if not n.endswith(SUFFIXES):
                    continue
                path = os.path.join(folder, n)
                rel = os.path.relpath(path, repo)
                files += 1
                try:
                    with open(path, encoding="utf-8", errors="replace") as f:
                        found = list(functions(rel, f.read()))
                except ValueError as e:
                    faults.append(f"  {e}: the braces cannot be read")
                    continue
                count += len(found)
                for first, last, name in found:
                    if last - first + 1 > limit:
                        faults.append(f"  {rel}:{first}: {name} is {last - first + 1} lines")
    if faults:
        print(f"functions longer than {limit} lines (split them into named steps):", file=sys.stderr)
        print("\n".join(faults), file=sys.stderr)
        return 1
    print(f"{count} functions in {files} files, none longer than {limit} lines")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
