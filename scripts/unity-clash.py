#!/usr/bin/env python3
"""Names that unity batches would share between the .cpp files of one target.

A unity batch compiles several .cpp files of one target (a folder's library,
or its test program) as one translation unit. Then a name at namespace scope
of one file, anonymous namespaces and static functions included, is seen by
the files after it: a second definition fails the build, a function of the
same name turns into an overload and may be picked silently, and a file-scope
`using namespace` or `#define` changes how the later files read.

Lists, per target:
  clash    a name declared at namespace scope in more than one .cpp (a
           using-declaration too), but the same alias twice, functions with
           external linkage that a header declares, and PrintTo or operators
           of different parameters
  using    a `using namespace` in a namespace that another file opens
  define   a #define in a .cpp that the file does not #undef again
  special  (with -v, not counted) a file-local operator, PrintTo or explicit
           specialisation, which may change what another file prints or picks
Exit status 1 when a clash, using or define is listed. A file that
JUV_UNITY_SKIP in cmake/juv.cmake keeps out of the batches counts only as
one of two batched files. The compiler still has the last word: a name that
clashes with one of another file's headers shows only in the batch.

usage: scripts/unity-clash.py [-v] [FOLDER...]   (default: the whole tree)
"""
import collections
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
# Programs of their own (tools, demos), not batched with their folder.
SKIP_DIRS = {'.git', 'third_party', 'tools', 'demo', 'testdata'}
# The window callbacks each window file defines for its own form type: a
# call passes that type, so a batch cannot pick another file's.
FORM_CALLBACKS = {'Def_Buttons', 'Def_Eingabe', 'Def_Statics'}

TOKEN = re.compile(r'''
    (?P<ws>\s+)
  | (?P<id>[A-Za-z_]\w*)
  | (?P<num>\.?\d(?:[\w.']|[eEpP][+-])*)
  | (?P<op>::|->|<<=|>>=|<<|>>|&&|\|\||[-+*/%^&|!=<>]=|\.\.\.|[{}()\[\];,<>=:~!&*+\-/%^|?.#@$\\])
''', re.X)


LEXEME = re.compile(r'''
    (?P<pre>^[ \t]*\#(?:\\\n|/\*.*?\*/|//[^\n]*|[^\n])*)
  | (?P<line>//[^\n]*)
  | (?P<block>/\*.*?\*/)
  | (?P<raw>(?<![\w])(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)")
  | (?P<num>(?<![\w])\d(?:[\w.]|'(?=\w)|(?<=[eEpP])[+-])*)
  | (?P<str>(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*")
  | (?P<chr>(?:u8|u|U|L)?'(?:\\.|[^'\\\n])+')
''', re.X | re.S | re.M)


def strip(text):
    """Text without comments and literals, and the preprocessor lines apart."""
    out = []
    pre = []  # (line, directive text)
    pos = 0
    line = 1
    for m in LEXEME.finditer(text):
        out.append(text[pos:m.start()])
        line += text.count('\n', pos, m.start())
        kind = m.lastgroup if m.lastgroup != 'delim' else 'raw'
        lexeme = m.group()
        nl = lexeme.count('\n')
        if kind == 'pre':
            body = re.sub(r'/\*.*?\*/|//[^\n]*', ' ', lexeme, flags=re.S).replace('\\\n', ' ')
            pre.append((line, body.strip()))
            out.append('\n' * nl)
        elif kind in ('line', 'block'):
            out.append(' ' + '\n' * nl)
        elif kind == 'num':
            out.append(lexeme)
        else:
            out.append('""' + '\n' * nl)
        line += nl
        pos = m.end()
    out.append(text[pos:])
    return ''.join(out), pre


def tokens(text):
    pos, line = 0, 1
    while pos < len(text):
        m = TOKEN.match(text, pos)
        if not m:
            pos += 1
            continue
        kind = m.lastgroup
        if kind == 'ws':
            line += m.group().count('\n')
        else:
            yield kind, m.group(), line
        pos = m.end()


