// The game loop run whole, in-process, against the real library in a real
// window; the keys are pressed by a second X client through XTEST, as a
// player's keyboard would. One case a run (the loop ends with the library):
//   loop_test overwaits  the last life lost in a frame of play: the game-over
//                        lines show, and while no key goes down or up the
//                        screen sleeps: it tests no key (its passes are
//                        counted by a hardware watchpoint on ESC's entry of
//                        key[]), asks for no vblank (the X server's answers
//                        are counted) and leaves the library's timer thread
//                        only the song's timer, as play on the vblank does; a
//                        key down and up tests them again, and ESC still ends
//                        it;
//   loop_test ticksback  the same on a server without Present (run with
//                        tests/harness/presentdouble): play sleeps on the
//                        library's tick, the game-over screen turns it off,
//                        and after SPACE the second game plays on it again;
//   loop_test spaceheld  SPACE down as the last life goes: the lines never
//                        show, and a new game starts;
//   loop_test escheld    ESC down as the game-over screen opens: the lines
//                        never show, and the program ends;
//   loop_test keyinwait  an arrow pressed while the game waits for the
//                        retrace moves the hero in the very next frame, every
//                        time, at whatever moment of the wait it comes.
#include "gobbledot.h"
#include "vblanks.h"
#include "xpixels.h"
#include "checks.h"
#include "lookin.h"

#include <allegro/internal/aintern.h>  // _timer_queue
#include <xalleg.h>
#include <allegro/platform/aintunix.h>  // XLOCK
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <linux/hw_breakpoint.h>
#include <linux/perf_event.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

static Display *hand;  // the player's keyboard

static void press(KeySym k, bool down)
{
    XTestFakeKeyEvent(hand, XKeysymToKeycode(hand, k), down, 0);
    XSync(hand, False);
}

// Whether every pixel of both game-over lines is black on the window, as the
// X server has it (a request on the game's connection sends what it holds).
static bool linesshown()
{
    const char *line[2] = {gameovertext, choicetext};
    const int at[2][2] = {{gameoverx, gameovery}, {choicex, choicey}};
    bool shown = true;
    for (int i = 0; i < 2 && shown; i++) {
        BITMAP *glyphs = create_bitmap(text_length(font, line[i]), text_height(font));
        clear_bitmap(glyphs);
        textout_ex(glyphs, font, line[i], 0, 0, 1, -1);
        XLOCK();
        std::vector<uint32_t> px = windowpixels(_xwin.display, _xwin.window, at[i][0], at[i][1], glyphs->w, glyphs->h);
        XUNLOCK();
        shown = !px.empty();
        for (int y = 0; y < glyphs->h && shown; y++)
            for (int x = 0; x < glyphs->w && shown; x++)
                shown = !getpixel(glyphs, x, y) || px[y * glyphs->w + x] == 0;
        destroy_bitmap(glyphs);
    }
    return shown;
}

// Looks at the screen as a new game starts its song (and ends that game, unless
// it is to play on), and as the library closes.
static bool playing, playon;
static std::atomic<int> newgames;
static int linesatnewgame, linesatexit = -1;
extern "C" int __real_play_midi(MIDI *, int);
extern "C" int __wrap_play_midi(MIDI *song, int loop)
{
    if (playing && newgames++ == 0) {
        linesatnewgame = linesshown();
        press(XK_space, false);
        if (!playon)
            press(XK_Escape, true);
    }
    return __real_play_midi(song, loop);
}
static std::atomic<bool> closing;
static void lookatexit()
{
    if (playing && linesatexit < 0)
        linesatexit = linesshown();
    closing = true;
}

// Counts the retrace waits begun: the frames shown.
static std::atomic<int> waits;
static void countwait()
{
    waits++;
}

// How many timers the library's timer thread runs.
static int timers()
{
    int n = 0;
    for (int i = 0; i < MAX_TIMERS; i++)
        n += _timer_queue[i].proc || _timer_queue[i].param_proc;
    return n;
}

