// Showing frames: what reaches the X server as each frame is shown is what a
// copy of the whole back buffer would have put there, and one frame is shown
// a vblank.
#include "world.h"
#include "vblanks.h"
#include "xpixels.h"
#include "lookin.h"

#include <xalleg.h>
#include <allegro/platform/aintunix.h>  // XLOCK
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdint>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// The window's pixels as the X server holds them, read through a connection
// of the test's own: a request on the game's connection would first send
// whatever the game had left unsent.
static std::vector<uint32_t> serverpixels()
{
    static Display *eyes = XOpenDisplay(nullptr);
    return windowpixels(eyes, _xwin.window, 0, 0, SCREEN_W, SCREEN_H);
}

static long differing(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b)
{
    if (a.size() != b.size() || a.empty())
        return -1;
    long n = 0;
    for (size_t i = 0; i < a.size(); i++)
        n += a[i] != b[i];
    return n;
}

// What the window shows, against the whole buffer copied over it (or, for the
// game-over screen, against the lines drawn over the whole frame, as the game
// always drew them). The library keeps the window's picture in memory: the
// whole copy lands there at once, and goes to the server with the game's
// connection, behind what the game has not sent yet. So the server's pixels
// come to match that picture only if the frame was sent; they are read again
// until they do, for two seconds at most, and then everything is sent. The
// whole copy leaves the screen as it was when the two agree, so the next
// frame starts from the same screen either way.
static long againstwhole(bool gameover = false)
{
    // Composed apart and copied in one go: the server reads that picture
    // from memory it shares with the library, so it must never hold less.
    BITMAP *want = create_bitmap(SCREEN_W, SCREEN_H);
    blit(buffer, want, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
    if (gameover) {
        textout_ex(want, font, gameovertext, gameoverx, gameovery, 0, -1);
        textout_ex(want, font, choicetext, choicex, choicey, 0, -1);
    }
    XLOCK();  // the library's own thread sends nothing meanwhile
    blit(want, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
    destroy_bitmap(want);
    std::vector<uint32_t> whole = imagepixels(_xwin.ximage);
    long n = differing(serverpixels(), whole);
    for (int i = 0; i < 200 && n != 0; i++) {
        rest(10);
        n = differing(serverpixels(), whole);
    }
    XSync(_xwin.display, False);
    XUNLOCK();
    return n;
}

// A frame is on the server as soon as it is shown, before the retrace wait
// that follows it: a look in at the wait (lookin.h) lets the test compare the
// screen as each wait begins. The test holds the library's X lock from before the
// frame, so that the library's own thread sends nothing in its place.
static long shownatwait;
static void lookatwait()
{
    atwait = nullptr;
    shownatwait = againstwhole();
}

// Runs one call that shows a frame; the frame as the server had it then,
// against the whole buffer (-1: no retrace wait followed).
static long shownthenwaited(void (*shows)())
{
    XLOCK();
    shownatwait = -1;
    atwait = lookatwait;
    shows();
    atwait = nullptr;
    XUNLOCK();
    return shownatwait;
}

// Passes of the game-over screen's wait for a key (the game loop's), each
// ended by a real key event: LEFT, which neither quits nor starts a game, goes
// down and up through XTEST, as from a player's keyboard, until the passes are
// done.
static void gameoverpasses(int passes)
{
    static Display *hand = XOpenDisplay(nullptr);
    XWarpPointer(hand, None, _xwin.window, 0, 0, 0, 0, SCREEN_W / 2, SCREEN_H / 2);  // keys go there
    XSync(hand, False);
    KeyCode left = XKeysymToKeycode(hand, XK_Left);
    std::atomic<bool> done{false};
    std::thread player([&] {
        for (bool down = true; !done; down = !down) {
            XTestFakeKeyEvent(hand, left, down, 0);
            XSync(hand, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        XTestFakeKeyEvent(hand, left, False, 0);
        XSync(hand, False);
    });
    for (int i = 0; i < passes; i++)
        waitkey();
    done = true;
    player.join();
    for (int i = 0; i < 100 && key[KEY_LEFT]; i++)
        rest(10);
}

// What a frame of the script does before it is played: which key is held, and
// what is staged in the world.
struct step_t {
    int from, to;  // frames, both included
    int key;       // 0: none
    std::function<void()> stage;
    const char *what;
};

// Puts a ball one step away from the hero's next place, so that it lands on him.
static void ballonhero(ball_t *ball)
{
    int dx = key[KEY_RIGHT] ? 3 : key[KEY_LEFT] ? -3 : 0;
    int dy = dx ? 0 : key[KEY_UP] ? -3 : key[KEY_DOWN] ? 3 : 0;
    landball(ball, Gob.x + dx, Gob.y + dy, 2, +1, +1);
}

static const std::vector<step_t> script = {
    {0, 29, KEY_RIGHT, nullptr, "walking right"},
    {10, 10, KEY_RIGHT, [] { flower = {(int16_t)(Gob.x + 3), Gob.y, 0}; }, "the flower collected: it jumps"},
    {20, 20, KEY_RIGHT, [] { hrt = {200, 200, 0}; }, "a heart appears"},
    {25, 25, KEY_RIGHT, [] { hrt = {(int16_t)(Gob.x + 3), Gob.y, 0}; }, "the heart collected: hidden"},
    {30, 59, KEY_DOWN, nullptr, "walking down"},
    {40, 40, KEY_DOWN, [] { ballonhero(&b2); }, "a ball hits: the hero is thrown"},
    {60, 60, 0, [] { Gob.x = 630; Gob.y = 470; b4 = {630, 470, 2, 2, +1, +1}; }, "hero and a ball past the corner"},
    {61, 89, KEY_LEFT, nullptr, "walking left"},
    {70, 70, KEY_LEFT, [] { hrt = {-10, -10, 0}; }, "a heart half off the top left"},
    {90, 119, KEY_UP, nullptr, "walking up"},
    {120, 180, 0, nullptr, "standing still"},
    {181, 181, 0, [] { ballonhero(&b1); }, "the last life lost"},
};

TEST(show, everyframeaswhole)
{
    setenv("GOBBLEDOT_TIME", "1767226777", 1);
    releasekeys();
    ASSERT_EQ(shownthenwaited(initgame), 0) << "first frame";

    int lives = -1;
    for (int game = 0; game < 2; game++) {
        for (int f = 0; Gob.lives > 0 && f < 400; f++) {
            releasekeys();
            std::string what = "no script";
            for (const step_t &s : script)
                if (s.from <= f && f <= s.to) {
                    if (s.key)
                        key[s.key] = 1;
                    if (s.stage)
                        s.stage();
                    what = s.what;
                }
            playframe();
            ASSERT_EQ(shownthenwaited(redraw), 0) << "game " << game << ", frame " << f << ": " << what;
            lives = Gob.lives;
        }
        ASSERT_EQ(lives, 0) << "game " << game << " did not end";
        hush();

        XLOCK();
        showgameover();
        EXPECT_EQ(againstwhole(true), 0) << "the game-over screen";
        XUNLOCK();
        std::vector<uint32_t> over = serverpixels();
        gameoverpasses(3);
        EXPECT_EQ(differing(over, serverpixels()), 0) << "the game-over screen stands still";

        // SPACE: another game, over the game-over lines.
        ASSERT_EQ(shownthenwaited(initgame), 0) << "the first frame after the game-over screen";
    }
    releasekeys();
    hush();
    unsetenv("GOBBLEDOT_TIME");
}

// As many frames as the display has vblanks for the window over two seconds:
// not one a tick of the library's 70 Hz, nor one every other vblank.
TEST(show, oneframeavblank)
{
    quietworld();
    redraw();
    const int frames = 120;
    int64_t from = vblanksnow(_xwin.window);
    ASSERT_GE(from, 0) << "the display tells no vblanks for the window";
    for (int f = 0; f < frames; f++)
        redraw();
    int64_t vblanks = vblanksnow(_xwin.window) - from;
    EXPECT_GE(vblanks, frames - 1) << "frames shown faster than the vblank";
    EXPECT_LE(vblanks, frames + frames / 4) << "frames shown slower than the vblank";
}
