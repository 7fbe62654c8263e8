/* The system driver, in place of the library's Unix one (and its X11 window):
 * the game in one thread of a page, its screen the page's canvas (RGBA, so
 * the desktop's depth is 32), its message box a dialog of the page, its
 * program named by the page, and the drivers of this folder as the lists the
 * library picks from. */
#include <string.h>
#include <emscripten.h>
#include "web.h"

/* The page shows the text in its dialog, and the game sleeps until its OK is
 * clicked (the page's Module.message returns a promise). With no page (node)
 * the text goes to the output, as the library's own does with no box. */
EM_ASYNC_JS(void, pagemessage, (const char *text), {
   if (Module.message) await Module.message(UTF8ToString(text));
   else out(UTF8ToString(text));
});

/* The library shut down: the page says the game is over. */
EM_JS(void, pageended, (void), {
   if (Module.ended) Module.ended();
});

static int web_init(void)
{
   os_type = OSTYPE_UNIX;
   os_multitasking = TRUE;
   return 0;
}

static void web_exit(void)
{
   pageended();
}

static void web_message(AL_CONST char *msg)
{
   char text[ALLEGRO_MESSAGE_SIZE];
   /* The page's text is UTF-8; the library's own may be another format. */
   do_uconvert(msg, U_CURRENT, text, U_UTF8, sizeof text);
   pagemessage(text);
}

/* The program's name, in the folder of its files, is the page's to give
 * (Module.thisProgram: emscripten's argv[0]), as a desktop's launcher starts
 * a program by its name. */
EM_JS(void, pageprogram, (char *output, int size), {
   stringToUTF8(thisProgram, output, size);
});

static void web_executable_name(char *output, int size)
{
   pageprogram(output, size);
}

static int web_desktop_depth(void)
{
   return 32;
}

static int web_desktop_resolution(int *width, int *height)
{
   *width = EM_ASM_INT({ return typeof screen == 'object' ? screen.width : 0; });
   *height = EM_ASM_INT({ return typeof screen == 'object' ? screen.height : 0; });
   return *width > 0 ? 0 : -1;
}

SYSTEM_DRIVER system_web = {
   SYSTEM_WEB, empty_string, empty_string, "Web page",
   web_init, web_exit, web_executable_name,
   NULL, NULL, NULL,                /* find_resource, window title, close button */
   web_message, NULL,               /* message, assert */
   NULL, NULL,                      /* console state */
   NULL, NULL, NULL, NULL, NULL,    /* bitmaps: the library's own */
   NULL, NULL, NULL,                /* palette, vtable */
   NULL, NULL,                      /* display switching */
   web_desktop_depth, web_desktop_resolution,
   NULL, NULL,                      /* safe mode, yield */
   NULL, NULL, NULL, NULL,          /* no threads, no mutexes */
   NULL, NULL, NULL, NULL, NULL, NULL, NULL
};

_DRIVER_INFO _system_driver_list[] = {
   { SYSTEM_WEB,  &system_web,  TRUE },
   { SYSTEM_NONE, &system_none, FALSE },
   { 0, NULL, 0 }
};

_DRIVER_INFO _timer_driver_list[] = {
   { TIMER_WEB, &timer_web, TRUE },
   { 0, NULL, 0 }
};

_DRIVER_INFO _keyboard_driver_list[] = {
   { KEYBOARD_WEB, &keyboard_web, TRUE },
   { 0, NULL, 0 }
};

_DRIVER_INFO _mouse_driver_list[] = {
   { 0, NULL, 0 }
};

BEGIN_JOYSTICK_DRIVER_LIST
END_JOYSTICK_DRIVER_LIST

BEGIN_GFX_DRIVER_LIST
   { GFX_WEB, &gfx_web, TRUE },
END_GFX_DRIVER_LIST

BEGIN_DIGI_DRIVER_LIST
   { DIGI_WEB, &digi_web, TRUE },
END_DIGI_DRIVER_LIST

/* The MIDI driver list is in midi.c. */
