// Which files pass the checks: tiny ones of each format, each spoiled in one
// way, and the game's own nine.
#include "facts.h"
#include "gobbledot.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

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

// A RIFF chunk as a writer writes it: its name, its length, its data and,
// after data of odd length, a pad byte.
static void chunk(bytes &b, const std::string &name, const bytes &data)
{
    add(b, name);
    b.resize(b.size() + 4);
    le(b, b.size() - 4, data.size(), 4);
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() % 2)
        b.push_back(0);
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

// Why each file is refused, or plain: passed.
static const char *const plain = nullptr;

struct filecase {
    const char *name;
    std::function<bytes()> make;
    const char *why;
};

static std::string casename(const ::testing::TestParamInfo<filecase> &info) { return info.param.name; }

// The file in memory of exactly its size, as the game reads it: a vector's
// spare room would hide a byte read past the end from the sanitizers' build.
struct exact {
    std::unique_ptr<unsigned char[]> d;
    int64_t n;
    exact(const bytes &b) : d(new unsigned char[b.size()]), n(b.size()) { memcpy(d.get(), b.data(), b.size()); }
};

class bitmaps : public ::testing::TestWithParam<filecase> {};
TEST_P(bitmaps, plainonly)
{
    exact f(GetParam().make());
    EXPECT_STREQ(bmpfault(f.d.get(), f.n, windoww, windowh), GetParam().why);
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

// The 4 by 2 bitmap in RUNS of RLE8, or of RLE4 at 4 bits a pixel; or W wide.
static bytes rle(const bytes &runs, int bits = 8, int w = 4)
{
    bytes b = bitmap();
    b.resize(62);
    le(b, 18, w, 4);
    le(b, 28, bits, 2);
    le(b, 30, bits == 4 ? 2 : 1, 4);
    b.insert(b.end(), runs.begin(), runs.end());
    return b;
}

// The 4 by 2 bitmap at 32 bits a pixel, each alpha byte 127 but the pixel
// AT's, which is VALUE.
static bytes alpha(int at, int value)
{
    bytes b = bitmap();
    le(b, 28, 32, 2);
    b.resize(62 + 2 * 16);
    for (size_t i = 65; i < b.size(); i += 4)
        b[i] = 0x7f;
    b[65 + 4 * at] = value;
    return b;
}

static const char *const bitfields = "bit fields other than 5-6-5, 5-5-5 or 8-8-8";
static const char *const runpast = "a run that leaves the bitmap";
static const char *const runscut = "runs that go on past the end of the file";

INSTANTIATE_TEST_SUITE_P(
    check, bitmaps,
    ::testing::Values(
        filecase{"plain", bitmap, plain},
        filecase{"os2", os2bitmap, plain},
        filecase{"windowsized", [] { bytes b = bitmap(); le(b, 18, windoww, 4); le(b, 22, windowh, 4);
                                     b.resize(62 + windoww * windowh); return b; }, plain},
        filecase{"onebit", [] { bytes b = bitmap(); le(b, 28, 1, 2); return b; }, plain},
        filecase{"truecolour", [] { bytes b = bitmap(); le(b, 28, 24, 2); b.resize(62 + 2 * 12); return b; }, plain},
        // The bottom row a stretch of three and its pad byte, the top one
        // two runs, then the end of the bitmap.
        filecase{"rle8", [] { return rle({0, 3, 1, 2, 3, 0, 0, 0, 2, 1, 2, 5, 0, 1}); }, plain},
        // The reader stops after the top row: the end of the bitmap may go unsaid.
        filecase{"rle8noend", [] { return rle({4, 1, 0, 0, 4, 2, 0, 0}); }, plain},
        filecase{"rle8blank", [] { return rle({0, 0, 0, 0}); }, plain},
        filecase{"rle8move", [] { return rle({0, 2, 2, 1, 2, 7, 0, 1}); }, plain},
        filecase{"rle8runpastrow", [] { return rle({5, 1, 0, 1}); }, runpast},
        filecase{"rle8runafterrow", [] { return rle({4, 1, 1, 1, 0, 1}); }, runpast},
        filecase{"rle8stretchpastrow", [] { return rle({2, 1, 0, 3, 1, 2, 3, 0, 0, 1}); }, runpast},
        filecase{"rle8movepastrow", [] { return rle({0, 2, 5, 0, 0, 1}); }, "a move that leaves the bitmap"},
        filecase{"rle8moveabovetop", [] { return rle({0, 2, 0, 2, 0, 1}); }, "a move that leaves the bitmap"},
        filecase{"rle8rowsmissing", [] { return rle({4, 1, 0, 0}); }, runscut},
        // Each ends inside the two bytes of a run or a move: the next byte
        // would be read past the end.
        filecase{"rle8halfarun", [] { return rle({4, 1, 0, 0, 4}); }, runscut},
        filecase{"rle4halfarun", [] { return rle({4, 0x12, 0, 0, 4}, 4); }, runscut},
        filecase{"rle4halfamove", [] { return rle({0, 2, 1}, 4); }, runscut},
        filecase{"rle8stretchcut", [] { return rle({0, 4, 1, 2}); }, runscut},
        filecase{"rle8padmissing", [] { return rle({0, 3, 1, 2, 3}); }, runscut},
        filecase{"rle8movecut", [] { return rle({0, 2, 1}); }, runscut},
        filecase{"rle8offsetpastend", [] { bytes b = rle({0, 1}); le(b, 10, 65, 4); return b; }, "the file ends before its pixels"},
        filecase{"rle8at4bits", [] { bytes b = rle({0, 1}); le(b, 28, 4, 2); return b; },
                 "RLE8 of other than 8 bits a pixel, or RLE4 of other than 4"},
        // A stretch of RLE4 is read a 16-bit word, four pixels, at a time.
        filecase{"rle4", [] { return rle({4, 0x12, 0, 0, 0, 3, 0x12, 0x30, 1, 0x40, 0, 1}, 4); }, plain},
        filecase{"rle4stretchoffour", [] { return rle({0, 4, 0x12, 0x34, 0, 0, 0, 1}, 4); }, plain},
        // A stretch of 5 or 9 takes 3 or 5 bytes and its pad byte, one of 7
        // four bytes and none: a walk that misses the pad reads it as the
        // next run's count. At a width of 5 a pixel after the stretch of 5
        // leaves the row; at 6 it fits.
        filecase{"rle4stretchof5", [] { return rle({0, 5, 0x12, 0x34, 0x50, 0, 0, 0, 5, 0x12, 0, 1}, 4, 5); }, plain},
        filecase{"rle4stretchof5thenpastrow", [] { return rle({0, 5, 0x12, 0x34, 0x50, 0, 1, 0x60, 0, 1}, 4, 5); }, runpast},
        filecase{"rle4stretchof5thenone", [] { return rle({0, 5, 0x12, 0x34, 0x50, 0, 1, 0x60, 0, 1}, 4, 6); }, plain},
        filecase{"rle4stretchof9", [] { return rle({0, 9, 0x12, 0x34, 0x56, 0x78, 0x90, 0, 0, 0, 9, 0x12, 0, 1}, 4, 9); }, plain},
        filecase{"rle4stretchof7", [] { return rle({0, 7, 0x12, 0x34, 0x56, 0x70, 0, 0, 7, 0x12, 0, 1}, 4, 7); }, plain},
        filecase{"rle4runpastrow", [] { return rle({5, 0x12, 0, 1}, 4); }, runpast},
        filecase{"rle4stretchpastrow", [] { return rle({1, 0x12, 0, 4, 0x12, 0x34, 0, 1}, 4); }, runpast},
        filecase{"rle4stretchcut", [] { return rle({0, 3, 0x12}, 4); }, runscut},
        filecase{"rle4at8bits", [] { bytes b = rle({0, 1}, 4); le(b, 28, 8, 2); return b; },
                 "RLE8 of other than 8 bits a pixel, or RLE4 of other than 4"},
        filecase{"jpeg", bitmapwith(30, 4, 4), "JPEG or PNG inside a BMP is not read"},
        filecase{"bitfields", bitmapwith(30, 3, 4), bitfields},
        filecase{"bitfields565", [] { return fields(0xf800, 0x7e0, 66); }, plain},
        filecase{"bitfields555", [] { return fields(0x7c00, 0x3e0, 66); }, plain},
        filecase{"bitfields888", [] { return fields(0xff0000, 0xff00, 66, 0xff, 32); }, plain},
        // The reader knows three sets of masks, each whole, each at its own
        // depth: it reads the pixels at the masks' depth, whatever the header's.
        filecase{"bitfields444", [] { return fields(0xf00, 0xf0, 66); }, bitfields},
        filecase{"bitfields555red565green", [] { return fields(0x7c00, 0x7e0, 66); }, bitfields},
        filecase{"bitfields565red555green", [] { return fields(0xf800, 0x3e0, 66); }, bitfields},
        filecase{"bitfields565blue6", [] { return fields(0xf800, 0x7e0, 66, 0x3f); }, bitfields},
        filecase{"bitfields555at8bits", [] { return fields(0x7c00, 0x3e0, 66, 0x1f, 8); }, bitfields},
        filecase{"bitfields565at24bits", [] { return fields(0xf800, 0x7e0, 66, 0x1f, 24); }, bitfields},
        filecase{"bitfields888at16bits", [] { return fields(0xff0000, 0xff00, 66, 0xff, 16); }, bitfields},
        filecase{"bitfields888at24bits", [] { return fields(0xff0000, 0xff00, 66, 0xff, 24); }, bitfields},
        filecase{"bitfieldsbgr", [] { return fields(0xff, 0xff00, 66, 0xff0000, 32); }, bitfields},
        filecase{"bitfields888cut", [] { bytes b = fields(0xff0000, 0xff00, 66, 0xff, 32); b.resize(66 + 31); return b; },
                 "the file ends before its pixels"},
        filecase{"bitfieldsoffset", [] { return fields(0xf800, 0x7e0, 70); }, bitfields},
        filecase{"twobits", bitmapwith(28, 2, 2), "only 1, 4, 8, 16, 24 or 32 bits a pixel are read"},
        // At 32 bits without bit fields the reader shifts each alpha byte as a
        // signed char: from 128 on, a negative number.
        filecase{"alpha127", [] { return alpha(7, 0x7f); }, plain},
        filecase{"alpha0", [] { return alpha(0, 0); }, plain},
        filecase{"alpha128first", [] { return alpha(0, 0x80); }, "an alpha byte of 128 or more, which the reader shifts as a negative number"},
        filecase{"alpha255last", [] { return alpha(7, 0xff); }, "an alpha byte of 128 or more, which the reader shifts as a negative number"},
        filecase{"topdown", bitmapwith(22, (uint32_t)-2, 4), "rows stored top down"},
        filecase{"nowidth", bitmapwith(18, 0, 4), "a bitmap of no width or height"},
        filecase{"widerthanwindow", bitmapwith(18, 641, 4), "a bitmap larger than the window"},
        filecase{"tallerthanwindow", bitmapwith(22, 481, 4), "a bitmap larger than the window"},
        filecase{"hugeside", bitmapwith(18, 65536, 4), "a bitmap larger than the window"},
        filecase{"offsetpastend", bitmapwith(10, 0x7ffffff0, 4), "the file ends before its pixels"},
        filecase{"offsetinheader", bitmapwith(10, 50, 4), "pixels that start inside the header"},
        filecase{"oddwidth", bitmapwith(18, 3, 4), plain},
        filecase{"oddwidthunpadded", [] { bytes b = bitmap(); le(b, 18, 3, 4); b.resize(62 + 2 * 3); return b; }, "the file ends before its pixels"},
        filecase{"rowsmissing", [] { bytes b = bitmap(); b.pop_back(); return b; }, "the file ends before its pixels"},
        filecase{"v5header", bitmapwith(14, 124, 4), "a BMP header the library does not know"},
        filecase{"notbm", bitmapwith(0, 'M' | 'B' << 8, 2), "not a BMP file"},
        filecase{"headeronly", [] { bytes b = bitmap(); b.resize(30); return b; }, "the file ends before its pixels"}),
    casename);

class samples : public ::testing::TestWithParam<filecase> {};
TEST_P(samples, plainonly)
{
    exact f(GetParam().make());
    EXPECT_STREQ(wavfault(f.d.get(), f.n), GetParam().why);
}

// 8-bit mono, three frames: data of odd length, then its pad byte.
static bytes odd8()
{
    bytes b = sample();
    le(b, 34, 8, 2);
    le(b, 40, 3, 4);
    b.resize(47);
    b.push_back(0);
    return b;
}

static std::function<bytes()> samplewith(size_t at, uint32_t v, int n)
{
    return [=] { bytes b = sample(); le(b, at, v, n); return b; };
}

INSTANTIATE_TEST_SUITE_P(
    check, samples,
    ::testing::Values(
        filecase{"plain", sample, plain},
        filecase{"stereo8bit", [] { bytes b = sample(); le(b, 22, 2, 2); le(b, 34, 8, 2); return b; }, plain},
        filecase{"otherchunks", [] { bytes b = sample(); chunk(b, "LIST", {1, 2}); chunk(b, "junk", {3}); return b; }, plain},
        // An odd chunk after the sound, its pad byte, and one more chunk.
        filecase{"oddchunkafterdata", [] { bytes b = sample(); chunk(b, "LIST", {1, 2, 3}); chunk(b, "junk", {4, 5}); return b; }, plain},
        // The last chunk of all may go without its pad byte.
        // An odd chunk after the sound, its pad byte, then a second sound: a
        // walk that reads the next chunk a byte early takes "\0dat" for its
        // name and 'a' and three zeros (97) for its length, which the junk
        // behind makes end with the file.
        filecase{"databehindoddchunk", [] { bytes b = sample(); chunk(b, "LIST", {1, 2, 3}); chunk(b, "data", {});
                                            chunk(b, "junk", bytes(88)); return b; }, "two data chunks"},
        filecase{"oddlastchunkunpadded", [] { bytes b = sample(); chunk(b, "LIST", {1, 2, 3}); b.pop_back(); return b; }, plain},
        filecase{"longfmt", [] { bytes b = sample(); le(b, 16, 18, 4); b.insert(b.begin() + 36, {0, 0}); return b; }, plain},
        filecase{"48khz", samplewith(24, 48000, 4), plain},
        filecase{"oddlengthpadded", odd8, plain},
        // As libsndfile writes it: the pad byte, then the words about the sound.
        filecase{"oddlengthpaddedthenlist", [] { bytes b = odd8(); chunk(b, "LIST", {'I', 'N', 'F', 'O'}); return b; }, plain},
        // The reader reads the pad byte 'd' and the next chunk's "ata" as a
        // second "data", and loses the first sample.
        filecase{"datahiddenbehindpad", [] { bytes b = odd8(); b.back() = 'd'; b.insert(b.end(), {'a', 't', 'a', 2, 0, 0, 0, 0}); return b; },
                 "two data chunks"},
        filecase{"oddchunkbeforedata", [] { bytes b = sample(); b.insert(b.begin() + 36, {'L', 'I', 'S', 'T', 3, 0, 0, 0, 1, 2, 3, 0}); return b; },
                 "a chunk of odd length before the sound"},
        filecase{"oddfmt", [] { bytes b = sample(); le(b, 16, 17, 4); b.insert(b.begin() + 36, {0, 0}); return b; },
                 "a chunk of odd length before the sound"},
        filecase{"notpcm", samplewith(20, 3, 2), "only plain PCM samples are read"},
        filecase{"extensible", samplewith(20, 0xfffe, 2), "the extensible WAV form is not read"},
        filecase{"extensible24bits", [] { bytes b = sample(); le(b, 20, 0xfffe, 2); le(b, 34, 24, 2); return b; },
                 "only 8- or 16-bit samples are read"},
        filecase{"threechannels", samplewith(22, 3, 2), "only mono or stereo samples are read"},
        filecase{"twelvebits", samplewith(34, 12, 2), "only 8- or 16-bit samples are read"},
        filecase{"norate", samplewith(24, 0, 4), "a rate outside 1 to 192000 Hz"},
        filecase{"shortfmt", samplewith(16, 14, 4), "a format chunk too short"},
        filecase{"datapastend", samplewith(40, 0x7ffffff0, 4), "the file ends inside a chunk"},
        filecase{"nodata", [] { bytes b = sample(); b.resize(36); return b; }, "no sound in the file"},
        filecase{"partframe", [] { bytes b = sample(); le(b, 40, 3, 4); b.resize(47); return b; }, "the sound ends in part of a frame"},
        filecase{"emptydata", [] { bytes b = sample(); le(b, 40, 0, 4); b.resize(44); return b; }, "a sample of no sound"},
        filecase{"datafirst", [] { bytes b = sample(); bytes d(b.begin() + 36, b.end()); bytes f(b.begin() + 12, b.begin() + 36);
                                   b.resize(12); b.insert(b.end(), d.begin(), d.end()); b.insert(b.end(), f.begin(), f.end()); return b; }, "the sound comes before its format"},
        filecase{"twodata", [] { bytes b = sample(); chunk(b, "data", {0, 0}); return b; }, "two data chunks"},
        filecase{"twofmt", [] { bytes b = sample(); bytes f(b.begin() + 12, b.begin() + 36); b.insert(b.end(), f.begin(), f.end()); return b; }, "two format chunks"},
        filecase{"trailingbytes", [] { bytes b = sample(); b.push_back(0); return b; }, "the file ends inside a chunk"},
        filecase{"notwave", samplewith(8, 'A' | 'V' << 8 | 'I' << 16 | ' ' << 24, 4), "not a WAV file"}),
    casename);

class songs : public ::testing::TestWithParam<filecase> {};
TEST_P(songs, plainonly)
{
    exact f(GetParam().make());
    EXPECT_STREQ(midifault(f.d.get(), f.n), GetParam().why);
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
        filecase{"plain", [] { return song({track(note)}); }, plain},
        filecase{"conductorandtune", [] { return song({track({0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20}), track(note)}); }, plain},
        filecase{"runningstatus", [] { return song({track({0x00, 0x90, 0x3c, 0x40, 0x18, 0x3c, 0x00})}); }, plain},
        filecase{"runningstatusovermeta", [] { return song({track({0x00, 0x90, 0x3c, 0x40, 0x00, 0xff, 0x01, 0x01, 'a', 0x18, 0x3c, 0x00})}); }, plain},
        filecase{"sysex", [] { return song({track(plus({0x00, 0xf0, 0x02, 0x7e, 0xf7}, note))}); }, plain},
        filecase{"longdelta", [] { return song({track({0x8f, 0xff, 0xff, 0x7f, 0x90, 0x3c, 0x40})}); }, plain},
        filecase{"drumnotebelow2", [] { return song({track({0x00, 0x99, 0x01, 0x40, 0x18, 0x89, 0x01, 0x00})}); }, plain},
        filecase{"latestart", [] { return song({track(note), track(plus({0x83, 0x60}, std::vector<unsigned char>(note.begin() + 1, note.end())))}); }, plain},
        // A first time of three bytes, then the end of the track.
        filecase{"firstdeltaasdrum0x88", [] { return song({{0x99, 0x88, 0x00, 0xff, 0x2f, 0x00}}); }, "a first time the player misreads as a program or drum"},
        filecase{"firstdeltaasprogram0x80", [] { return song({track(note), {0xc0, 0x80, 0x00, 0xff, 0x2f, 0x00}}); }, "a first time the player misreads as a program or drum"},
        filecase{"firstdeltaasprogram0x7f", [] { return song({{0xc0, 0x7f, 0xff, 0x2f, 0x00}}); }, plain},
        filecase{"chordswithcontrollers", [] { return song({track(plus(tick0(16 * 40, 0), note))}); }, plain},
        filecase{"onetickofmanyevents", [] { return song({track(plus(note, tick0(atonce() + 1, 0x20)))}); }, "too many events due at once"},
        filecase{"atonceatonetick", [] { return dense(atonce(), 0, 0); }, plain},
        filecase{"oneoveratonetick", [] { return dense(atonce() + 1, 0, 0); }, "too many events due at once"},
        // At 96 ticks a beat and 120 beats a minute a fortieth of a second is
        // 4.8 ticks, and the player's rounding may make it 5.
        filecase{"oneoverwithinafortieth", [] { return dense(atonce() / 2 + 1, 5, atonce() / 2); }, "too many events due at once"},
        filecase{"oneoverpastafortieth", [] { return dense(atonce() / 2 + 1, 6, atonce() / 2); }, plain},
        filecase{"onetickloopsintoitsstart", [] { return song({track(plus(tick0(atonce() / 2 + 1, 0), {0x01, 0xb0, 0x07, 0x64}))}); }, "too many events due at once"},
        filecase{"densebutslow", [] { return song({track(everytick(2000, 0))}, 1193); }, plain},
        filecase{"densequick", [] { return song({track(everytick(2000, 1000))}, 1193); }, "too many events due at once"},
        filecase{"nolength", [] { return song({track({})}); }, "a song of no length"},
        filecase{"divisionzero", [] { return song({track(note)}, 0); }, "a time division the player cannot use"},
        filecase{"smpte", [] { return song({track(note)}, 0xe728); }, "a time division the player cannot use"},
        filecase{"program0x80", [] { return song({track(plus({0x00, 0xc0, 0x80}, note))}); }, "a note or value above 127"},
        filecase{"note0x80", [] { return song({track({0x00, 0x90, 0x80, 0x40, 0x18, 0x80, 0x80, 0x00})}); }, "a note or value above 127"},
        filecase{"velocity0x80", [] { return song({track({0x00, 0x90, 0x3c, 0x80, 0x18, 0x80, 0x3c, 0x00})}); }, "a note or value above 127"},
        filecase{"notebelow2", [] { return song({track({0x00, 0x90, 0x01, 0x40, 0x18, 0x80, 0x01, 0x00})}); }, plain},
        filecase{"notebelow2bentup", [] { return song({track({0x00, 0xe0, 0x00, 0x50, 0x00, 0x90, 0x00, 0x40, 0x18, 0x80, 0x00, 0x00})}); }, plain},
        filecase{"notebelow2otherchannelbent", [] { return song({track({0x00, 0xe1, 0x00, 0x00, 0x00, 0x90, 0x01, 0x40, 0x18, 0x80, 0x01, 0x00})}); }, plain},
        filecase{"notebelow2bentdown", [] { return song({track({0x00, 0x90, 0x01, 0x40, 0x18, 0x80, 0x01, 0x00}),
                                                         track({0x30, 0xe0, 0x7f, 0x3f})}); }, "a melodic note 0 or 1 bent down"},
        filecase{"noendoftrack", [] { return song({note}); }, "a track with no end-of-track event"},
        filecase{"emptytrack", [] { return song({bytes(), track(note)}); }, "a track with no end-of-track event"},
        filecase{"endbeforetrackend", [] { return song({plus(track(note), note)}); }, "an end-of-track event before the track's end"},
        filecase{"endwithdata", [] { return song({plus(note, {0x00, 0xff, 0x2f, 0x01, 0x00})}); }, "an end-of-track event before the track's end"},
        filecase{"cutnote", [] { return song({track({0x00, 0x90, 0x3c})}); }, "an event runs past the end of its track"},
        filecase{"runningstatusfirst", [] { return song({track({0x00, 0x3c, 0x40})}); }, "data bytes before the first event"},
        filecase{"fivebytedelta", [] { return song({track({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 0x3c, 0x40})}); }, "a time longer than four bytes"},
        filecase{"sysexpastend", [] { return song({track(plus({0x00, 0xf0, 0x7f, 0x01}, note))}); }, "an event runs past the end of its track"},
        filecase{"metapastend", [] { return song({track(plus({0x00, 0xff, 0x01, 0x7f, 'a'}, note))}); }, "an event runs past the end of its track"},
        filecase{"shorttempo", [] { return song({track(plus({0x00, 0xff, 0x51, 0x02, 0x07, 0xa1}, note))}); }, "a tempo of other than three bytes"},
        filecase{"songposition", [] { return song({track(plus({0x00, 0xf2, 0x00, 0x00}, note))}); }, "a system common or real-time byte in a track"},
        filecase{"tracklengthpastend", [] { bytes b = song({track(note)}); b[21] += 1; return b; }, "the file ends before its last track"},
        filecase{"chunkamongtracks", [] { bytes b = song({track(note), track(note)}); b[14] = 'X'; return b; },
                 "a chunk that is not a track among the tracks"},
        filecase{"fewertracks", [] { bytes b = song({track(note)}); b[11] = 2; return b; }, "the file ends before its last track"},
        filecase{"33tracks", [] { return song(std::vector<bytes>(33, track(note))); }, "a song of no tracks or more than 32"},
        filecase{"type2", [] { bytes b = song({track(note)}); b[9] = 2; return b; }, "only songs of type 0 or 1 are read"},
        filecase{"longheader", [] { bytes b = song({track(note)}); b[7] = 8; b.insert(b.begin() + 14, {0, 0}); return b; }, "not a MIDI file"},
        filecase{"riff", [] { bytes m = song({track(note)}); bytes b; add(b, "RIFF"); be(b, 0, 4); add(b, "RMID");
                              chunk(b, "data", m); return b; }, "RIFF-wrapped songs are not read"}),
    casename);