// Counts the game thread's reads (and writes) of key[KEY_ESC], or -1.
static int watchesc()
{
    struct perf_event_attr a;
    memset(&a, 0, sizeof a);
    a.type = PERF_TYPE_BREAKPOINT;
    a.size = sizeof a;
    a.bp_type = HW_BREAKPOINT_RW;
    a.bp_addr = (uintptr_t)&key[KEY_ESC];
    a.bp_len = HW_BREAKPOINT_LEN_1;
    a.exclude_kernel = 1;
    a.exclude_hv = 1;
    return (int)syscall(SYS_perf_event_open, &a, 0, -1, -1, 0);
}

static long long count(int fd)
{
    long long n = -1;
    return read(fd, &n, sizeof n) == sizeof n ? n : -1;
}

static bool waitfor(volatile char *down, bool want)
{
    for (int i = 0; i < 500 && (*down != 0) != want; i++)
        rest(10);
    return (*down != 0) == want;
}


// Whether the game's thread (the program's first) sleeps: between the copy of
// one frame and the play of the next, in the retrace wait or its X lock.
static bool asleep()
{
    char path[64], stat[512] = "";
    snprintf(path, sizeof path, "/proc/self/task/%d/stat", (int)getpid());
    FILE *f = fopen(path, "r");
    if (f) {
        if (!fgets(stat, sizeof stat, f))
            stat[0] = '\0';
        fclose(f);
    }
    const char *end = strrchr(stat, ')');
    return end && end[1] == ' ' && end[2] == 'S';
}

