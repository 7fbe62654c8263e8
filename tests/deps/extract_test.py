#!/usr/bin/python3
"""What commands.py finds in a line of code: a command it misses would pass
unchecked, so each way a script runs a program has its row."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import commands  # noqa: E402

shell = [
    ("plain, piped and substituted", 'n=$(grep -c a <(sort f) | wc -l) && xdotool key a',
     {"grep", "sort", "wc", "xdotool"}),
    ("through programs that run their arguments",
     "timeout -k 1 5 env -u X A=1 nice -n 5 stdbuf -oL sox in out; exec pactl info; find . -exec wc -l {} +",
     {"timeout", "env", "nice", "stdbuf", "sox", "pactl", "find", "wc"}),
    ("asked for, not run", "command -v wmctrl >/dev/null || exit 0", set()),
    ("a function that runs its arguments after a shift",
     'check() { local what=$1; shift; if "$@"; then echo ok; fi; }\ncheck "it holds" cmp -s a b', {"cmp"}),
    ("a function that runs none, and one that runs its first argument",
     'quit() { xdotool key Escape; }\nquit now\nrun() { "$@"; }\nrun aplay x', {"xdotool", "aplay"}),
    ("an array run as a command, and one left empty before it",
     'rec=(env PIPEWIRE_NODE=x pw-record -); sudo=(); a=("${a[@]}")\n'
     '"${rec[@]}" out\n"${sudo[@]}" apt-get x; "${a[@]}"',
     {"env", "pw-record", "apt-get"}),
    ("code in strings", "trap 'rm -f x' EXIT; trap - EXIT; bash -c 'pactl info'; eval 'parec -d x'",
     {"rm", "bash", "pactl", "parec"}),
    ("built programs, the project's files, builtins, keywords",
     '"$GAME" -x; "$here/tool.sh"; ./make; read -r x; printf x; time wait; [[ -n $x ]]', set()),
    ("an absolute path outside the tree", "/usr/bin/python3 -c pass", {"/usr/bin/python3"}),
    ("an associative array's key that is no arithmetic", 'a[$x@$y]=1; ffmpeg -i "${a[$x@$y]}"', {"ffmpeg"}),
]

others = [
    ("Python's subprocess", "made.py",
     'import subprocess, os\nsubprocess.run(["timeout", "9", "espeak-ng", "-w", o])\n'
     'subprocess.check_output("convert a b", shell=True)\nos.system("identify x")\nsubprocess.run([tool, "x"])\n',
     {"timeout", "espeak-ng", "convert", "identify"}),
    ("C code", "tool.cpp",
     'std::system("xwd -root > x");\nFILE *f = popen("pactl list", "r");\nexeclp("xmessage", "xmessage", NULL);\n'
     'posix_spawnp(&pid, "aplay", NULL, NULL, argv, environ);\nsystem_driver->init();\n',
     {"xwd", "pactl", "xmessage", "aplay"}),
    ("a script's interpreter", "run.py", "#!/usr/bin/env python3\nprint(1)\n", {"/usr/bin/env", "python3"}),
    ("a test's command, through the harness's runner", "CMakeLists.txt",
     "add_executable(rules_test x.cpp)\nadd_test(NAME a COMMAND rules_test)\n"
     "add_test(NAME b COMMAND ${xrun} bash ${CMAKE_CURRENT_SOURCE_DIR}/x.sh)\n"
     "add_test(NAME c COMMAND appstreamcli validate x)\nadd_test(NAME d COMMAND ${xrun} $<TARGET_FILE:soak>)\n",
     {"bash", "appstreamcli"}),
]


class Found(unittest.TestCase):
    def setUp(self):
        for held in (commands.found, commands.functions, commands.runsargs, commands.arrays, commands.calls):
            held.clear()
        commands.runsargs["xrun"] = 0  # tests/harness/xrun runs "$@"

    def test_shell(self):
        for what, code, want in shell:
            with self.subTest(what):
                self.setUp()
                commands.script(code, "case.sh")
                commands.judgeall()
                self.assertEqual(set(commands.found), want)

    def test_other_code(self):
        for what, name, code, want in others:
            with self.subTest(what), tempfile.TemporaryDirectory() as tmp:
                self.setUp()
                path = os.path.join(tmp, name)
                with open(path, "w") as f:
                    f.write(code)
                if name.endswith(".cpp"):
                    commands.ccode(path)
                elif name == "CMakeLists.txt":
                    commands.cmake(path, {"rules_test"})
                else:
                    commands.python(path)
                    if code.startswith("#!"):
                        commands.shebang(path, code.splitlines()[0])
                commands.judgeall()
                self.assertEqual(set(commands.found), want)


if __name__ == "__main__":
    unittest.main()
