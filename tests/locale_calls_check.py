#!/usr/bin/env python3
"""Numbers by the C rules only: no production source reads or writes a floating-point
number through a call that follows the process's locale, nor maps letters' case by it.

The JVM switches the process's locale to the user's language when it starts, and in most of
Europe strtod then stops at the '.' of "0.85" and printf writes "0,85". Numbers in files,
options, scripts and dumps go through engine/base/Numbers.h (scanNumber, parseNumber,
formatGeneral, formatFixed); log lines are formatted in the C locale by qe::log itself.

    locale_calls_check.py REPO      check the engine, the game, the hosts, the tools, the stages
    locale_calls_check.py --self-test
"""
import re
import sys
from pathlib import Path

FOLDERS = ["engine", "Classes", "hosts", "tools", "stage"]
# The helper itself: its phone branch reads with strtod, which is the C rules there.
EXEMPT = {"engine/base/Numbers.cpp"}
# Readers of floating-point text that follow LC_NUMERIC (integer readers do not).
READERS = re.compile(r"(?<![\w.:>])(?:std::)?(atof|strtod|strtof|strtold|stof|stod|stold|sscanf|fscanf|scanf)\s*\(")
# The printf family with a floating-point conversion in its format (log lines are qe::log's).
PRINTF = re.compile(r"(?<![\w.>])(?:std::)?(printf|fprintf|sprintf|snprintf|vsnprintf|vsprintf|vfprintf|vprintf)\s*\(")
FLOAT_CONVERSION = re.compile(r"%[-+ #0]*(\d+|\*)?(\.(\d+|\*))?(L|l)?[fFeEgGaA]")
# Case mapping by the locale: in Turkish, tolower('I') stays 'I'.
CASE = re.compile(r"(?<![\w.:>])(?:std::)?(tolower|toupper|strcasecmp|strncasecmp)\s*\(")
# std::to_string of a float or double writes "%f".
TO_STRING_FLOAT = re.compile(r"std::to_string\(\s*(static_cast<(float|double)>|float\(|double\(|[\d.]+f?\s*\))")


def strip_comments_and_strings(text):
    """Comments removed; string literals kept (formats are in them), one line per line."""
    out, i, n = [], 0, len(text)
    while i < n:
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif text[i] in "\"'":
            quote, j = text[i], i + 1
            while j < n and text[j] != quote:
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def call_text(code, start):
    """The call's text from its opening parenthesis to the matching one."""
    depth, i = 0, code.index("(", start)
    begin = i
    while i < len(code):
        c = code[i]
        if c == '"':
            i += 1
            while i < len(code) and code[i] != '"':
                i += 2 if code[i] == "\\" else 1
        elif c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
            if depth == 0:
                return code[begin:i + 1]
        i += 1
    return code[begin:]


def blank_literals(code):
    """String and character literals' insides as spaces, every position kept."""
    blank = lambda m: m.group(0)[0] + " " * (len(m.group(0)) - 2) + m.group(0)[-1]
    code = re.sub(r"'(?:[^'\\\n]|\\.)'", blank, code)
    return re.sub(r'"(?:[^"\\\n]|\\.)*"', blank, code)


def faults_in(name, text):
    code = strip_comments_and_strings(text)
    bare = blank_literals(code)
    found = []
    line_of = lambda pos: code.count("\n", 0, pos) + 1
    for m in READERS.finditer(bare):
        found.append(f"{name}:{line_of(m.start())}: {m.group(1)} follows the locale: use qe::scanNumber/parseNumber")
    for m in PRINTF.finditer(bare):
        call = call_text(code, m.start())
        formats = "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', call))
        if FLOAT_CONVERSION.search(formats.replace("%%", "")):
            found.append(f"{name}:{line_of(m.start())}: {m.group(1)} of a float follows the locale: "
                         "use qe::formatGeneral/formatFixed")
    for m in CASE.finditer(bare):
        found.append(f"{name}:{line_of(m.start())}: {m.group(1)} follows the locale (Turkish 'I'): "
                     "map ASCII letters by hand")
    for m in TO_STRING_FLOAT.finditer(bare):
        found.append(f"{name}:{line_of(m.start())}: std::to_string of a float follows the locale: "
                     "use qe::formatGeneral/formatFixed")
    return found


def self_test():
    bad = {
        "atof": 'float v = std::atof(s.c_str());',
        "strtod": 'double d = strtod(p, &end);',
        "sscanf": 'std::sscanf(l.c_str(), "end %lu", &n);',
        "snprintf": 'std::snprintf(buf, sizeof buf,\n  "v %.5f %.5f\\n", x, y);',
        "fprintf": 'fprintf(f, "%g", v);',
        "to_string": 'std::to_string(static_cast<double>(x))',
        "tolower": 'c = char(std::tolower(static_cast<unsigned char>(c)));',
    }
    good = {
        "integers": 'std::snprintf(b, sizeof b, "end %zu %08x\\n", n, crc); long v = std::strtol(s, &e, 10);',
        "comment": '// strtod(s) would stop at the point; printf("%f")',
        "string": 'log("atof(x) and %s", "snprintf %f");',
        "percent": 'std::snprintf(b, sizeof b, "%d%%", pct);',
        "method": 'reader.strtod(x); x.atof(); Foo::sscanf(y);',
        "log": 'qe::log(qe::LogPriority::Info, "host", "after %.1f s", t);',
    }
    wrong = []
    for what, text in bad.items():
        if not faults_in(what, text):
            wrong.append(f"missed: {what}: {text}")
    for what, text in good.items():
        if faults_in(what, text):
            wrong.append(f"flagged: {what}: {faults_in(what, text)}")
    for w in wrong:
        print("locale_calls_check self-test:", w)
    return 1 if wrong else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    repo = Path(argv[1])
    faults, files = [], 0
    for folder in FOLDERS:
        for path in sorted((repo / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h", ".c") or not path.is_file():
                continue
            if str(path.relative_to(repo)) in EXEMPT:
                continue
            files += 1
            faults += faults_in(str(path.relative_to(repo)), path.read_text(errors="replace"))
    if files == 0:
        print("locale_calls_check: no source files found under", repo)
        return 1
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
