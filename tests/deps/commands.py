#!/usr/bin/python3
"""commands.py TOP [--all]: every program the tests, tools and benchmarks run
must come from a package that `tools/deps.sh test` installs, or from one that
those pull in (Depends and Pre-Depends, all the way down), or from the base of
every Debian machine: the packages marked Essential or of Priority required
(coreutils, bash, grep, sed...), which a fresh Debian has before anything is
installed. Prints each command that comes from none of them, one a line, and
fails; --all also lists every command found, with its package.

Read are the shell scripts under tests/, tools/, bench/, debian/tests/ and .ci/
(parsed by shfmt, so that a command is a word in command position, not a guess),
the code the tools table runs, the commands of Python's subprocess and os
calls, the programs C and C++ code starts (system, popen, exec..., posix_spawn)
and each add_test's COMMAND. Not external: the scripts' own functions, files
of the project, words that are variables (the path of a built program, a
command chosen at run time), shell builtins and keywords."""
import ast
import json
import os
import re
import shutil
import subprocess
import sys
from collections import defaultdict

top = os.getcwd()
roots = ["tests", "tools", "bench", "debian/tests", ".ci"]

# Programs that run the rest of their arguments as a command: the options
# that take a value, and how many plain arguments come before the command.
wrappers = {
    "exec": ({"-a"}, 0), "command": (set(), 0), "env": ({"-u", "--unset", "-C", "--chdir"}, 0),
    "timeout": ({"-k", "--kill-after", "-s", "--signal"}, 1), "nice": ({"-n"}, 0),
    "nohup": (set(), 0), "setsid": (set(), 0), "stdbuf": ({"-i", "-o", "-e"}, 0),
    "taskset": (set(), 1), "chrt": (set(), 1), "ionice": ({"-c", "-n"}, 0),
    "xargs": ({"-I", "-n", "-P", "-d", "-L", "-s", "-E", "-a"}, 0),
    "sudo": ({"-u", "-g"}, 0), "valgrind": (set(), 0), "strace": ({"-o", "-e", "-p"}, 0),
    "dbus-run-session": ({"--config-file", "--dbus-daemon"}, 0), "xvfb-run": ({"-n", "-s", "-f", "-e"}, 0),
}
shells = {"bash", "sh", "dash"}
# Commands no package of tools/deps.sh can bring, with why they need none.
needless = {"sudo": "the scripts ask for root through it only when not run as root (deps.sh, allegro-source.sh; the deps tests that hold apt's locks skip without it)"}
builtins = set(subprocess.run(["bash", "-c", "compgen -b; compgen -k"], capture_output=True,
                              text=True, check=True).stdout.split())

found = defaultdict(list)  # command -> where it is run
functions = set()          # the scripts' own functions
runsargs = {}              # function or project script -> arguments shifted off before "$@" runs
calls = []                 # (words, where) of every shell command, judged once all functions are known
arrays = defaultdict(list) # array -> (words, where) of each assignment, for "${array[@]}" run as a command


def read(path):
    with open(path, errors="replace") as f:
        return f.read()


def shfmt(code, where):
    # shfmt reads an array's subscript as arithmetic, which a key like
    # $who@$setting is not; quoted, it is the same key to bash.
    code = re.sub(r"(?<=\w)\[([^]\"'\s]+@[^]\"'\s]*)\]", r'["\1"]', code)
    r = subprocess.run(["shfmt", "--to-json", "-ln", "bash"], input=code, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"{where}: shfmt cannot parse it: {r.stderr.strip()}")
    return json.loads(r.stdout)


def literal(word):
    """A word's text when no part of it is expanded, else None."""
    text = ""
    for p in word.get("Parts", []):
        if p["Type"] in ("Lit", "SglQuoted"):
            text += p["Value"]
        elif p["Type"] == "DblQuoted" and all(q["Type"] == "Lit" for q in p.get("Parts", [])):
            text += "".join(q["Value"] for q in p.get("Parts", []))
        else:
            return None
    return text


def tail(word):
    """The literal end of a word ("$here/../harness/xrun" ends in /xrun)."""
    parts = word.get("Parts", [])
    if parts and parts[-1]["Type"] == "Lit":
        return parts[-1]["Value"]
    if parts and parts[-1]["Type"] == "DblQuoted":
        inner = parts[-1].get("Parts", [])
        if inner and inner[-1]["Type"] == "Lit":
            return inner[-1]["Value"]
    return ""


