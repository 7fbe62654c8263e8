// lib.sh's check, within and fail for a C++ test that runs as a program of its
// own (a GoogleTest case has its EXPECTs): the same words on the output and the
// same meaning, so that a log reads the same whichever kind of test wrote it.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

// Set once any check missed: what main() returns.
inline int failed;

// miss WHAT: a check missed; the test goes on.
inline void miss(const std::string &what)
{
    printf("FAIL: %s\n", what.c_str());
    fflush(stdout);
    failed = 1;
}

// check(OK, WHAT): "ok: WHAT" or a miss; whether it held.
inline bool check(bool ok, const std::string &what)
{
    if (ok)
        printf("ok: %s\n", what.c_str());
    else
        miss(what);
    return ok;
}

// fail(WHAT): a miss that ends the test now, from any thread: at once, with
// no exit handlers, which a game stuck in its loop would hold up.
[[noreturn]] inline void fail(const std::string &what)
{
    miss(what);
    _exit(1);
}

// within(A, OP, B): the numbers stand so (OP one of < <= > >= == !=).
inline bool within(double a, const char *op, double b)
{
    if (!strcmp(op, "<")) return a < b;
    if (!strcmp(op, "<=")) return a <= b;
    if (!strcmp(op, ">")) return a > b;
    if (!strcmp(op, ">=")) return a >= b;
    if (!strcmp(op, "==")) return a == b;
    if (!strcmp(op, "!=")) return a != b;
    fail(std::string("within: no such comparison: ") + op);
}
