// Which files pass the checks: tiny ones of each format, each spoiled in one
// way, and the game's own nine.
#include "gobbledot.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

typedef std::vector<unsigned char> bytes;

static void le(bytes &b, size_t at, uint32_t v, int n)
{
    for (int i = 0; i < n; i++)
        b[at + i] = v >> 8 * i & 255;
}

static void be(bytes &b, uint32_t v, int n)
{
    for (int i = n - 1; i >= 0; i--)
        b.push_back(v >> 8 * i & 255);
}

static void add(bytes &b, const std::string &s) { b.insert(b.end(), s.begin(), s.end()); }

// A 4 by 2 bitmap of 8 bits with a two-colour palette, rows of 4 bytes.
static bytes bitmap()
{
    bytes b(14 + 40 + 8 + 8);
    b[0] = 'B', b[1] = 'M';
    le(b, 2, b.size(), 4);
    le(b, 10, 62, 4);
    le(b, 14, 40, 4);
    le(b, 18, 4, 4);
    le(b, 22, 2, 4);
    le(b, 26, 1, 2);
    le(b, 28, 8, 2);
    return b;
}

// The same with the old OS/2 header: 16-bit sizes, palette of 3 bytes a colour.
static bytes os2bitmap()
{
    bytes b(14 + 12 + 6 + 8);
    b[0] = 'B', b[1] = 'M';
    le(b, 10, 32, 4);
    le(b, 14, 12, 4);
    le(b, 18, 4, 2);
    le(b, 20, 2, 2);
    le(b, 22, 1, 2);
    le(b, 24, 8, 2);
    return b;
}

// 16-bit mono PCM at 22050 Hz, two frames.
static bytes sample()
{
    bytes b;
    add(b, "RIFF");
    b.resize(8);
    add(b, "WAVEfmt ");
    b.resize(b.size() + 20);
    le(b, 16, 16, 4);
    le(b, 20, 1, 2);
    le(b, 22, 1, 2);
    le(b, 24, 22050, 4);
    le(b, 28, 44100, 4);
    le(b, 32, 2, 2);
    le(b, 34, 16, 2);
    add(b, "data");
    b.resize(b.size() + 8);
    le(b, 40, 4, 4);
    le(b, 4, b.size() - 8, 4);
    return b;
}

static void chunk(bytes &b, const std::string &name, const bytes &data)
{
    add(b, name);
    be(b, 0, 0);
    b.resize(b.size() + 4);
    le(b, b.size() - 4, data.size(), 4);
    b.insert(b.end(), data.begin(), data.end());
}

// A song of the given tracks, 96 ticks a beat.
static bytes song(const std::vector<bytes> &tracks, int division = 96)
{
    bytes b;
    add(b, "MThd");
    be(b, 6, 4);
    be(b, tracks.size() > 1, 2);
    be(b, tracks.size(), 2);
    be(b, division, 2);
    for (const bytes &t : tracks) {
        add(b, "MTrk");
        be(b, t.size(), 4);
        b.insert(b.end(), t.begin(), t.end());
    }
    return b;
}

static const bytes end = {0x00, 0xff, 0x2f, 0x00};
static bytes track(bytes events)
{
    events.insert(events.end(), end.begin(), end.end());
    return events;
}
// A note of a quarter beat on channel 1.
static const bytes note = {0x00, 0x90, 0x3c, 0x40, 0x18, 0x80, 0x3c, 0x00};

struct filecase {
    const char *name;
    std::function<bytes()> make;
    int plain;
};

static std::string casename(const ::testing::TestParamInfo<filecase> &info) { return info.param.name; }

class bitmaps : public ::testing::TestWithParam<filecase> {};
TEST_P(bitmaps, plainonly)
{
    bytes b = GetParam().make();
    EXPECT_EQ(plainbmp(b.data(), b.size(), 640, 480), GetParam().plain);
}

static std::function<bytes()> bitmapwith(size_t at, uint32_t v, int n)
{
    return [=] { bytes b = bitmap(); le(b, at, v, n); return b; };
}