def isargs(word):
    """"$@" in command position."""
    parts = word.get("Parts", [])
    if len(parts) == 1 and parts[0]["Type"] == "DblQuoted":
        parts = parts[0].get("Parts", [])
    return len(parts) == 1 and parts[0]["Type"] == "ParamExp" and parts[0]["Param"]["Value"] == "@" \
        and not parts[0].get("Slice") and not parts[0].get("Index")


def arrayof(word):
    """The array of "${array[@]}"."""
    parts = word.get("Parts", [])
    if len(parts) == 1 and parts[0]["Type"] == "DblQuoted":
        parts = parts[0].get("Parts", [])
    if len(parts) == 1 and parts[0]["Type"] == "ParamExp" and parts[0].get("Index") \
            and literal(parts[0]["Index"]) in ("@", "*"):
        return parts[0]["Param"]["Value"]
    return None


def walk(node, where, scope):
    """Notes every command, function and "$@" runner of a parsed script."""
    if isinstance(node, list):
        for n in node:
            walk(n, where, scope)
        return
    if not isinstance(node, dict):
        return
    if node.get("Type") == "FuncDecl":
        name = node["Name"]["Value"]
        functions.add(name)
        body = {"shifts": 0, "runs": False}
        walk(node["Body"], where, body)
        if body["runs"]:
            runsargs[name] = body["shifts"]
        return
    if "Name" in node and "Array" in node and not node.get("Append"):
        line = where[1] + node.get("Pos", {}).get("Line", 1) - 1
        arrays[node["Name"]["Value"]].append(([e["Value"] for e in node["Array"].get("Elems", []) if "Value" in e],
                                              f"{where[0]}:{line}"))
    if node.get("Type") == "CallExpr" and node.get("Args"):
        words = node["Args"]
        first = literal(words[0])
        if first == "shift":
            n = literal(words[1]) if len(words) > 1 else "1"
            scope["shifts"] += int(n) if n and n.isdigit() else 1
        if isargs(words[0]):
            scope["runs"] = True
        calls.append((words, f"{where[0]}:{where[1] + node['Pos']['Line'] - 1}"))
    for k, v in node.items():
        if k not in ("Pos", "End"):
            walk(v, where, scope)


def script(code, path, line=1):
    scope = {"shifts": 0, "runs": False}
    walk(shfmt(code, f"{path}:{line}"), (path, line), scope)
    if scope["runs"] and line == 1:
        runsargs[os.path.basename(path)] = scope["shifts"]


def judge(words, where, within=()):
    """The external commands of one shell command, through the programs and
    functions that run their arguments."""
    i = 0
    while i < len(words):
        if arrayof(words[i]) in arrays:
            # What each assignment of the array puts first; when one leaves it
            # empty, the words after it are the command.
            array = arrayof(words[i])
            for elems, at in arrays[array] if array not in within else []:
                judge(elems or words[i + 1:], at if elems else where, within + (array,))
            return
        name = literal(words[i])
        runner = tail(words[i]).rsplit("/", 1)[-1]
        if name is None or "/" in name:
            if runner in runsargs and runner not in functions:
                i += 1 + runsargs[runner]
                continue
            if name and name.startswith("/") and not name.startswith(top + "/"):
                found[name].append(where)
            return
        if name in functions:
            if name not in runsargs:
                return
            i += 1 + runsargs[name]
            continue
        if name in shells:
            found[name].append(where)
            rest = [literal(w) for w in words[i + 1:]]
            if "-c" in rest and rest.index("-c") + 1 < len(rest) and rest[rest.index("-c") + 1]:
                script(rest[rest.index("-c") + 1], where.rsplit(":", 1)[0], int(where.rsplit(":", 1)[1]))
            return
        if name in ("trap", "eval"):
            code = literal(words[i + 1]) if len(words) > i + 1 else None
            if code and code != "-":
                script(code, where.rsplit(":", 1)[0], int(where.rsplit(":", 1)[1]))
            return
        if name == "find":
            found[name].append(where)
            for j in range(i + 1, len(words)):
                if literal(words[j]) in ("-exec", "-execdir", "-ok", "-okdir"):
                    judge(words[j + 1:], where, within)
            return
        if name in wrappers:
            opts, positional = wrappers[name]
            if name not in builtins:
                found[name].append(where)
            i += 1
            while i < len(words):
                w = literal(words[i]) or ""
                if w == "--":
                    i += 1
                    break
                if name == "command" and w in ("-v", "-V"):
                    return  # asks for a command, runs none
                if w.startswith("-") and w != "-":
                    i += 2 if w in opts else 1
                elif name == "env" and "=" in w:
                    i += 1
                else:
                    break
            i += positional
            continue
        if name not in builtins:
            found[name].append(where)
        return


