/* A sound driver for Wine, for the tests only: Wine's own PulseAudio driver
 * for the digital sound (midipipe.def forwards its calls there), and one MIDI
 * out device, the one the MIDI mapper and the library reach, that writes every
 * MIDI byte into the pipe named by MIDIPIPE (a path Wine can open), where a
 * synthesiser on the same sound server reads them. Wine's winmm loads MIDI
 * devices only from the driver its sound devices come from, so the MIDI device
 * cannot sit in a driver of its own. */
#include <windows.h>
#include <mmsystem.h>
#include <mmddk.h>

/* winmm's, which the headers leave out. */
BOOL WINAPI DriverCallback(DWORD_PTR cb, DWORD flags, HDRVR dev, DWORD msg, DWORD_PTR user, DWORD_PTR p1, DWORD_PTR p2);

static HANDLE out = INVALID_HANDLE_VALUE;
static MIDIOPENDESC desc;
static DWORD cbflags;

static void tell(UINT msg, DWORD_PTR p1)
{
    DriverCallback(desc.dwCallback, cbflags, (HDRVR)desc.hMidi, msg, desc.dwInstance, p1, 0);
}

static DWORD put(const void *bytes, DWORD n)
{
    DWORD done;
    if (out == INVALID_HANDLE_VALUE) return MIDIERR_NODEVICE;
    return WriteFile(out, bytes, n, &done, NULL) && done == n ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

static DWORD length(BYTE status)
{
    if (status < 0xf0) return (status & 0xe0) == 0xc0 ? 2 : 3;
    return status == 0xf2 ? 3 : status == 0xf1 || status == 0xf3 ? 2 : 1;
}

/* A short message packed in a DWORD, as long as its status byte says; one
 * without a status byte runs on with the last one, as Windows allows. */
static DWORD shortmsg(DWORD msg)
{
    static BYTE running;
    BYTE b[3] = {msg & 0xff, (msg >> 8) & 0xff, (msg >> 16) & 0xff};
    if (b[0] >= 0x80) {
        if (b[0] < 0xf8) running = b[0] < 0xf0 ? b[0] : 0;
        return put(b, length(b[0]));
    }
    if (!running) return MMSYSERR_INVALPARAM;
    return put(b, length(running) - 1);
}

static DWORD openpipe(MIDIOPENDESC *d, DWORD flags)
{
    WCHAR path[MAX_PATH];
    if (out != INVALID_HANDLE_VALUE) return MMSYSERR_ALLOCATED;
    if (!GetEnvironmentVariableW(L"MIDIPIPE", path, MAX_PATH)) return MMSYSERR_ERROR;
    out = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    if (out == INVALID_HANDLE_VALUE) return MMSYSERR_ERROR;
    desc = *d;
    cbflags = HIWORD(flags & CALLBACK_TYPEMASK);
    tell(MOM_OPEN, 0);
    return MMSYSERR_NOERROR;
}

/* As a GS synthesiser does on a reset: every note and controller off. */
static DWORD reset(void)
{
    BYTE c;
    for (c = 0; c < 16; c++) {
        BYTE off[6] = {0xb0 | c, 123, 0, 0xb0 | c, 121, 0};
        DWORD r = put(off, sizeof off);
        if (r) return r;
    }
    return MMSYSERR_NOERROR;
}

__declspec(dllexport) DWORD WINAPI modMessage(UINT dev, UINT msg, DWORD_PTR user, DWORD_PTR p1, DWORD_PTR p2)
{
    (void)user;
    switch (msg) {
    case DRVM_INIT:
    case DRVM_EXIT:
    case DRVM_ENABLE:
    case DRVM_DISABLE:
        return MMSYSERR_NOERROR;
    case MODM_GETNUMDEVS:
        return 1;
    }
    if (dev != 0) return MMSYSERR_BADDEVICEID;
    switch (msg) {
    case MODM_GETDEVCAPS: {
        MIDIOUTCAPSW caps = {0};
        caps.wMid = 0xff;
        caps.wPid = 1;
        caps.vDriverVersion = 0x100;
        lstrcpyW(caps.szPname, L"Test MIDI out");
        caps.wTechnology = MOD_SWSYNTH;
        caps.wVoices = 64;
        caps.wNotes = 64;
        caps.wChannelMask = 0xffff;
        memcpy((void *)p1, &caps, min(p2, sizeof caps));
        return MMSYSERR_NOERROR;
    }
    case MODM_OPEN:
        return openpipe((MIDIOPENDESC *)p1, (DWORD)p2);
    case MODM_CLOSE:
        if (out == INVALID_HANDLE_VALUE) return MMSYSERR_ERROR;
        CloseHandle(out);
        out = INVALID_HANDLE_VALUE;
        tell(MOM_CLOSE, 0);
        return MMSYSERR_NOERROR;
    case MODM_DATA:
        return shortmsg((DWORD)p1);
    case MODM_LONGDATA: {
        MIDIHDR *h = (MIDIHDR *)p1;
        DWORD r;
        if (!(h->dwFlags & MHDR_PREPARED)) return MIDIERR_UNPREPARED;
        r = put(h->lpData, h->dwBufferLength);
        h->dwFlags = (h->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
        tell(MOM_DONE, (DWORD_PTR)h);
        return r;
    }
    case MODM_RESET:
        return reset();
    }
    /* Preparing headers, volume and the rest: winmm's own handling, or none. */
    return MMSYSERR_NOTSUPPORTED;
}

__declspec(dllexport) LRESULT WINAPI DriverProc(DWORD_PTR id, HDRVR drv, UINT msg, LPARAM p1, LPARAM p2)
{
    switch (msg) {
    case DRV_LOAD:
    case DRV_FREE:
    case DRV_OPEN:
    case DRV_CLOSE:
    case DRV_ENABLE:
    case DRV_DISABLE:
        return 1;
    }
    return DefDriverProc(id, drv, msg, p1, p2);
}