// Pixels in bit fields of these masks, BITS a pixel (rows of the 4 by 2
// bitmap in full, and 4 bytes to spare).
static bytes fields(uint32_t red, uint32_t green, uint32_t offset, uint32_t blue = 0x1f, int bits = 16)
{
    bytes b = bitmap();
    b.resize(66 + 2 * ((4 * bits + 31) / 32 * 4) + 4);
    le(b, 10, offset, 4);
    le(b, 28, bits, 2);
    le(b, 30, 3, 4);
    le(b, 54, red, 4);
    le(b, 58, green, 4);
    le(b, 62, blue, 4);
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    check, bitmaps,
    ::testing::Values(
        filecase{"plain", bitmap, 1},
        filecase{"os2", os2bitmap, 1},
        filecase{"windowsized", [] { bytes b = bitmap(); le(b, 18, 640, 4); le(b, 22, 480, 4);
                                     b.resize(62 + 640 * 480); return b; }, 1},
        filecase{"onebit", [] { bytes b = bitmap(); le(b, 28, 1, 2); return b; }, 1},
        filecase{"truecolour", [] { bytes b = bitmap(); le(b, 28, 24, 2); b.resize(62 + 2 * 12); return b; }, 1},
        filecase{"rle8", bitmapwith(30, 1, 4), 0},
        filecase{"rle4", bitmapwith(30, 2, 4), 0},
        filecase{"bitfields", bitmapwith(30, 3, 4), 0},
        filecase{"bitfields565", [] { return fields(0xf800, 0x7e0, 66); }, 1},
        filecase{"bitfields555", [] { return fields(0x7c00, 0x3e0, 66); }, 1},
        // The reader knows two sets of masks, each whole, only at 16 bits.
        filecase{"bitfields444", [] { return fields(0xf00, 0xf0, 66); }, 0},
        filecase{"bitfields555red565green", [] { return fields(0x7c00, 0x7e0, 66); }, 0},
        filecase{"bitfields565red555green", [] { return fields(0xf800, 0x3e0, 66); }, 0},
        filecase{"bitfields565blue6", [] { return fields(0xf800, 0x7e0, 66, 0x3f); }, 0},
        filecase{"bitfields555at8bits", [] { return fields(0x7c00, 0x3e0, 66, 0x1f, 8); }, 0},
        filecase{"bitfields565at24bits", [] { return fields(0xf800, 0x7e0, 66, 0x1f, 24); }, 0},
        filecase{"bitfieldsoffset", [] { return fields(0xf800, 0x7e0, 70); }, 0},
        filecase{"twobits", bitmapwith(28, 2, 2), 0},
        filecase{"alpha", [] { bytes b = bitmap(); le(b, 28, 32, 2); b.resize(62 + 2 * 16); return b; }, 0},
        filecase{"topdown", bitmapwith(22, (uint32_t)-2, 4), 0},
        filecase{"nowidth", bitmapwith(18, 0, 4), 0},
        filecase{"widerthanwindow", bitmapwith(18, 641, 4), 0},
        filecase{"tallerthanwindow", bitmapwith(22, 481, 4), 0},
        filecase{"hugeside", bitmapwith(18, 65536, 4), 0},
        filecase{"offsetpastend", bitmapwith(10, 0x7ffffff0, 4), 0},
        filecase{"offsetinheader", bitmapwith(10, 50, 4), 0},
        filecase{"oddwidth", bitmapwith(18, 3, 4), 1},
        filecase{"oddwidthunpadded", [] { bytes b = bitmap(); le(b, 18, 3, 4); b.resize(62 + 2 * 3); return b; }, 0},
        filecase{"rowsmissing", [] { bytes b = bitmap(); b.pop_back(); return b; }, 0},
        filecase{"v5header", bitmapwith(14, 124, 4), 0},
        filecase{"notbm", bitmapwith(0, 'M' | 'B' << 8, 2), 0},
        filecase{"headeronly", [] { bytes b = bitmap(); b.resize(30); return b; }, 0}),
    casename);

class samples : public ::testing::TestWithParam<filecase> {};
TEST_P(samples, plainonly)
{
    bytes b = GetParam().make();
    EXPECT_EQ(plainwav(b.data(), b.size()), GetParam().plain);
}

