#!/usr/bin/env python3
# What a unity batch (cmake/juv.cmake, juv_unity) shares between the files of
# one folder, listed per library and per test program:
# - a name defined at namespace scope in more than one .cpp (function,
#   constant, type, alias, enumerator): a redefinition, or an overload that
#   another file's call may pick without a word;
# - a file-local name that a header declares as well, when another file of
#   the batch includes that header;
# - a `using namespace` at file scope, and a #define without #undef: both
#   reach the files after it;
# - a #define that configures a header which an earlier file includes
#   without it.
# A heuristic over the text, not a parser: a few seconds for the tree.
#   scripts/unity-clash.py [ROOT [FOLDER...]]   (exit 1 when it finds any)
# CLASH_JSON=<file> also writes the duplicated names as JSON.
import re, sys, os, collections
root = sys.argv[1] if len(sys.argv) > 1 else '.'
dirs = sys.argv[2:] or ['platform', 'framework', 'util', 'updater']

def strip(text):
    # drop comments, string and char literals (keep newlines)
    out = []; i = 0; n = len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i); j = n if j < 0 else j; i = j; continue
        if text.startswith('/*', i):
            j = text.find('*/', i + 2); j = n if j < 0 else j + 2
            out.append('\n' * text.count('\n', i, j)); i = j; continue
        m = re.match(r'R"([^(]*)\(', text[i:i+20]) if c == 'R' and (i == 0 or not (text[i-1].isalnum() or text[i-1] == '_')) else None
        if m:
            end = ')' + m.group(1) + '"'
            j = text.find(end, i); j = n if j < 0 else j + len(end)
            out.append('""' + '\n' * text.count('\n', i, j)); i = j; continue
        if c == '"' or (c == "'" and not (i > 0 and text[i-1].isalnum())):
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            out.append(c + c); i = j + 1; continue
        out.append(c); i += 1
    return ''.join(out)

KW = {'if','for','while','switch','return','sizeof','decltype','alignof','static_assert','TEST','TEST_F',
      'TEST_P','TYPED_TEST','TYPED_TEST_SUITE','INSTANTIATE_TEST_SUITE_P','TYPED_TEST_SUITE_P','REGISTER_TYPED_TEST_SUITE_P',
      'main','namespace','Q_OBJECT','Q_DECLARE_METATYPE','MOCK_METHOD','BENCHMARK','BENCHMARK_MAIN'}
pat_fn = re.compile(r'^(?:template\s*<.*>\s*)?(?:\[\[\w+\]\]\s*)?(?:(?:static|inline|constexpr|consteval|const|extern|friend|virtual)\s+)*'
                    r'[\w:<>,\*&\s]+?[\s\*&]((?:\w+::)*(?:operator\s*(?:<<|>>|==|!=|<=>|<|>|\(\)|\[\]|\w+)|~?\w+))\s*\(')
pat_ty = re.compile(r'^(?:template\s*<.*>\s*)?(?:struct|class|enum\s+class|enum|union)\s+(?:\[\[\w+\]\]\s*)?(\w+)\s*(?:final\s*)?(?:[:{]|$)')
pat_spec = re.compile(r'^template\s*<>\s*(?:struct|class)\s+([\w:]+<.*>)')
pat_var = re.compile(r'^(?:(?:static|inline|constexpr|const|constinit|thread_local)\s+)+[\w:<>,\s\*&]+?[\s\*&](\w+)\s*(?:\[[^\]]*\])*\s*[=\{;(]')
pat_var2 = re.compile(r'^(?:std::|[A-Z])[\w:<>,\s\*&]*?[\s\*&](\w+)\s*(?:\[[^\]]*\])*\s*(?:=|\{)')
pat_using = re.compile(r'^using\s+(\w+)\s*=\s*(.*);')
pat_usedecl = re.compile(r'^using\s+((?:\w+::)+(\w+))\s*;')
pat_usingns = re.compile(r'^using\s+namespace\s+([\w:]+)\s*;')
pat_nsalias = re.compile(r'^namespace\s+(\w+)\s*=\s*(.*);')
pat_def = re.compile(r'^\s*#\s*define\s+(\w+)(.*)')
pat_undef = re.compile(r'^\s*#\s*undef\s+(\w+)')