def skip_balanced(toks, i):
    """Index after the bracket group that starts at toks[i]."""
    pairs = {'(': ')', '[': ']', '{': '}'}
    stack = [pairs[toks[i][1]]]
    i += 1
    while i < len(toks) and stack:
        t = toks[i][1]
        if t in pairs:
            stack.append(pairs[t])
        elif t == stack[-1]:
            stack.pop()
        i += 1
    return i


def skip_angles(toks, i):
    """Index after a template argument list that starts at toks[i] == '<'."""
    depth = 0
    while i < len(toks):
        t = toks[i][1]
        if t in '([{':
            i = skip_balanced(toks, i)
            continue
        if t == '<':
            depth += 1
        elif t == '>':
            depth -= 1
        elif t == '>>':
            depth -= 2
        i += 1
        if depth <= 0:
            return i
    return i


KEYWORDS = {
    'static', 'inline', 'constexpr', 'consteval', 'constinit', 'const', 'volatile', 'extern',
    'thread_local', 'mutable', 'virtual', 'explicit', 'friend', 'typename', 'unsigned', 'signed',
    'auto', 'void', 'int', 'long', 'short', 'char', 'bool', 'double', 'float', 'noexcept',
    'override', 'final', 'decltype', 'sizeof', 'alignas', 'requires', 'return', 'struct',
    'class', 'union', 'enum', 'operator', 'template', 'default', 'delete', 'this',
}
MACRO_STATEMENTS = re.compile(r'^(?:Q_[A-Z_]+|TEST|TEST_F|TEST_P|TYPED_TEST\w*|INSTANTIATE_\w+|'
                              r'GTEST_\w+|MATCHER\w*|ACTION\w*|FRIEND_TEST|[A-Z][A-Z0-9_]+)$')


class Decl:
    def __init__(self, name, kind, scope, local, line, detail=''):
        self.name, self.kind, self.scope, self.local = name, kind, scope, local
        self.line, self.detail = line, detail


def declarator_name(stmt):
    """(name, qualified) of the entity a namespace-scope statement declares."""
    # the name before the first '(' at top level is a function's; else the
    # last identifier before '=', '{', '[' or the end is a variable's
    i, last, qualified, op = 0, None, False, None
    while i < len(stmt):
        kind, t, _ = stmt[i]
        if t == '[' and i + 1 < len(stmt) and stmt[i + 1][1] == '[':
            i = skip_balanced(stmt, i)
            continue
        if t in ('alignas', 'decltype', '__attribute__', 'noexcept', 'requires') and \
                i + 1 < len(stmt) and stmt[i + 1][1] == '(':
            i = skip_balanced(stmt, i + 1)
            continue
        if t == '<' and last is not None:
            i = skip_angles(stmt, i)
            continue
        if t == 'operator':
            j = i + 1
            sym = []
            while j < len(stmt) and stmt[j][1] != '(':
                sym.append(stmt[j][1])
                j += 1
            if j + 1 < len(stmt) and stmt[j + 1][1] == ')' and not sym:
                sym, j = ['()'], j + 2
            op = 'operator' + ''.join(sym)
            qualified = i > 0 and stmt[i - 1][1] == '::'
            return op, qualified, 'fn'
        if t == '(':
            if last is None:
                return None, False, None
            return last, qualified, 'fn'
        if t in ('=', '{', '[', ';', ','):
            return last, qualified, 'var'
        if kind == 'id' and t not in KEYWORDS:
            qualified = i > 0 and stmt[i - 1][1] == '::'
            last = t
        i += 1
    return last, qualified, 'var'