static std::function<bytes()> samplewith(size_t at, uint32_t v, int n)
{
    return [=] { bytes b = sample(); le(b, at, v, n); return b; };
}

INSTANTIATE_TEST_SUITE_P(
    check, samples,
    ::testing::Values(
        filecase{"plain", sample, 1},
        filecase{"stereo8bit", [] { bytes b = sample(); le(b, 22, 2, 2); le(b, 34, 8, 2); return b; }, 1},
        filecase{"otherchunks", [] { bytes b = sample(); chunk(b, "LIST", {1, 2, 3}); return b; }, 1},
        filecase{"longfmt", [] { bytes b = sample(); le(b, 16, 18, 4); b.insert(b.begin() + 36, {0, 0}); return b; }, 1},
        filecase{"48khz", samplewith(24, 48000, 4), 1},
        filecase{"oddlengthpadded", [] { bytes b = sample(); le(b, 34, 8, 2); le(b, 40, 3, 4); b.resize(47); b.push_back(0); return b; }, 1},
        filecase{"notpcm", samplewith(20, 3, 2), 0},
        filecase{"threechannels", samplewith(22, 3, 2), 0},
        filecase{"twelvebits", samplewith(34, 12, 2), 0},
        filecase{"norate", samplewith(24, 0, 4), 0},
        filecase{"shortfmt", samplewith(16, 14, 4), 0},
        filecase{"datapastend", samplewith(40, 0x7ffffff0, 4), 0},
        filecase{"nodata", [] { bytes b = sample(); b.resize(36); return b; }, 0},
        filecase{"partframe", [] { bytes b = sample(); le(b, 40, 3, 4); b.resize(47); return b; }, 0},
        filecase{"emptydata", [] { bytes b = sample(); le(b, 40, 0, 4); b.resize(44); return b; }, 0},
        filecase{"datafirst", [] { bytes b = sample(); bytes d(b.begin() + 36, b.end()); bytes f(b.begin() + 12, b.begin() + 36);
                                   b.resize(12); b.insert(b.end(), d.begin(), d.end()); b.insert(b.end(), f.begin(), f.end()); return b; }, 0},
        filecase{"twodata", [] { bytes b = sample(); chunk(b, "data", {0, 0}); return b; }, 0},
        filecase{"twofmt", [] { bytes b = sample(); bytes f(b.begin() + 12, b.begin() + 36); b.insert(b.end(), f.begin(), f.end()); return b; }, 0},
        filecase{"trailingbytes", [] { bytes b = sample(); b.push_back(0); return b; }, 0},
        filecase{"notwave", samplewith(8, 'A' | 'V' << 8 | 'I' << 16 | ' ' << 24, 4), 0}),
    casename);

class songs : public ::testing::TestWithParam<filecase> {};
TEST_P(songs, plainonly)
{
    bytes b = GetParam().make();
    EXPECT_EQ(plainmidi(b.data(), b.size()), GetParam().plain);
}

