/* The keyboard driver, in place of the library's X11 one: the page's key
 * events by their physical key (DOM KeyboardEvent.code) as the library's
 * scancodes. Every key held is released when the page loses focus or is
 * hidden, as it would never hear of their release. Its wait_for_input()
 * sleeps until a key goes down or up. */
#include <string.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include "web.h"

static const struct { const char *code; int scancode; } codes[] = {
   {"Escape", KEY_ESC}, {"Space", KEY_SPACE}, {"Enter", KEY_ENTER}, {"Tab", KEY_TAB},
   {"Backspace", KEY_BACKSPACE}, {"ArrowLeft", KEY_LEFT}, {"ArrowRight", KEY_RIGHT},
   {"ArrowUp", KEY_UP}, {"ArrowDown", KEY_DOWN}, {"ShiftLeft", KEY_LSHIFT},
   {"ShiftRight", KEY_RSHIFT}, {"ControlLeft", KEY_LCONTROL}, {"ControlRight", KEY_RCONTROL},
   {"AltLeft", KEY_ALT}, {"AltRight", KEY_ALTGR}, {"Insert", KEY_INSERT}, {"Delete", KEY_DEL},
   {"Home", KEY_HOME}, {"End", KEY_END}, {"PageUp", KEY_PGUP}, {"PageDown", KEY_PGDN},
   {"Minus", KEY_MINUS}, {"Equal", KEY_EQUALS}, {"BracketLeft", KEY_OPENBRACE},
   {"BracketRight", KEY_CLOSEBRACE}, {"Semicolon", KEY_COLON}, {"Quote", KEY_QUOTE},
   {"Backquote", KEY_TILDE}, {"Backslash", KEY_BACKSLASH}, {"Comma", KEY_COMMA},
   {"Period", KEY_STOP}, {"Slash", KEY_SLASH}, {"CapsLock", KEY_CAPSLOCK},
   {"NumpadEnter", KEY_ENTER_PAD},
};

static int scancodeof(const char *code)
{
   unsigned i;
   if (!strncmp(code, "Key", 3) && code[3] >= 'A' && code[3] <= 'Z' && !code[4])
      return KEY_A + code[3] - 'A';
   if (!strncmp(code, "Digit", 5) && code[5] >= '0' && code[5] <= '9' && !code[6])
      return KEY_0 + code[5] - '0';
   if (!strncmp(code, "Numpad", 6) && code[6] >= '0' && code[6] <= '9' && !code[7])
      return KEY_0_PAD + code[6] - '0';
   if (code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
      int n = atoi(code + 1);
      if (n >= 1 && n <= 12)
         return KEY_F1 + n - 1;
   }
   for (i = 0; i < sizeof codes / sizeof codes[0]; i++)
      if (!strcmp(code, codes[i].code))
         return codes[i].scancode;
   return 0;
}

EM_JS(void, pagekeywake, (void), {
   var wake = Module.webKeyWait;
   Module.webKeyWait = null;
   if (wake) wake();
});

static EM_BOOL keyevent(int type, const EmscriptenKeyboardEvent *e, void *data)
{
   int scancode = scancodeof(e->code);
   (void)data;
   if (!scancode)
      return EM_FALSE;   /* the page's own keys stay the page's */
   web_feed_timers();
   if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
      int ascii = 0;
      if (e->key[0] && !e->key[1])
         ascii = (unsigned char)e->key[0];
      else if (scancode == KEY_ESC) ascii = 27;
      else if (scancode == KEY_ENTER || scancode == KEY_ENTER_PAD) ascii = 13;
      else if (scancode == KEY_BACKSPACE) ascii = 8;
      else if (scancode == KEY_TAB) ascii = 9;
      _handle_key_press(ascii, scancode);
   }
   else {
      _handle_key_release(scancode);
   }
   pagekeywake();
   return EM_FALSE;   /* the page keeps from the browser only the keys its game reads */
}

static void releaseall(void)
{
   int k, any = 0;
   for (k = 1; k < KEY_MAX; k++)
      if (key[k]) {
         _handle_key_release(k);
         any = 1;
      }
   if (any)
      pagekeywake();
}

static EM_BOOL focusevent(int type, const EmscriptenFocusEvent *e, void *data)
{
   (void)type; (void)e; (void)data;
   releaseall();
   return EM_FALSE;
}

static EM_BOOL visibilityevent(int type, const EmscriptenVisibilityChangeEvent *e, void *data)
{
   (void)type; (void)data;
   if (e->hidden)
      releaseall();
   return EM_FALSE;
}

/* With no page (node runs the game with none) there are no key events. */
static void listen(int on)
{
   const char *page = EMSCRIPTEN_EVENT_TARGET_WINDOW;
   if (!EM_ASM_INT({ return typeof window == 'object' && typeof document == 'object'; }))
      return;
   emscripten_set_keydown_callback(page, NULL, EM_FALSE, on ? keyevent : NULL);
   emscripten_set_keyup_callback(page, NULL, EM_FALSE, on ? keyevent : NULL);
   emscripten_set_blur_callback(page, NULL, EM_FALSE, on ? focusevent : NULL);
   emscripten_set_visibilitychange_callback(NULL, EM_FALSE, on ? visibilityevent : NULL);
}

static int web_init(void)
{
   listen(1);
   return 0;
}

static void web_exit(void)
{
   listen(0);
}

EM_ASYNC_JS(void, pagekeywait, (void), {
   await new Promise(function (resolve) { Module.webKeyWait = resolve; });
});

static void web_wait_for_input(void)
{
   pagekeywait();
}

KEYBOARD_DRIVER keyboard_web = {
   KEYBOARD_WEB, empty_string, empty_string, "Page keys",
   TRUE,   /* the page repeats a held key itself */
   web_init, web_exit,
   NULL, NULL, NULL,
   web_wait_for_input, NULL,
   NULL, NULL
};