// The game's own files, through the files' own checks, and one refused by each.
TEST(assets, gamesownfilespass)
{
    ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
    // Each of the game's own files passes its own check and is nothing else.
    const char *notof[] = {"not a BMP file", "not a WAV file", "not a MIDI file"};
    for (std::string name : gobbledot_assets) {
        const char *f = name.c_str();
        std::string kind = name.substr(name.rfind('.') + 1);
        EXPECT_STREQ(bitmapfault(f, windoww, windowh), kind == "bmp" ? plain : notof[0]) << f;
        EXPECT_STREQ(samplefault(f), kind == "wav" ? plain : notof[1]) << f;
        EXPECT_STREQ(songfault(f), kind == "mid" ? plain : notof[2]) << f;
        if (kind == "bmp") {
            EXPECT_STREQ(bitmapfault(f, 10, 10), "a bitmap larger than the window") << f << " in a window smaller than it";
        }
    }
    // No file to read: nothing to say beyond its name.
    EXPECT_STREQ(songfault("nosuch.mid"), "");
    EXPECT_STREQ(songfault("."), "");
}

// The bound on a file's size: a plain sample of exactly 16 MiB is read, one
// a frame longer is not.
TEST(assets, sixteenmib)
{
    ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
    std::string file = ::testing::TempDir() + "gobbledot-sixteenmib-" + std::to_string(getpid()) + ".wav";
    for (int extra : {0, 2}) {
        bytes b = sample();
        b.resize((16 << 20) + extra);
        le(b, 40, b.size() - 44, 4);
        le(b, 4, b.size() - 8, 4);
        ASSERT_STREQ(wavfault(b.data(), b.size()), plain);
        FILE *f = fopen(file.c_str(), "wb");
        ASSERT_TRUE(f && fwrite(b.data(), 1, b.size(), f) == b.size() && fclose(f) == 0) << file;
        EXPECT_STREQ(samplefault(file.c_str()), extra ? "a sample larger than 16 MiB" : plain) << b.size() << " bytes";
    }
    remove(file.c_str());
}
