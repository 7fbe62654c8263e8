/* A test double for Wine, for the tests only: Wine's own ALSA sound driver
 * (novblank.def forwards its calls there), loaded into the game as Wine's
 * sound driver is, which on its first use makes DirectDraw's retrace wait
 * return at once, as some displays' drivers do. The library's vsync() asks an
 * IDirectDraw2 for it; every such object of the process shares one table of
 * calls, so the slot is changed there. */
#define COBJMACROS
#include <windows.h>
#include <ddraw.h>

static HRESULT WINAPI nowait(IDirectDraw2 *dd, DWORD flags, HANDLE event)
{
    (void)dd, (void)flags, (void)event;
    return DD_OK;
}

static void retracewaitsnot(void)
{
    typedef HRESULT(WINAPI * create_t)(GUID *, IDirectDraw **, IUnknown *);
    HMODULE ddraw = LoadLibraryA("ddraw.dll");
    create_t create = ddraw ? (create_t)(void *)GetProcAddress(ddraw, "DirectDrawCreate") : NULL;
    IDirectDraw *dd1;
    IDirectDraw2 *dd2;
    DWORD was;
    if (!create || create(NULL, &dd1, NULL) != DD_OK)
        return;
    if (IDirectDraw_QueryInterface(dd1, &IID_IDirectDraw2, (void **)&dd2) == DD_OK) {
        void *slot = &dd2->lpVtbl->WaitForVerticalBlank;
        if (VirtualProtect(slot, sizeof(void *), PAGE_READWRITE, &was)) {
            dd2->lpVtbl->WaitForVerticalBlank = nowait;
            VirtualProtect(slot, sizeof(void *), was, &was);
        }
        IDirectDraw2_Release(dd2);
    }
    IDirectDraw_Release(dd1);
}

/* Wine's sound devices ask each driver for its priority first, in the game's
 * thread and before its window opens. */
int WINAPI GetPriority(void)
{
    typedef int(WINAPI * priority_t)(void);
    static int done;
    HMODULE alsa = LoadLibraryA("winealsa.drv");
    priority_t priority = alsa ? (priority_t)(void *)GetProcAddress(alsa, "GetPriority") : NULL;
    if (!done++)
        retracewaitsnot();
    return priority ? priority() : 0;
}