def judgeall():
    """The commands of every script read so far, now that every function is
    known; those of code parsed meanwhile (trap, bash -c) as well."""
    n = 0
    while n < len(calls):
        judge(*calls[n])
        n += 1
    calls.clear()


def cmake(path, targets):
    """The program of each add_test's COMMAND."""
    text = re.sub(r"#[^\n]*", "", read(path))
    for m in re.finditer(r"add_test\s*\((.*?)\)\s*$", text, re.S | re.M):
        words = re.findall(r'"[^"]*"|[^\s"]+', m.group(1))
        if "COMMAND" not in words:
            continue
        rest = [w.strip('"') for w in words[words.index("COMMAND") + 1:]]
        line = text.count("\n", 0, m.start()) + 1
        for w in rest:
            name = re.sub(r"^\$\{(\w+)\}$", r"\1", w).rsplit("/", 1)[-1]
            if name in runsargs and name not in functions:
                continue
            if not w.startswith("$") and "/" not in w and w not in targets:
                found[w].append(f"{path}:{line}")
            break


def words(texts):
    """Words for judge from strings, None for one computed at run time."""
    return [{"Parts": [{"Type": "Lit", "Value": t}] if t is not None else [{"Type": "ParamExp"}]} for t in texts]


def python(path):
    tree = ast.parse(read(path), path)
    for node in ast.walk(tree):
        if not (isinstance(node, ast.Call) and isinstance(node.func, ast.Attribute)
                and isinstance(node.func.value, ast.Name) and node.args):
            continue
        module, fn, arg = node.func.value.id, node.func.attr, node.args[0]
        where = f"{path}:{node.lineno}"
        shell = any(k.arg == "shell" and getattr(k.value, "value", False) for k in node.keywords)
        text = lambda a: a.value if isinstance(a, ast.Constant) and isinstance(a.value, str) else None
        if module == "subprocess" and fn in ("run", "call", "check_call", "check_output", "Popen"):
            if isinstance(arg, (ast.List, ast.Tuple)):
                judge(words([text(a) for a in arg.elts]), where)
            elif text(arg) is not None:
                script(text(arg), path, node.lineno) if shell else judge(words([text(arg)]), where)
        elif module == "os" and text(arg) is not None:
            if fn in ("system", "popen"):
                script(text(arg), path, node.lineno)
            elif fn.startswith(("exec", "spawn")):
                judge(words([text(arg)]), where)


def ccode(path):
    text = read(path)
    line = lambda m: text.count("\n", 0, m.start()) + 1
    for m in re.finditer(r'(?<![\w.>])(system|popen)\s*\(\s*"((?:[^"\\]|\\.)*)"', text):
        script(m.group(2), path, line(m))
    for m in re.finditer(r'(?<![\w.>])(?:exec[lv]p?e?|posix_spawnp?\s*\([^,;]*,)\s*\(?\s*"([^"]+)"', text):
        judge(words([m.group(1)]), f"{path}:{line(m)}")


def shebang(path, first):
    """The interpreter, and the program that env finds for it."""
    interpreter = first[2:].split()
    judge(words(interpreter), f"{path}:1")
    if len(interpreter) > 1 and interpreter[0].endswith("/env"):
        judge(words(interpreter[1:]), f"{path}:1")


def readall():
    """Every file, by what it is: the shell first, so that its functions and
    runners are known to the rest."""
    kinds = defaultdict(list)
    for d, _, fs in sorted(w for r in roots for w in os.walk(r)):
        for f in sorted(fs):
            rel = os.path.join(d, f)
            if "/corpus/" in rel:
                continue
            with open(rel, "rb") as fd:
                first = fd.readline().decode(errors="replace").strip()
            if rel.endswith(".sh") or re.match(r"#!.*\b(ba)?sh\b", first):
                kinds["shell"].append((rel, first))
            elif rel.endswith(".py") or re.match(r"#!.*python", first):
                kinds["python"].append((rel, first))
            elif re.search(r"\.(c|cpp|h)$", rel):
                kinds["c"].append(rel)
            elif f == "CMakeLists.txt":
                kinds["cmake"].append(rel)
    for rel, first in kinds["shell"]:
        script(read(rel), rel)
        if first.startswith("#!"):
            shebang(rel, first)
    # The tools table's last field is shell code that its make script runs.
    for n, row in enumerate(read("tests/toolfiles/table").splitlines(), 1):
        if row.strip() and not row.startswith("#"):
            script(row.split("|", 4)[4], "tests/toolfiles/table", n)
    judgeall()
    for rel, first in kinds["python"]:
        python(rel)
        if first.startswith("#!"):
            shebang(rel, first)
    for rel in kinds["c"]:
        ccode(rel)
    judgeall()
    cmakes = kinds["cmake"] + ["CMakeLists.txt"]
    targets = {t for rel in cmakes for t in re.findall(r"add_executable\s*\(\s*([\w.-]+)", read(rel))}
    for rel in cmakes:
        cmake(rel, targets)