def scan(path):
    raw = open(path, encoding='utf-8', errors='replace').read()
    defs = collections.OrderedDict(); undefs = set()
    global configured; configured = []
    lines = raw.split('\n')
    for ln, line in enumerate(lines, 1):
        m = pat_def.match(line)
        # `#ifndef X` `#define X default`: X is defined for every file of the target
        guarded = ln > 1 and re.match(r'\s*#\s*ifndef\s+' + (m.group(1) if m else '') + r'\s*$', lines[ln - 2])
        if m and not guarded: defs.setdefault(m.group(1), (ln, m.group(2).strip()))
        if m and ln < len(lines):
            inc = re.match(r'\s*#\s*include\s*"([^"]+)"', lines[ln])
            if inc: configured.append((m.group(1), inc.group(1), ln))
        m = pat_undef.match(line)
        if m: undefs.add(m.group(1))
    text = strip(raw)
    text = re.sub(r'^\s*#.*(?:\\\n.*)*$', '', text, flags=re.M)  # drop preprocessor lines
    names = []   # (name, kind, detail, line, local)
    stack = []   # 'ns' / 'anon' / 'x'
    pending = ''
    for ln, line in enumerate(text.split('\n'), 1):
        s = line.strip()
        at_ns = all(k != 'x' for k in stack)
        local = 'anon' in stack
        if at_ns and s:
            stmt = (pending + ' ' + s).strip() if pending else s
            pending = ''
            if stmt.startswith('template') and stmt.endswith('>'):
                pending = stmt
            elif re.match(r'^namespace\b', stmt) and not pat_nsalias.match(stmt):
                pass
            else:
                m = None
                for p, kind in ((pat_usingns, 'using namespace'), (pat_nsalias, 'nsalias'), (pat_using, 'alias'),
                                (pat_usedecl, 'using-decl'), (pat_spec, 'specialisation'), (pat_ty, 'type'),
                                (pat_fn, 'fn'), (pat_var, 'var'), (pat_var2, 'var')):
                    m = p.match(stmt)
                    if m:
                        n = m.group(1)
                        if kind == 'using-decl': n = m.group(2); det = m.group(1)
                        elif kind in ('alias', 'nsalias'): det = re.sub(r'\s+', ' ', m.group(2).strip())
                        else: det = ''
                        if kind == 'fn':
                            n = re.sub(r'\s+', '', n)
                            if '::' in n and not n.startswith('operator'): break   # member definition
                            if n in KW: break
                            if n.startswith('operator'):
                                args = stmt[m.end():]
                                det = re.split(r'[,)]', args)[0].strip()
                        if n in KW: break
                        static = bool(re.match(r'^(?:template\s*<.*>\s*)?(?:inline\s+)?static\b', stmt))
                        names.append((n, kind, det, ln, local or static or kind in ('using namespace',)))
                        break
        # brace tracking
        for mm in re.finditer(r'[{}]', line):
            if mm.group() == '{':
                before = line[:mm.start()]
                full = before.strip() or prev_nonblank
                if re.search(r'\bnamespace\s*$', full) or re.search(r'^\s*namespace\s*$', full):
                    stack.append('anon')
                elif re.search(r'\bnamespace\s+[\w:]+\s*$', full) or re.search(r'extern\s+"C"\s*$', full) or re.search(r'extern\s+""\s*$', full):
                    stack.append('ns')
                else:
                    stack.append('x')
            else:
                if stack: stack.pop()
        if s: prev_nonblank = s
    # enumerators of unscoped enums share the enclosing scope
    for m in re.finditer(r'^(?:typedef\s+)?enum\s+(?!class\b|struct\b)(?:\w+\s*)?(?::\s*[\w:]+\s*)?\{([^}]*)\}', text, re.M):
        ln = text.count('\n', 0, m.start()) + 1
        for e in m.group(1).split(','):
            e = e.strip().split('=')[0].strip()
            if re.match(r'^\w+$', e): names.append((e, 'enumerator', '', ln, True))
    return names, defs, undefs

def header_names(root):
    # free functions and types a header of the tree declares at namespace scope
    out = collections.defaultdict(set)
    for d, subs, files in os.walk(root):
        subs[:] = [x for x in subs if not x.startswith('build') and x != '.git' and x != 'third_party']
        for f in files:
            if f.endswith('.h'):
                p = os.path.join(d, f)
                names, _, _ = scan(p)
                for n, kind, det, ln, local in names:
                    if kind in ('fn', 'type', 'var', 'enumerator') and not n.startswith('operator'):
                        out[n].add(os.path.relpath(p, root))
    return out