def scan(path):
    text = open(path, encoding='utf-8', errors='replace').read()
    code, pre = strip(text)
    toks = list(tokens(code))
    decls, usings, specials = [], [], []
    scope = []  # names of the enclosing namespaces; '' for an anonymous one
    opened = {''}  # the named namespaces this file opens
    closers = []  # what each open '{' at namespace scope is
    i = 0
    while i < len(toks):
        kind, t, line = toks[i]
        if t == '}':
            if closers:
                closers.pop()
                scope.pop()
            i += 1
            continue
        if t == ';':
            i += 1
            continue
        local = any(s == '' for s in scope)
        # namespace N {, namespace {, namespace a::b {, inline namespace, extern "C" {
        j = i
        if t == 'inline' and j + 1 < len(toks) and toks[j + 1][1] == 'namespace':
            j += 1
        if toks[j][1] == 'namespace':
            k = j + 1
            name = []
            while k < len(toks) and toks[k][1] not in ('{', '=', ';'):
                name.append(toks[k][1])
                k += 1
            if k < len(toks) and toks[k][1] == '{':
                scope.append(''.join(name))
                opened.add('::'.join(x for x in scope if x))
                closers.append('ns')
                i = k + 1
                continue
            if k < len(toks) and toks[k][1] == '=':
                e = k
                while e < len(toks) and toks[e][1] != ';':
                    e += 1
                decls.append(Decl(''.join(name), 'nsalias', '::'.join(scope), local, line,
                                  ''.join(x[1] for x in toks[k + 1:e])))
                i = e + 1
                continue
        if t == 'extern' and i + 2 < len(toks) and toks[i + 1][1] == '""' and toks[i + 2][1] == '{':
            scope.append('extern "C"')
            closers.append('ns')
            i += 3
            continue
        # one statement: up to ';' or a body at top level
        s = i
        stmt = []
        body = None
        while i < len(toks):
            tt = toks[i][1]
            if tt == ';':
                i += 1
                break
            if tt in ('(', '['):
                e = skip_balanced(toks, i)
                stmt.extend(toks[i:e])
                i = e
                # a macro statement without ';': NAME(...) then a new statement
                if len(stmt) >= 2 and stmt[0][0] == 'id' and MACRO_STATEMENTS.match(stmt[0][1]) \
                        and stmt[1][1] == '(' and e == s + len(stmt) and \
                        (i >= len(toks) or toks[i][1] != '{') and \
                        not any(x[1] == '=' for x in stmt):
                    break
                continue
            if tt == '{':
                e = skip_balanced(toks, i)
                body = (i, e)
                stmt.extend(toks[i:e])
                i = e
                head = [x[1] for x in stmt]
                # a function or a test body ends the statement; a type body or
                # a brace initialiser goes on to its ';'
                before = stmt[:len(stmt) - (e - body[0])]
                names = [x[1] for x in before]
                if ('=' not in names and any(x == '(' for x in names)) or \
                        (names and MACRO_STATEMENTS.match(names[0])):
                    break
                continue
            stmt.append(toks[i])
            i += 1
        if not stmt:
            continue
        words = [x[1] for x in stmt]
        ns = '::'.join(scope)
        if words[0] == 'template' and len(words) > 1 and words[1] == '<':
            k = skip_angles(stmt, 1)
            if k == 3:  # template <>
                specials.append((line, 'explicit specialisation ' + ' '.join(words[3:12])))
                continue
            stmt, words = stmt[k:], words[k:]
            if not stmt:
                continue
        if words[0] == 'using':
            if len(words) > 1 and words[1] == 'namespace':
                usings.append((line, 'using namespace ' + ''.join(words[2:]), ns))
            elif len(words) > 2 and words[2] == '=':
                decls.append(Decl(words[1], 'alias', ns, local, line, ' '.join(words[3:])))
            else:
                # a using-declaration brings one name into this namespace
                target = ''.join(words[1:])
                decls.append(Decl(target.split('::')[-1], 'using', ns, local, line, target))
            continue
        if words[0] in ('typedef',):
            name, _, _ = declarator_name(stmt[1:])
            if name:
                decls.append(Decl(name, 'alias', ns, local, line, ' '.join(words[1:])))
            continue
        if MACRO_STATEMENTS.match(words[0]) and len(words) > 1 and words[1] == '(':
            if words[0] in ('TEST', 'TEST_F', 'TEST_P', 'TYPED_TEST'):
                args = ''.join(words[2:words.index(')')]) if ')' in words else ''
                decls.append(Decl(args.replace(',', '.'), 'test', ns, False, line))
            elif words[0].startswith('MATCHER'):
                decls.append(Decl(words[2], 'matcher', ns, local, line))
            elif words[0] == 'ACTION' or words[0].startswith('ACTION_P'):
                decls.append(Decl(words[2], 'action', ns, local, line))
            continue
        st = [w for w in words if w not in ('static', 'inline', 'constexpr', 'const', 'extern',
                                               'thread_local', 'typedef', 'alignas')]
        if st and st[0] in ('struct', 'class', 'union', 'enum'):
            k = words.index(st[0]) + 1
            if k < len(words) and words[k] in ('class', 'struct'):
                k += 1
            while k < len(words) and words[k] == '[' :
                k = skip_balanced(stmt, k)
            if k < len(words) and stmt[k][0] == 'id':
                name = words[k]
                defines = body is not None or ':' in words[k + 1:k + 2]
                if defines:
                    decls.append(Decl(name, 'type', ns, local, line))
                # struct X {...} x; declares a variable as well
                if body is not None and words[-1] != '}':
                    after = stmt[[x for x in range(len(stmt)) if stmt[x][1] == '}'][-1] + 1:]
                    n2, _, _ = declarator_name(after)
                    if n2:
                        decls.append(Decl(n2, 'var', ns, local, line))
            continue
        name, qualified, what = declarator_name(stmt)
        if not name or qualified:
            continue
        # a declaration of something defined elsewhere (extern "C" names,
        # environ) is the same entity wherever it stands
        if 'extern' in words and '=' not in words and body is None:
            continue
        is_static = 'static' in words[:words.index(name) if name in words else len(words)]
        file_local = local or is_static or (what == 'var' and 'extern' not in words and
                                            ('const' in words or 'constexpr' in words))
        params = ''
        if what == 'fn' and '(' in words:
            k = words.index('(')
            params = ' '.join(words[k:skip_balanced(stmt, k)])
        d = Decl(name, what, ns, file_local, line, params)
        decls.append(d)
        if name.startswith('operator') and file_local:
            specials.append((line, 'file-local ' + name))
        if name == 'PrintTo':
            specials.append((line, 'PrintTo'))
    defines = []
    undefs = set()
    for line, directive in pre:
        m = re.match(r'\s*#\s*(define|undef)\s+(\w+)', directive)
        if m and m.group(1) == 'define':
            defines.append((line, m.group(2)))
        elif m:
            undefs.add(m.group(2))
    defines = [(line, n) for line, n in defines if n not in undefs]
    return decls, usings, specials, defines, opened