def provided():
    """Every package of the base, and what deps.sh installs with all it
    depends on, as installed here."""
    run = lambda *a: subprocess.run(a, capture_output=True, text=True, check=True).stdout
    listed = run("bash", "tools/deps.sh", "--list", "test").split()
    base = [p for p, essential, priority in (l.split("\t") for l in run(
        "dpkg-query", "-W", "-f", "${Package}\t${Essential}\t${Priority}\n").splitlines())
        if essential == "yes" or priority == "required"]
    tree = run("apt-cache", "depends", "--recurse", "--installed", "--no-recommends", "--no-suggests",
               "--no-conflicts", "--no-breaks", "--no-replaces", "--no-enhances", *listed, *base)
    return {l.strip("<>").split(":")[0] for l in tree.splitlines() if l and not l[0].isspace()}


def candidates(path):
    """The path and every file its links lead to, each also as dpkg may list
    it on a merged /usr (/bin/ls for /usr/bin/ls)."""
    seen = []
    while path and path not in seen:
        seen.append(path)
        path = os.path.join(os.path.dirname(path), os.readlink(path)) if os.path.islink(path) else None
    seen.append(os.path.realpath(seen[0]))
    out = []
    for p in seen:
        out.append(p)
        m = re.match(r"^/usr(/(s?bin|lib\w*)/.*)", p) or re.match(r"^(/(s?bin|lib\w*)/.*)", p)
        if m:
            out.append(m.group(1) if p.startswith("/usr/") else "/usr" + m.group(1))
    return list(dict.fromkeys(out))


def main():
    global top
    top = os.path.abspath(sys.argv[1])
    os.chdir(top)
    readall()
    closure = provided()
    # Found where a fresh Debian's PATH finds them: this machine's PATH may
    # put programs installed by hand (in /usr/local, a Python of one's own) first.
    path = "/usr/sbin:/usr/bin:/sbin:/bin:/usr/games"
    paths = {c: (c if c.startswith("/") else shutil.which(c, path=path)) for c in found if c not in needless}
    paths = {c: p for c, p in paths.items() if p and os.path.exists(p)}
    owners = defaultdict(set)
    everyfile = sorted({p for c in paths for p in candidates(paths[c])})
    for l in subprocess.run(["dpkg", "-S"] + everyfile, capture_output=True, text=True).stdout.splitlines():
        if ": " in l and not l.startswith("diversion"):
            pkgs, file = l.split(": ", 1)
            owners[file] |= {p.strip().split(":")[0] for p in pkgs.split(",")}

    unexplained, table = [], []
    for c in sorted(found):
        if c in needless:
            table.append(f"{c}\tnone: {needless[c]}")
            continue
        places = sorted(set(found[c]))
        where = ", ".join(places[:3]) + (" ..." if len(places) > 3 else "")
        pkgs = set().union(*(owners[p] for p in candidates(paths[c]))) if c in paths else set()
        if c not in paths:
            unexplained.append(f"{c}: not installed ({where})")
        elif pkgs & closure:
            table.append(f"{c}\t{', '.join(sorted(pkgs & closure))}")
        elif pkgs:
            unexplained.append(f"{c}: {paths[c]} is from {', '.join(sorted(pkgs))}, which tools/deps.sh test "
                               f"does not install ({where})")
        else:
            unexplained.append(f"{c}: {paths[c]} is from no package ({where})")
    if "--all" in sys.argv[2:]:
        print("\n".join(table))
    print(f"{len(found)} commands; {len(closure)} packages installed by tools/deps.sh test, "
          f"with what they depend on and the base")
    if unexplained:
        print("\n".join(unexplained))
        sys.exit(1)


if __name__ == "__main__":
    main()
