// e2etool: what the end-to-end tests need to read a running game from outside.
// It never touches the game: it reads screenshots (PPM pictures of the screen), the
// ALSA capture and the asset files, predicts the seed's draws with glibc's rand(),
// reads the sprites with the library's own loader, and uses the library's default
// palette and font as the reference for what the window shows.
//
//   e2etool predict SEED              first frame of a game seeded SEED:
//                                     "b1 X Y" .. "b4 X Y", "flower X Y", "heart X Y"
//   e2etool thrown SEED X Y           index N of the first pair of draws N, N+1 (counted
//                                     from 0) with rand()%windoww == X and rand()%windowh == Y
//   e2etool sprite SHOT BMP X Y       share of BMP's opaque pixels shown at X,Y
//   e2etool find SHOT BMP             "X Y SHARE" of every place BMP shows (share >= 0.9)
//   e2etool text SHOT X Y TEXT        "ink I stray S": share of TEXT's glyph pixels that
//                                     are black, and of the rest of its box that is black
//   e2etool white SHOT                share of white pixels
//   e2etool black SHOT                share of black pixels
//   e2etool differ SHOT1 SHOT2        number of pixels that differ
//   e2etool sound CAPTURE WAV         "T NCC LEFT RIGHT" of every place the sample is heard
//                                     (seconds, match, gain in each channel)
//   e2etool loudness CAPTURE FROM TO  RMS of the capture between two times (seconds)
//   e2etool pace WID SECS             "vblanks V frames F unseen U idle I": over SECS of
//                                     the live window WID, the display's vblanks for it
//                                     (X Present), the frames that landed on it
//                                     (XDamage), those that landed in a vblank interval
//                                     after another (never shown), and the vblanks
//                                     with no new frame
//   e2etool msc WID                   the display's vblank count for the window now
#include "../harness/vblanks.h"
#include "gobbledot.h"  // the window's size

#include <allegro.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xpresent.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

[[noreturn]] void die(const std::string &why)
{
    fprintf(stderr, "e2etool: %s\n", why.c_str());
    exit(2);
}