static bytes plus(bytes a, const bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

static int atonce() { return 1024; }

// COUNT volume controllers at one tick, DELTA ticks after the one before.
static bytes tick0(int count, int delta)
{
    bytes b = {(unsigned char)delta, 0xb0, 0x07, 0x64};
    for (int i = 1; i < count; i++)
        b.insert(b.end(), {0x00, 0x07, 0x64});
    return b;
}

// COUNT controllers a tick apart, after a tempo of TEMPO microseconds a beat
// (none when 0).
static bytes everytick(int count, int tempo)
{
    bytes b;
    if (tempo)
        b = {0x00, 0xff, 0x51, 0x03, (unsigned char)(tempo >> 16), (unsigned char)(tempo >> 8), (unsigned char)tempo};
    for (int i = 0; i < count; i++)
        b.insert(b.end(), {0x01, 0xb0, 0x07, 0x64});
    return b;
}

// A note, then FIRST controllers at one tick and SECOND at a tick GAP ticks
// later, then one more a while after: the dense ticks stand alone, away from
// the song's ends and its loop.
static bytes dense(int first, int gap, int second)
{
    bytes b = plus(note, tick0(first, 0x20));
    if (second)
        b = plus(b, tick0(second, gap));
    return song({track(plus(b, {0x20, 0xb0, 0x07, 0x64}))});
}

INSTANTIATE_TEST_SUITE_P(
    check, songs,
    ::testing::Values(
        filecase{"plain", [] { return song({track(note)}); }, 1},
        filecase{"conductorandtune", [] { return song({track({0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20}), track(note)}); }, 1},
        filecase{"runningstatus", [] { return song({track({0x00, 0x90, 0x3c, 0x40, 0x18, 0x3c, 0x00})}); }, 1},
        filecase{"runningstatusovermeta", [] { return song({track({0x00, 0x90, 0x3c, 0x40, 0x00, 0xff, 0x01, 0x01, 'a', 0x18, 0x3c, 0x00})}); }, 1},
        filecase{"sysex", [] { return song({track(plus({0x00, 0xf0, 0x02, 0x7e, 0xf7}, note))}); }, 1},
        filecase{"longdelta", [] { return song({track({0x8f, 0xff, 0xff, 0x7f, 0x90, 0x3c, 0x40})}); }, 1},
        filecase{"drumnotebelow2", [] { return song({track({0x00, 0x99, 0x01, 0x40, 0x18, 0x89, 0x01, 0x00})}); }, 1},
        filecase{"latestart", [] { return song({track(note), track(plus({0x83, 0x60}, std::vector<unsigned char>(note.begin() + 1, note.end())))}); }, 1},
        // A first time of three bytes, then the end of the track.
        filecase{"firstdeltaasdrum0x88", [] { return song({{0x99, 0x88, 0x00, 0xff, 0x2f, 0x00}}); }, 0},
        filecase{"firstdeltaasprogram0x80", [] { return song({track(note), {0xc0, 0x80, 0x00, 0xff, 0x2f, 0x00}}); }, 0},
        filecase{"firstdeltaasprogram0x7f", [] { return song({{0xc0, 0x7f, 0xff, 0x2f, 0x00}}); }, 1},
        filecase{"chordswithcontrollers", [] { return song({track(plus(tick0(16 * 40, 0), note))}); }, 1},
        filecase{"onetickofmanyevents", [] { return song({track(plus(note, tick0(atonce() + 1, 0x20)))}); }, 0},
        filecase{"atonceatonetick", [] { return dense(atonce(), 0, 0); }, 1},
        filecase{"oneoveratonetick", [] { return dense(atonce() + 1, 0, 0); }, 0},
        // At 96 ticks a beat and 120 beats a minute a fortieth of a second is
        // 4.8 ticks, and the player's rounding may make it 5.
        filecase{"oneoverwithinafortieth", [] { return dense(atonce() / 2 + 1, 5, atonce() / 2); }, 0},
        filecase{"oneoverpastafortieth", [] { return dense(atonce() / 2 + 1, 6, atonce() / 2); }, 1},
        filecase{"onetickloopsintoitsstart", [] { return song({track(plus(tick0(atonce() / 2 + 1, 0), {0x01, 0xb0, 0x07, 0x64}))}); }, 0},
        filecase{"densebutslow", [] { return song({track(everytick(2000, 0))}, 1193); }, 1},
        filecase{"densequick", [] { return song({track(everytick(2000, 1000))}, 1193); }, 0},
        filecase{"nolength", [] { return song({track({})}); }, 0},
        filecase{"divisionzero", [] { return song({track(note)}, 0); }, 0},
        filecase{"smpte", [] { return song({track(note)}, 0xe728); }, 0},
        filecase{"program0x80", [] { return song({track(plus({0x00, 0xc0, 0x80}, note))}); }, 0},
        filecase{"note0x80", [] { return song({track({0x00, 0x90, 0x80, 0x40, 0x18, 0x80, 0x80, 0x00})}); }, 0},
        filecase{"velocity0x80", [] { return song({track({0x00, 0x90, 0x3c, 0x80, 0x18, 0x80, 0x3c, 0x00})}); }, 0},
        filecase{"notebelow2", [] { return song({track({0x00, 0x90, 0x01, 0x40, 0x18, 0x80, 0x01, 0x00})}); }, 1},
        filecase{"notebelow2bentup", [] { return song({track({0x00, 0xe0, 0x00, 0x50, 0x00, 0x90, 0x00, 0x40, 0x18, 0x80, 0x00, 0x00})}); }, 1},
        filecase{"notebelow2otherchannelbent", [] { return song({track({0x00, 0xe1, 0x00, 0x00, 0x00, 0x90, 0x01, 0x40, 0x18, 0x80, 0x01, 0x00})}); }, 1},
        filecase{"notebelow2bentdown", [] { return song({track({0x00, 0x90, 0x01, 0x40, 0x18, 0x80, 0x01, 0x00}),
                                                         track({0x30, 0xe0, 0x7f, 0x3f})}); }, 0},
        filecase{"noendoftrack", [] { return song({note}); }, 0},
        filecase{"emptytrack", [] { return song({bytes(), track(note)}); }, 0},
        filecase{"endbeforetrackend", [] { return song({plus(track(note), note)}); }, 0},
        filecase{"endwithdata", [] { return song({plus(note, {0x00, 0xff, 0x2f, 0x01, 0x00})}); }, 0},
        filecase{"cutnote", [] { return song({track({0x00, 0x90, 0x3c})}); }, 0},
        filecase{"runningstatusfirst", [] { return song({track({0x00, 0x3c, 0x40})}); }, 0},
        filecase{"fivebytedelta", [] { return song({track({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 0x3c, 0x40})}); }, 0},
        filecase{"sysexpastend", [] { return song({track(plus({0x00, 0xf0, 0x7f, 0x01}, note))}); }, 0},
        filecase{"metapastend", [] { return song({track(plus({0x00, 0xff, 0x01, 0x7f, 'a'}, note))}); }, 0},
        filecase{"shorttempo", [] { return song({track(plus({0x00, 0xff, 0x51, 0x02, 0x07, 0xa1}, note))}); }, 0},
        filecase{"songposition", [] { return song({track(plus({0x00, 0xf2, 0x00, 0x00}, note))}); }, 0},
        filecase{"tracklengthpastend", [] { bytes b = song({track(note)}); b[21] += 1; return b; }, 0},
        filecase{"fewertracks", [] { bytes b = song({track(note)}); b[11] = 2; return b; }, 0},
        filecase{"33tracks", [] { return song(std::vector<bytes>(33, track(note))); }, 0},
        filecase{"type2", [] { bytes b = song({track(note)}); b[9] = 2; return b; }, 0},
        filecase{"longheader", [] { bytes b = song({track(note)}); b[7] = 8; b.insert(b.begin() + 14, {0, 0}); return b; }, 0},
        filecase{"riff", [] { bytes m = song({track(note)}); bytes b; add(b, "RIFF"); be(b, 0, 4); add(b, "RMID");
                              chunk(b, "data", m); return b; }, 0}),
    casename);

// The game's own files, through the files' own checks, and one refused by each.
TEST(assets, gamesownfilespass)
{
    ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
    for (const char *f : {"gobbledot.bmp", "ball.bmp", "flower.bmp", "heart.bmp"}) {
        EXPECT_TRUE(plainbitmap(f, 640, 480)) << f;
        EXPECT_FALSE(plainbitmap(f, 10, 10)) << f << " in a window smaller than it";
        EXPECT_FALSE(plainsample(f)) << f;
    }
    for (const char *f : {"ouch.wav", "applause.wav", "boing.wav", "cheer.wav"}) {
        EXPECT_TRUE(plainsample(f)) << f;
        EXPECT_FALSE(plainsong(f)) << f;
    }
    EXPECT_TRUE(plainsong("tunex.mid"));
    EXPECT_FALSE(plainbitmap("tunex.mid", 640, 480));
    EXPECT_FALSE(plainsong("nosuch.mid"));
    EXPECT_FALSE(plainsong("."));
}