// Waits up to a second for a condition, looking every 200 microseconds.
template <typename F> static bool soon(F ok)
{
    for (int i = 0; i < 5000; i++) {
        if (ok())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

// RIGHT pressed in one wait after another, each at another moment of it (the
// presses and the retrace keep no step). The first ball steps one pixel a
// frame and counts the frames; the others stand still, far from the hero.
// Each press is judged by counts, not by when the test looks again: on a busy
// machine a frame or more may go by first, and the hero, held on, must have
// moved 3 pixels in each of them, the first one too.
static int keyinwait()
{
    initgame();
    Gob = {100, 400, 0, 5};
    b1 = {600, 10, 1, 1, -1, -1};
    b2 = {600, 450, 0, 0, +1, +1};
    b3 = {20, 20, 0, 0, +1, +1};
    b4 = {300, 20, 0, 0, +1, +1};
    flower = {500, 300, 0};
    hrt = {-50, -50, 0};
    redraw();
    int ontime = 0, late = 0, other = 0;
    std::thread player([&] {
        for (int tries = 0; ontime + late + other < 24 && tries < 600; tries++) {
            std::this_thread::sleep_for(std::chrono::microseconds(tries * 1700 % 14000));
            if (!soon(asleep))
                break;
            int16_t frame = b1.x, x = Gob.x;
            press(XK_Right, true);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            bool inwait = asleep() && b1.x == frame;
            if (inwait && soon([&] { return b1.x != frame && asleep(); })) {
                int moved = Gob.x - x, frames = abs(b1.x - frame);
                (moved == 3 * frames ? ontime : moved == 3 * (frames - 1) ? late : other)++;
                if (frames != 1 || (moved != 3 && moved != 0))
                    printf("a press: %d frames, the hero %d pixels on\n", frames, moved);
            }
            press(XK_Right, false);
            waitfor(&key[KEY_RIGHT], false);
            int16_t after = b1.x;
            soon([&] { return abs(b1.x - after) >= 2; });
        }
        press(XK_Escape, true);
    });
    gameloop();
    player.join();
    press(XK_Escape, false);
    printf("%d presses in a wait: %d moved the hero in the next frame, %d a frame late, %d otherwise\n",
           ontime + late + other, ontime, late, other);
    check(ontime + late + other == 24, "24 presses, each while the game waits");
    check(late == 0 && other == 0, "each moves the hero 3 pixels in the next frame, and in each after it");
    return failed;
}

// ---------------------------------------------------------------------------
// More cases, each a function of its own
// ---------------------------------------------------------------------------
// Play that loses no life: the hero still, the first ball stepping one pixel a
// frame across the middle, the others standing far away.
static void safeplay()
{
    initgame();
    Gob = {100, 400, 0, 5};
    b1 = {300, 200, 1, 1, -1, -1};
    b2 = {600, 450, 0, 0, +1, +1};
    b3 = {20, 20, 0, 0, +1, +1};
    b4 = {560, 20, 0, 0, +1, +1};
    flower = {500, 300, 0};
    hrt = {-50, -50, 0};
    redraw();
}

// Waits up to 5 s for N more retrace waits to begin (countwait counts them).
static bool frames(int n)
{
    int w0 = waits;
    for (int i = 0; i < 500 && waits - w0 < n; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return waits - w0 >= n;
}

// loop_test tickoff (on tests/harness/presentdouble, GOBBLEDOT_WITHHOLD set):
// play on the vblank leaves the library's timer thread the song's timer alone;
// while no answer comes the game sleeps on the tick, one timer more; once the
// answers come again the tick is removed, and play is on the vblank again.
static int tickoff()
{
    const char *withhold = getenv("GOBBLEDOT_WITHHOLD");
    if (!withhold) {
        fprintf(stderr, "loop_test tickoff: run with tests/harness/presentdouble and GOBBLEDOT_WITHHOLD\n");
        return 2;
    }
    remove(withhold);
    safeplay();
    atwait = countwait;
    int onvblank = -1, held = -1, again = -1;
    bool played = true;
    std::thread player([&] {
        played &= frames(20);
        onvblank = timers();
        fclose(fopen(withhold, "w"));
        played &= frames(10);
        held = timers();
        remove(withhold);
        played &= frames(20);
        again = timers();
        press(XK_Escape, true);
    });
    gameloop();
    player.join();
    press(XK_Escape, false);
    printf("timers: %d on the vblank, %d with the answers withheld, %d once they come again\n", onvblank, held, again);
    check(played, "the game plays 50 frames");
    check(held == onvblank + 1, "no answer: the game sleeps on the tick");
    check(again == onvblank, "answers again: the tick is removed");
    return failed;
}

// loop_test copybeforewait: as each retrace wait begins (atwait), the frame
// the game has just composed is on the X server already: the copy comes
// before the wait, and is sent. The first ball's place and all round it is
// read off the window on the player's connection, not the game's, so a copy
// left in the game's buffer counts as not made; and against the frame in the
// game's buffer, each index through the palette as the library shows it. A
// copy made after the wait would show the frame before, the ball a pixel behind.
static int copied, late;
static uint32_t shown(int index)
{
    RGB c;
    get_color(index, &c);
    auto up = [](int v) { return (uint32_t)(v << 2 | (v & 0x30) >> 4); };
    return up(c.r) << 16 | up(c.g) << 8 | up(c.b);
}
static bool onwindow()
{
    int x = b1.x - 4, y = b1.y - 4, w = ball1->w + 8, h = ball1->h + 8;
    std::vector<uint32_t> px = windowpixels(hand, _xwin.window, x, y, w, h);
    bool same = !px.empty();
    for (int j = 0; j < h && same; j++)
        for (int i = 0; i < w && same; i++)
            same = px[j * w + i] == shown(getpixel(buffer, x + i, y + j));
    return same;
}
static void lookatwait()
{
    if (copied + late == 40) {
        static bool ended;
        if (!ended)
            press(XK_Escape, true);
        ended = true;
        return;
    }
    // The X server may take the player's request before the game's copy,
    // sent just before it: a second look a little later.
    bool now = onwindow() || (std::this_thread::sleep_for(std::chrono::milliseconds(5)), onwindow());
    (now ? copied : late)++;
}
static int copybeforewait()
{
    safeplay();
    atwait = lookatwait;
    gameloop();
    press(XK_Escape, false);
    printf("as 40 waits began: %d frames on the window, %d not yet\n", copied, late);
    check(copied == 40, "each frame is on the window as its retrace wait begins");
    return failed;
}

// loop_test keybetweenwaits: on the game-over screen, a key that goes down or
// up between two waits for a key (the game's waitkey() is wrapped at link
// time) ends the next wait at once. Left and right, down and up, each seen in
// key[] (the library has read it) before the next wait begins. A wait that
// missed its key would sleep until the next: a watchman taps another key
// after 2 s, and the wait counts as missed.
static bool lookbetween;
static std::atomic<int> betweens;
static std::atomic<bool> inwait;
static std::vector<double> waited;  // ms, each wait after a key between
static bool keybetween()
{
    int n = betweens++;
    if (n == 0)  // the first may end at once on the keys of play
        return false;
    if (n > 12) {
        press(XK_Escape, true);
        return false;
    }
    bool down = (n - 1) % 2 == 0;
    bool left = (n - 1) / 2 % 2 == 0;
    press(left ? XK_Left : XK_Right, down);
    waitfor(&key[left ? KEY_LEFT : KEY_RIGHT], down);
    return true;
}
extern "C" void __real__Z7waitkeyv();
extern "C" void __wrap__Z7waitkeyv()
{
    bool between = lookbetween && keybetween();
    auto t0 = std::chrono::steady_clock::now();
    inwait = true;
    __real__Z7waitkeyv();
    inwait = false;
    if (between)
        waited.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
}
static int keybetweenwaits()
{
    // The next frame costs the last life.
    initgame();
    Gob = {100, 300, 0, 1};
    b1 = {95, 295, 5, 5, +1, +1};
    b2 = {400, 100, 4, 4, +1, -1};
    b3 = {300, 200, 3, 3, -1, +1};
    b4 = {400, 200, 2, 2, -1, -1};
    flower = {200, 400, 0};
    hrt = {-50, -50, 0};
    redraw();
    std::thread watchman([] {
        Display *d = XOpenDisplay(nullptr);
        int asleep = 0;
        while (d && !closing) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            asleep = inwait ? asleep + 1 : 0;
            if (asleep == 200) {
                for (bool down : {true, false})
                    XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Up), down, 0);
                XSync(d, False);
            }
        }
        if (d)
            XCloseDisplay(d);
    });
    lookbetween = true;
    gameloop();
    watchman.join();
    press(XK_Escape, false);
    int prompt = 0;
    std::string list;
    for (double ms : waited) {
        prompt += ms < 200;
        list += " " + std::to_string((int)ms);
    }
    printf("waits after a key between two (ms):%s\n", list.c_str());
    check(waited.size() == 12 && prompt == 12, "each of 12 waits after a key went down or up ends at once (within 200 ms)");
    return failed;
}