std::vector<uint8_t> slurp(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        die("cannot read " + file);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// ---------------------------------------------------------------------------
// Screenshots: the harness's PPM pictures of the screen (lib.sh's screenshot),
// as 0xRRGGBB pixels.
// ---------------------------------------------------------------------------
struct Shot {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t at(int x, int y) const { return px[(size_t)y * w + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

Shot readshot(const std::string &file)
{
    std::vector<uint8_t> d = slurp(file);
    Shot s;
    int maxval = 0, used = 0;
    std::string head(d.begin(), d.begin() + std::min<size_t>(d.size(), 64));
    if (sscanf(head.c_str(), "P6 %d %d %d%n", &s.w, &s.h, &maxval, &used) != 3 || maxval != 255 ||
        s.w <= 0 || s.h <= 0 || (size_t)used + 1 + (size_t)s.w * s.h * 3 > d.size())
        die(file + ": not a PPM picture of 8 bits a channel");
    const uint8_t *p = &d[used + 1];
    s.px.resize((size_t)s.w * s.h);
    for (uint32_t &v : s.px) {
        v = (uint32_t)p[0] << 16 | p[1] << 8 | p[2];
        p += 3;
    }
    return s;
}

const uint32_t WHITE = 0xffffff, BLACK = 0x000000;

// The colour that palette index i shows as in the game's 8-bit window.
uint32_t shown(int i)
{
    const RGB &c = default_palette[i];
    auto up = [](int v) { return (uint32_t)((v << 2) | (v >> 4)); };
    return up(c.r) << 16 | up(c.g) << 8 | up(c.b);
}

// A sprite as the window shows it: its opaque pixels with their colours.
struct Sprite {
    int w = 0, h = 0;
    struct Pixel {
        int x, y;
        uint32_t rgb;
    };
    std::vector<Pixel> px;
};

Sprite loadsprite(const std::string &file)
{
    BITMAP *b = load_bitmap(file.c_str(), NULL);
    if (!b)
        die("cannot load " + file);
    Sprite sp;
    sp.w = b->w;
    sp.h = b->h;
    for (int y = 0; y < b->h; y++)
        for (int x = 0; x < b->w; x++)
            if (int i = getpixel(b, x, y))
                sp.px.push_back({x, y, shown(i)});
    destroy_bitmap(b);
    return sp;
}

// Share of the sprite's opaque pixels (those inside the shot) shown as they should
// be; 0 as soon as more than the share `miss` of them are wrong.
double spriteshare(const Shot &s, const Sprite &sp, int x0, int y0, double miss = 1.0)
{
    int seen = 0, wrong = 0, most = (int)(miss * sp.px.size());
    for (const Sprite::Pixel &p : sp.px) {
        if (!s.inside(x0 + p.x, y0 + p.y))
            continue;
        seen++;
        if (s.at(x0 + p.x, y0 + p.y) != p.rgb && ++wrong > most)
            return 0.0;
    }
    return seen ? (double)(seen - wrong) / seen : 0.0;
}

// ---------------------------------------------------------------------------
// Sound: the capture is raw 44100 Hz stereo S16_LE; samples are PCM WAV files.
// Both are brought to 11025 Hz mono for matching.
// ---------------------------------------------------------------------------
const int RATE = 11025;

struct Stereo {
    std::vector<float> left, right;
};

Stereo readcapture(const std::string &file)
{
    std::vector<uint8_t> d = slurp(file);
    Stereo s;
    size_t frames = d.size() / 4, out = frames / 4;
    s.left.resize(out);
    s.right.resize(out);
    for (size_t i = 0; i < out; i++) {
        float l = 0, r = 0;
        for (int k = 0; k < 4; k++) {
            const uint8_t *p = &d[(4 * i + k) * 4];
            l += (int16_t)(p[0] | p[1] << 8) / 32768.0f;
            r += (int16_t)(p[2] | p[3] << 8) / 32768.0f;
        }
        s.left[i] = l / 4;
        s.right[i] = r / 4;
    }
    return s;
}

uint32_t le32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
uint16_t le16(const uint8_t *p) { return (uint16_t)(p[0] | p[1] << 8); }

std::vector<float> readwav(const std::string &file)
{
    std::vector<uint8_t> d = slurp(file);
    if (d.size() < 12 || memcmp(&d[0], "RIFF", 4) || memcmp(&d[8], "WAVE", 4))
        die(file + ": not a WAV file");
    int channels = 0, rate = 0, bits = 0;
    std::vector<float> mono;
    for (size_t p = 12; p + 8 <= d.size();) {
        uint32_t len = le32(&d[p + 4]);
        const uint8_t *c = &d[p + 8];
        if (p + 8 + len > d.size())
            len = (uint32_t)(d.size() - p - 8);
        if (!memcmp(&d[p], "fmt ", 4)) {
            channels = le16(c + 2);
            rate = (int)le32(c + 4);
            bits = le16(c + 14);
        } else if (!memcmp(&d[p], "data", 4)) {
            if (!channels || (bits != 8 && bits != 16))
                die(file + ": a WAV format this tool does not read");
            size_t frame = (size_t)channels * bits / 8;
            for (size_t f = 0; f + frame <= len; f += frame) {
                float sum = 0;
                for (int ch = 0; ch < channels; ch++)
                    sum += bits == 8 ? (c[f + ch] - 128) / 128.0f
                                     : (int16_t)le16(c + f + 2 * ch) / 32768.0f;
                mono.push_back(sum / channels);
            }
        }
        p += 8 + len + (len & 1);
    }
    if (mono.empty() || rate <= 0)
        die(file + ": no sound in it");
    // Linear resampling to the matching rate.
    std::vector<float> out;
    double step = (double)rate / RATE;
    for (double t = 0; t + 1 < mono.size(); t += step) {
        size_t i = (size_t)t;
        double f = t - i;
        out.push_back((float)(mono[i] * (1 - f) + mono[i + 1] * f));
    }
    return out;
}

// Every place where the sample is heard in the capture: normalised cross-correlation
// of the sample with the capture's mid signal, then the sample's gain in each channel
// there (a least-squares fit, which music or other sounds around it barely move).
void findsound(const Stereo &cap, const std::vector<float> &s)
{
    size_t n = s.size(), m = cap.left.size();
    if (m < n)
        return;
    std::vector<float> mid(m);
    std::vector<double> energy(m + 1, 0.0);
    for (size_t i = 0; i < m; i++) {
        mid[i] = (cap.left[i] + cap.right[i]) / 2;
        energy[i + 1] = energy[i] + (double)mid[i] * mid[i];
    }
    double ss = 0;
    for (float v : s)
        ss += (double)v * v;
    std::vector<float> ncc(m - n + 1, 0.0f);
    for (size_t t = 0; t + n <= m; t++) {
        double e = energy[t + n] - energy[t];
        if (e < 1e-9 * n)
            continue;
        double dot = 0;
        for (size_t k = 0; k < n; k++)
            dot += (double)mid[t + k] * s[k];
        ncc[t] = (float)(dot / std::sqrt(e * ss));
    }
    for (size_t t = 0; t < ncc.size(); t++) {
        if (ncc[t] < 0.5f)
            continue;
        size_t lo = t > n / 2 ? t - n / 2 : 0, hi = std::min(ncc.size(), t + n / 2 + 1);
        if (*std::max_element(ncc.begin() + lo, ncc.begin() + hi) > ncc[t] ||
            std::find_if(ncc.begin() + lo, ncc.begin() + t, [&](float v) { return v == ncc[t]; }) !=
                ncc.begin() + t)
            continue;
        double dl = 0, dr = 0;
        for (size_t k = 0; k < n; k++) {
            dl += (double)cap.left[t + k] * s[k];
            dr += (double)cap.right[t + k] * s[k];
        }
        printf("%.3f %.3f %.4f %.4f\n", (double)t / RATE, ncc[t], dl / ss, dr / ss);
    }
}

// ---------------------------------------------------------------------------
// The pace of a live window, against the display's own vblanks.
// ---------------------------------------------------------------------------
// The vblanks are asked for ahead, each by its number, so that the server puts
// each in the event stream at its moment however late this tool reads; every
// new frame comes in that same stream as one damage report (the game sends a
// frame's copies in one go), and its damage is taken away at once, so that the
// next frame reports again. The game's own answers come here too (every client
// that listens on a window hears them all), and a vblank begins at the first
// answer that tells it, the game's or this tool's: Xvfb times each request on a
// timer of its own, a millisecond apart, and a game woken by its own answer
// draws at once.
void pace(Window w, double secs)
{
    Display *d = XOpenDisplay(nullptr);
    int op, ev, err, dev, derr;
    if (!d || !XPresentQueryExtension(d, &op, &ev, &err) || !XDamageQueryExtension(d, &dev, &derr))
        die("no display with Present and Damage");
    const uint32_t mine = 0xf0000000u;
    const uint64_t ahead = 8;
    XPresentSelectInput(d, w, PresentCompleteNotifyMask);
    Damage damage = XDamageCreate(d, w, XDamageReportNonEmpty);
    XPresentNotifyMSC(d, w, mine, 0, 0, 0);  // answered at once with the vblank count now
    XFlush(d);
    uint64_t first = 0, last = 0, asked = 0;
    long frames = 0, inthis = 0, unseen = 0, idle = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(secs);
    while (std::chrono::steady_clock::now() < end) {
        if (!XPending(d)) {
            struct pollfd fd = {ConnectionNumber(d), POLLIN, 0};
            poll(&fd, 1, 100);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == dev + XDamageNotify) {
            XDamageSubtract(d, damage, None, None);
            XFlush(d);
            frames += first != 0;
            inthis++;
        } else if (e.type == GenericEvent && e.xcookie.extension == op && XGetEventData(d, &e.xcookie)) {
            auto *c = (XPresentCompleteNotifyEvent *)e.xcookie.data;
            if (e.xcookie.evtype == PresentCompleteNotify && (first || c->serial_number == mine)) {
                if (!first) {
                    first = last = asked = c->msc;
                    inthis = 0;
                }
                // Each vblank closes the interval before it.
                for (; last < c->msc; last++) {
                    idle += inthis == 0;
                    unseen += inthis > 1 ? inthis - 1 : 0;
                    inthis = 0;
                }
                for (; asked < last + ahead; asked++)
                    XPresentNotifyMSC(d, w, mine + 1, asked + 1, 0, 0);
                XFlush(d);
            }
            XFreeEventData(d, &e.xcookie);
        }
    }
    if (!first)
        die("no vblank came for the window");
    printf("vblanks %llu frames %ld unseen %ld idle %ld\n", (unsigned long long)(last - first), frames, unseen, idle);
    XCloseDisplay(d);
}

}  // namespace

int main(int argc, char **argv)
{
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        die("the library would not start");
    set_color_depth(8);
    std::vector<std::string> a(argv + 1, argv + argc);
    auto need = [&](size_t n) {
        if (a.size() != n)
            die("wrong number of arguments for " + (a.empty() ? std::string("(none)") : a[0]));
    };
    if (a.empty())
        die("no command");
    const std::string &cmd = a[0];

    if (cmd == "predict") {
        need(2);
        srand((unsigned)strtoul(a[1].c_str(), nullptr, 10));
        for (int i = 1; i <= 4; i++) {
            int x = rand() % windoww;
            int y = rand() % windowh;
            printf("b%d %d %d\n", i, x, y);
        }
        int fx = rand() % windoww;
        int fy = rand() % windowh;
        printf("flower %d %d\n", fx, fy);
        int hx = -50, hy = -50;
        if ((int16_t)(rand() % windoww) % 300 == 0) {
            hx = rand() % windoww;
            hy = rand() % windowh;
        }
        printf("heart %d %d\n", hx, hy);
    } else if (cmd == "thrown") {
        need(4);
        srand((unsigned)strtoul(a[1].c_str(), nullptr, 10));
        int x = atoi(a[2].c_str()), y = atoi(a[3].c_str());
        std::vector<int> r;
        for (int i = 0; i < 20000; i++)
            r.push_back(rand());
        for (int i = 0; i + 1 < (int)r.size(); i++)
            if (r[i] % windoww == x && r[i + 1] % windowh == y) {
                printf("%d\n", i);
                return 0;
            }
        return 1;
    } else if (cmd == "sprite") {
        need(5);
        Shot s = readshot(a[1]);
        printf("%.3f\n", spriteshare(s, loadsprite(a[2]), atoi(a[3].c_str()), atoi(a[4].c_str())));
    } else if (cmd == "find") {
        need(3);
        Shot s = readshot(a[1]);
        Sprite b = loadsprite(a[2]);
        for (int y = -b.h + 1; y < s.h; y++)
            for (int x = -b.w + 1; x < s.w; x++) {
                double share = spriteshare(s, b, x, y, 0.1);
                if (share >= 0.9)
                    printf("%d %d %.3f\n", x, y, share);
            }
    } else if (cmd == "text") {
        need(5);
        Shot s = readshot(a[1]);
        int x0 = atoi(a[2].c_str()), y0 = atoi(a[3].c_str());
        BITMAP *t = create_bitmap(text_length(font, a[4].c_str()), text_height(font));
        clear_to_color(t, 0);
        textout_ex(t, font, a[4].c_str(), 0, 0, 1, -1);
        int glyph = 0, ink = 0, rest = 0, stray = 0;
        for (int y = 0; y < t->h; y++)
            for (int x = 0; x < t->w; x++) {
                if (!s.inside(x0 + x, y0 + y))
                    continue;
                bool black = s.at(x0 + x, y0 + y) == BLACK;
                if (getpixel(t, x, y)) {
                    glyph++;
                    ink += black;
                } else {
                    rest++;
                    stray += black;
                }
            }
        printf("ink %.3f stray %.3f\n", glyph ? (double)ink / glyph : 0.0, rest ? (double)stray / rest : 0.0);
    } else if (cmd == "white" || cmd == "black") {
        need(2);
        Shot s = readshot(a[1]);
        uint32_t c = cmd == "white" ? WHITE : BLACK;
        printf("%.4f\n", (double)std::count(s.px.begin(), s.px.end(), c) / s.px.size());
    } else if (cmd == "differ") {
        need(3);
        Shot s = readshot(a[1]), t = readshot(a[2]);
        if (s.w != t.w || s.h != t.h)
            die("the two shots differ in size");
        size_t n = 0;
        for (size_t i = 0; i < s.px.size(); i++)
            n += s.px[i] != t.px[i];
        printf("%zu\n", n);
    } else if (cmd == "sound") {
        need(3);
        findsound(readcapture(a[1]), readwav(a[2]));
    } else if (cmd == "loudness") {
        need(4);
        Stereo c = readcapture(a[1]);
        size_t from = (size_t)(atof(a[2].c_str()) * RATE), to = (size_t)(atof(a[3].c_str()) * RATE);
        to = std::min(to, c.left.size());
        double sum = 0;
        for (size_t i = from; i < to; i++)
            sum += (c.left[i] * c.left[i] + c.right[i] * c.right[i]) / 2;
        printf("%.5f\n", to > from ? std::sqrt(sum / (to - from)) : 0.0);
    } else if (cmd == "msc") {
        need(2);
        long long m = vblanksnow((Window)strtoul(a[1].c_str(), nullptr, 0));
        if (m < 0)
            die("no vblank count for the window");
        printf("%lld\n", m);
    } else if (cmd == "pace") {
        need(3);
        pace((Window)strtoul(a[1].c_str(), nullptr, 0), atof(a[2].c_str()));
    } else {
        die("unknown command " + cmd);
    }
    return 0;
}
