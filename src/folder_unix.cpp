// Gobbledot: the working folder's name where the system names files in bytes
// (an X11 desktop, a web page's file system), for the message that names it.
#include "gobbledot.h"

#include <unistd.h>
#include <cstdlib>

// The folder the game runs in, in the library's text format, however long:
// UTF-8 bytes here.
char *workfolder()
{
    char *bytes = getcwd(NULL, 0);
    if (!bytes)
        return NULL;
    int size = uconvert_size(bytes, U_UTF8, U_CURRENT);
    char *dir = (char *)malloc(size);
    if (dir)
        do_uconvert(bytes, U_UTF8, dir, U_CURRENT, size);
    free(bytes);
    return dir;
}