// loop_test readafterwait: keyinwait with the library's own thread reading no
// X event, so only the game's own read after each vblank wait brings in the
// keys: each press made while the game waits, and sent by the X server by
// then, still moves the hero in the very next frame. keyinwait runs the same
// with the library's reading as a player has it.
static pid_t gamethread;
static void gamereadsonly()
{
    if (syscall(SYS_gettid) == gamethread)
        _xwin_private_handle_input();
}
static int readafterwait()
{
    gamethread = syscall(SYS_gettid);
    XLOCK();
    _xwin_input_handler = gamereadsonly;
    XUNLOCK();
    return keyinwait();
}

int main(int argc, char **argv)
{
    std::string c = argc > 1 ? argv[1] : "";
    setup();
    atstop = lookatexit;
    hand = XOpenDisplay(nullptr);
    if (!hand || c.empty()) {
        fprintf(stderr, "usage: loop_test overwaits|ticksback|spaceheld|escheld|keyinwait|tickoff|copybeforewait|keybetweenwaits|readafterwait, on a display\n");
        return 2;
    }
    // XTEST keys go to the window under the pointer.
    XWarpPointer(hand, None, _xwin.window, 0, 0, 0, 0, 320, 240);
    XSync(hand, False);
    if (c == "keyinwait")
        return keyinwait();
    if (c == "tickoff")
        return tickoff();
    if (c == "copybeforewait")
        return copybeforewait();
    if (c == "keybetweenwaits")
        return keybetweenwaits();
    if (c == "readafterwait")
        return readafterwait();

    // The next frame costs the last life: a ball lands on the hero.
    initgame();
    Gob = {100, 300, 0, 1};
    b1 = {95, 295, 5, 5, +1, +1};
    b2 = {400, 100, 4, 4, +1, -1};
    b3 = {300, 200, 3, 3, -1, +1};
    b4 = {400, 200, 2, 2, -1, -1};
    flower = {200, 400, 0};
    hrt = {-50, -50, 0};
    vblankanswers(_xwin.window);
    redraw();

    int fd = -1;
    long long passes = 0, woken = 0;
    int heard = 0, asked = 0, timersinplay = timers(), timersover = 0, timersagain = 0, secondgame = 0;
    std::thread watcher;
    if (c == "overwaits") {
        fd = watchesc();
        if (fd < 0) {
            perror("skipped: no hardware watchpoint (perf_event_open)");
            return 77;
        }
        watcher = std::thread([&] {
            bool shown = false;
            for (int i = 0; i < 250 && !(shown = linesshown()); i++)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (shown) {
                heard = vblankanswers(_xwin.window);
                long long p0 = count(fd);
                std::this_thread::sleep_for(std::chrono::seconds(2));
                passes = count(fd) - p0;
                asked = vblankanswers(_xwin.window);
                timersover = timers();
                // A key that neither quits nor starts a game, down and up.
                p0 = count(fd);
                press(XK_Left, true);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                press(XK_Left, false);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                woken = count(fd) - p0;
            }
            check(shown, "the game-over lines show once the last life is lost");
            press(XK_Escape, true);
            // A screen deaf to its keys would hold the loop for good.
            for (int i = 0; i < 500 && !closing; i++)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!closing)
                fail("ESC ends the game-over screen within 5 s");
        });
    } else if (c == "ticksback") {
        playon = true;
        atwait = countwait;
        watcher = std::thread([&] {
            bool shown = false;
            for (int i = 0; i < 250 && !(shown = linesshown()); i++)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            check(shown, "the game-over lines show once the last life is lost");
            timersover = timers();
            press(XK_space, true);
            for (int i = 0; i < 500 && newgames == 0; i++)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // A wait on a tick that never comes would hold the second game
            // in its first frame for good.
            int w0 = waits;
            for (int i = 0; i < 500 && waits - w0 < 30; i++)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            secondgame = waits - w0;
            timersagain = timers();
            press(XK_Escape, true);
            for (int i = 0; i < 500 && !closing; i++)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!closing)
                fail("the second game plays 30 frames, and ESC ends it, within 10 s");
        });
    } else if (c == "spaceheld") {
        press(XK_space, true);
        check(waitfor(&key[KEY_SPACE], true), "SPACE is down as the last frame is played");
    } else if (c == "escheld") {
        Gob.lives = 0;  // as if the frame just played had cost the last life
        press(XK_Escape, true);
        check(waitfor(&key[KEY_ESC], true), "ESC is down as the game-over screen opens");
    } else {
        fprintf(stderr, "loop_test: no case %s\n", c.c_str());
        return 2;
    }

    playing = true;
    gameloop();
    if (watcher.joinable())
        watcher.join();
    press(XK_Escape, false);
    press(XK_space, false);

    if (c == "overwaits") {
        printf("in 2 s with no key: %lld passes of the game-over screen, %d vblanks asked for (%d in play), %d "
               "timers (%d in play); %lld passes for a key down and up\n",
               passes, asked, heard, timersover, timersinplay, woken);
        // One pass may be left from the keys of play.
        check(within(passes, "<=", 1), "no key test while no key goes down or up");
        check(heard >= 1, "the vblanks the game asks for in play are heard");
        check(asked == 0, "no vblank asked for while no key goes down or up");
        check(timersover == timersinplay, "no retrace tick, on the vblank or the game-over screen: the song's timer");
        check(within(woken, ">=", 1) && within(woken, "<=", 4),
              "a key down and up tests the keys again, once or twice each");
    } else if (c == "ticksback") {
        printf("%d timers in play, %d on the game-over screen, %d in the second game; %d frames of it\n",
               timersinplay, timersover, timersagain, secondgame);
        check(timersover == timersinplay - 1, "the tick on in play, off on the game-over screen");
        check(within(secondgame, ">=", 30) && timersagain == timersinplay, "the second game plays on the tick");
    } else if (c == "spaceheld") {
        check(newgames >= 1, "a new game starts");
        check(newgames >= 1 && !linesatnewgame, "no game-over lines before it");
    } else {
        check(newgames == 0, "no new game");
        check(linesatexit == 0, "no game-over lines before the program ends");
    }
    return failed;
}