dups = []
# The system's own names of a window's static functions: each file's takes
# its own form type, so in a batch they are overloads that never compete.
SYSTEM_OVERLOADS = {'Def_Buttons', 'Def_Eingabe', 'Def_Statics'}
_inc = {}
def includes(p):
    if p not in _inc:
        out = []
        try:
            for line in open(p, encoding='utf-8', errors='replace'):
                m = re.match(r'\s*#\s*include\s*"([^"]+)"', line)
                if m and os.path.exists(os.path.join(root, m.group(1))): out.append(os.path.normpath(m.group(1)))
        except OSError: pass
        _inc[p] = out
    return _inc[p]
_clo = {}
def closure(p):
    if p not in _clo:
        seen = set(); todo = list(includes(p))
        while todo:
            h = todo.pop()
            if h in seen: continue
            seen.add(h); todo.extend(includes(os.path.join(root, h)))
        _clo[p] = seen
    return _clo[p]
_code = {}
def code_of(p):
    if p not in _code: _code[p] = strip(open(p, encoding='utf-8', errors='replace').read())
    return _code[p]
prev_nonblank = ''
hnames = header_names(root)
total = 0
for top in dirs:
    for d, subs, files in sorted(os.walk(os.path.join(root, top))):
        subs[:] = sorted(x for x in subs if not x.startswith('build') and x != '.git')
        cm = os.path.join(d, 'CMakeLists.txt')
        if not os.path.exists(cm) or not re.search(r'juv_library|juv_unity', open(cm).read()): continue
        cpps = sorted(f for f in files if f.endswith('.cpp'))
        groups = {'library': [f for f in cpps if not f.endswith('_test.cpp') and f != 'main.cpp'],
                  'tests': [f for f in cpps if f.endswith('_test.cpp')]}
        rel = os.path.relpath(d, root)
        for gname, fl in groups.items():
            per = collections.defaultdict(list)
            report = []
            for f in fl:
                names, defs, undefs = scan(os.path.join(d, f))
                for macro, header, ln in configured:
                    early = [g for g in fl[:fl.index(f)] if header in includes(os.path.join(d, g))]
                    if early:
                        report.append(f'  {f}:{ln}: #define {macro} before {header}, which {early[0]} includes earlier without it')
                seen = set()
                for n, kind, det, ln, local in names:
                    if kind == 'using namespace':
                        report.append(f'  {f}:{ln}: using namespace {n} at file scope'); continue
                    key = (n, det) if n.startswith('operator') else n
                    if key in seen: continue
                    seen.add(key)
                    per[key].append((f, kind, det, ln, local))
                    if local and len(fl) > 1 and kind in ('fn', 'type', 'var', 'enumerator') and n in hnames and not n.startswith('operator'):
                        mine = closure(os.path.join(d, f))
                        for g in fl:
                            if g == f: continue
                            gp = os.path.join(d, g)
                            hs = sorted(h for h in closure(gp) if h in hnames[n] and h not in mine)
                            if hs:
                                report.append(f'  {f}:{ln}: file-local {kind} {n}; {g} includes {hs[0]}, which declares {n} too')
                                break
                for m, (ln, body) in defs.items():
                    if m not in undefs:
                        report.append(f'  {f}:{ln}: #define {m} without #undef')
            for key, v in sorted(per.items(), key=lambda kv: str(kv[0])):
                if len(v) < 2: continue
                kinds = {k for _, k, _, _, _ in v}; dets = {dd for _, _, dd, _, _ in v}
                if kinds <= {'alias'} and len(dets) == 1: continue
                if kinds <= {'nsalias'} and len(dets) == 1: continue
                if kinds <= {'using-decl'} and len(dets) == 1: continue
                # External functions: one signature twice fails the link; other
                # signatures are overloads their headers declare anyway.
                if all(not local for *_, local in v) and kinds <= {'fn'}: continue
                if kinds <= {'using-decl', 'fn'} and all(k == 'using-decl' or not local for _, k, _, _, local in v): continue
                if key in SYSTEM_OVERLOADS: continue
                name = key if isinstance(key, str) else ' '.join(key)
                dups.append({'dir': rel, 'group': gname, 'name': name, 'files': [[f, k, ln, local] for f, k, _, ln, local in v]})
                report.append(f'  {name}: ' + ', '.join(f'{f}:{ln} ({k})' for f, k, _, ln, _ in v))
            if report:
                print(f'{rel} [{gname}]'); print('\n'.join(report)); total += len(report)
print(f'{total} findings', file=sys.stderr)
if os.environ.get('CLASH_JSON'):
    import json; json.dump(dups, open(os.environ['CLASH_JSON'], 'w'), indent=1)
sys.exit(1 if total else 0)