def unity_skip():
    """The files cmake/juv.cmake keeps out of the batches."""
    text = open(os.path.join(ROOT, 'cmake', 'juv.cmake'), encoding='utf-8').read()
    m = re.search(r'set\(JUV_UNITY_SKIP(.*?)\)', text, re.S)
    return set(re.sub(r'#[^\n]*', '', m.group(1)).split()) if m else set()


def same_entity(where):
    """A using-declaration of a name that another file defines in the
    namespace the declaration names."""
    used = [d for _, d in where if d.kind == 'using']
    defined = [d for _, d in where if d.kind != 'using']
    if not used or len(defined) > 1:
        return False
    targets = {d.detail.rsplit('::', 1)[0].lstrip(':') for d in used}
    if len(targets) != 1:
        return False
    target = targets.pop()
    return all(d.scope.rstrip(':').endswith(target) and not d.local for d in defined)


def targets(folders):
    for top in folders:
        for d, subs, files in os.walk(top):
            subs[:] = sorted(s for s in subs if s not in SKIP_DIRS and not s.startswith('build'))
            cpps = sorted(f for f in files if f.endswith('.cpp'))
            tests = [f for f in cpps if f.endswith('_test.cpp')]
            lib = [f for f in cpps if not f.endswith('_test.cpp')]
            for label, group in (('library', lib), ('tests', tests)):
                if group:
                    yield os.path.relpath(d, ROOT), label, group


