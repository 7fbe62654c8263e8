// LD_PRELOAD library: a stand-in for the X server's Present extension, for the
// cases a real Xvfb cannot show. Xvfb always has the extension (it refuses
// "-extension Present") and answers every request for a vblank at once, even
// for an unmapped window.
//   GOBBLEDOT_NOPRESENT=1     the server has no Present extension;
//   GOBBLEDOT_WITHHOLD=FILE   while FILE exists, no request for a vblank
//                             reaches the server, so none is answered;
//   GOBBLEDOT_LAG=FILE        while FILE exists, each request reaches the
//                             server one request late: the answer that comes
//                             while a frame waits is the one to the frame
//                             before.
#include <X11/extensions/Xpresent.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

extern "C" Bool XPresentQueryExtension(Display *d, int *op, int *event, int *error)
{
    if (getenv("GOBBLEDOT_NOPRESENT"))
        return False;
    auto real = (Bool(*)(Display *, int *, int *, int *))dlsym(RTLD_NEXT, "XPresentQueryExtension");
    return real(d, op, event, error);
}

struct request_t {
    Display *d;
    Window w;
    uint32_t serial;
    uint64_t msc, divisor, remainder;
};

static bool there(const char *var)
{
    const char *file = getenv(var);
    return file && access(file, F_OK) == 0;
}

extern "C" void XPresentNotifyMSC(Display *d, Window w, uint32_t serial, uint64_t msc, uint64_t divisor,
                                  uint64_t remainder)
{
    auto real = (void (*)(Display *, Window, uint32_t, uint64_t, uint64_t, uint64_t))dlsym(RTLD_NEXT,
                                                                                         "XPresentNotifyMSC");
    static request_t held;  // a request made while lagging, not yet sent
    if (there("GOBBLEDOT_WITHHOLD"))
        return;
    if (held.d)
        real(held.d, held.w, held.serial, held.msc, held.divisor, held.remainder);
    held.d = NULL;
    if (there("GOBBLEDOT_LAG"))
        held = {d, w, serial, msc, divisor, remainder};
    else
        real(d, w, serial, msc, divisor, remainder);
}