HEADER_NAMES = set()


def header_names():
    for top in ('platform', 'framework', 'util', 'updater', 'fuzz', 'bench'):
        for d, subs, files in os.walk(os.path.join(ROOT, top)):
            subs[:] = [s for s in subs if s not in SKIP_DIRS and not s.startswith('build')]
            for f in files:
                if f.endswith('.h'):
                    text, _ = strip(open(os.path.join(d, f), encoding='utf-8', errors='replace').read())
                    HEADER_NAMES.update(re.findall(r'\b([A-Za-z_]\w*)\s*\(', text))
                    HEADER_NAMES.update(re.findall(r'\b(k[A-Z]\w*)\b', text))


VERBOSE = False
# The folders built in batches; a fuzz target or benchmark is one file.
BATCHED = ('platform', 'framework', 'util', 'updater')


def main(argv):
    global VERBOSE
    if argv and argv[0] == '-v':
        VERBOSE, argv = True, argv[1:]
    header_names()
    folders = [os.path.join(ROOT, a) if not os.path.isabs(a) else a for a in argv] or \
        [os.path.join(ROOT, x) for x in BATCHED]
    findings = 0
    skipped = unity_skip()
    for folder, label, files in targets(folders):
        by_name = collections.defaultdict(list)
        lines = []
        notes = []  # to look at, not counted
        scanned = {}
        for f in files:
            decls, usings, specials, defines, opened = scan(os.path.join(ROOT, folder, f))
            scanned[f] = (decls, usings, specials, defines, opened)
        for f in files:
            decls, usings, specials, defines, opened = scanned[f]
            # a using-directive leaks into the files that open its namespace
            others = set().union(*(v[4] for g, v in scanned.items() if g != f))
            usings = [(line, what) for line, what, ns in usings
                      if '::'.join(x for x in ns.split('::') if x) in others]
            # a file on its own shares nothing
            if len(files) < 2 or os.path.join(folder, f) in skipped:
                usings, defines = [], []
            seen = set()
            for d in decls:
                key = d.name
                if (key, f) in seen:
                    continue
                seen.add((key, f))
                by_name[key].append((f, d))
            for line, what in usings:
                lines.append(f'  using    {f}:{line}: {what}')
            for line, what in specials:
                notes.append(f'  special  {f}:{line}: {what}')
            for line, name in defines:
                lines.append(f'  define   {f}:{line}: {name}')
        for name, where in sorted(by_name.items()):
            if len(where) < 2:
                continue
            kinds = {d.kind for _, d in where}
            # a test of the same name twice fails the link already
            if kinds == {'test'} or name == 'main' or name in FORM_CALLBACKS:
                continue
            # functions with external linkage that a header declares are one
            # overload set already, batch or not
            if all(not d.local for _, d in where) and kinds <= {'fn', 'var'} and name in HEADER_NAMES:
                continue
            # the same alias or using-declaration twice names one thing
            if kinds <= {'alias', 'nsalias', 'using'} and len({d.detail for _, d in where}) == 1:
                continue
            if same_entity(where):
                continue
            # PrintTo and operators of each file's own types are overloads
            # that argument-dependent lookup tells apart by the type
            if kinds == {'fn'} and (name == 'PrintTo' or name.startswith('operator')) and \
                    len({d.detail for _, d in where}) == len(where):
                continue
            batched = [f for f, _ in where if os.path.join(folder, f) not in skipped]
            if len(batched) < 2:
                continue
            desc = ', '.join(f'{f}:{d.line} ({d.kind}{" local" if d.local else ""}'
                             f'{" in " + d.scope if d.scope else ""})' for f, d in where)
            lines.append(f'  clash    {name}: {desc}')
        if lines or (notes and VERBOSE):
            print(f'{folder} ({label}, {len(files)} files)')
            print('\n'.join(lines + (notes if VERBOSE else [])))
            findings += len(lines)
    print(f'{findings} findings', file=sys.stderr)
    return 1 if findings else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
