// The game's data files, read by the library's own loaders in the game's
// 8-bit mode, from the data folder (the working directory).
#include <allegro.h>
#include <gtest/gtest.h>

#include "facts.h"
#include "gobbledot.h"  // the window's size

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// Brings Allegro up once before the tests and shuts it down after them. The tests share this
// state: an 8-bit screen mode, in which load_bitmap leaves an 8-bit file's palette indices as they
// are, and a sound system with no driver, so no audio device is needed. A failed ASSERT here keeps
// the tests from running at all.
class library : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_EQ(allegro_init(), 0) << "no display?";
        ASSERT_EQ(install_timer(), 0);
        ASSERT_EQ(install_sound(DIGI_NONE, MIDI_NONE, nullptr), 0);
        ASSERT_EQ(set_gfx_mode(GFX_AUTODETECT_WINDOWED, windoww, windowh, 0, 0), 0) << allegro_error;
        // No colour depth is set before the mode, so this confirms that Allegro's default of 8
        // bits holds. The sprite tests read pixels as palette indices and depend on it.
        ASSERT_EQ(bitmap_color_depth(screen), 8);
    }
    void TearDown() override { allegro_exit(); }
};
// Registered while globals are initialised, so that it is in place before the tests run.
// GoogleTest takes ownership of the object, so nothing here may delete it.
const auto *env = ::testing::AddGlobalTestEnvironment(new library);

// A file that cannot be opened gives an empty vector, not an error. Callers check the size before
// they index into the result.
std::vector<uint8_t> slurp(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The at() calls throw on an offset past the end instead of reading there. The shift binds tighter
// than the OR: bytes 0x28 0x01 give 0x28 | 0x100 = 296.
unsigned le16(const std::vector<uint8_t> &d, size_t at) { return d.at(at) | d.at(at + 1) << 8; }
unsigned le32(const std::vector<uint8_t> &d, size_t at) { return le16(d, at) | le16(d, at + 2) << 16; }

// How bright an index of the default palette is, 0..63.
int brightness(int index)
{
    const RGB &c = default_palette[index];
    // The largest component counts, not an average, so a pure blue of 63 is as bright as white.
    return std::max({c.r, c.g, c.b});
}

// ---------------------------------------------------------------------------
// Sprites
// ---------------------------------------------------------------------------
struct spritecase {
    const char *file;
    int w, h;    // exact size, or the most it may be when `atmost`
    bool atmost;
    bool (*colour)(const RGB &);  // what the sprite's main colour looks like, or none
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// struct. Without it a failure would print the raw bytes of the case.
void PrintTo(const spritecase &c, std::ostream *os) { *os << c.file; }

// Thresholds are on the palette's 0..63 scale: (63, 63, 0) passes, while an orange of (63, 32, 0)
// fails for its green below 40.
bool yellow(const RGB &c) { return c.r >= 48 && c.g >= 40 && c.b <= 24; }
bool red(const RGB &c) { return c.r >= 40 && c.g <= 24 && c.b <= 24; }

class sprite : public ::testing::TestWithParam<spritecase> {};

TEST_P(sprite, loadsinthegamesmode)
{
    const spritecase &c = GetParam();

    // The loader takes the classic 40-byte info header; later ones do not load.
    std::vector<uint8_t> raw = slurp(c.file);
    // 54 bytes are the 14-byte file header and the 40-byte info header. This must be fatal, since
    // raw[0] and raw[1] below are not bounds-checked.
    ASSERT_GE(raw.size(), 54u) << c.file;
    EXPECT_EQ(raw[0], 'B');
    EXPECT_EQ(raw[1], 'M');
    // The info header starts at byte 14 with its own size; the bits a pixel are at byte 28.
    EXPECT_EQ(le32(raw, 14), 40u);
    EXPECT_EQ(le16(raw, 28), 8u);

    BITMAP *bmp = load_bitmap(c.file, nullptr);
    ASSERT_NE(bmp, nullptr) << c.file;
    EXPECT_EQ(bitmap_color_depth(bmp), 8);
    if (c.atmost) {
        EXPECT_LE(bmp->w, c.w);
        EXPECT_LE(bmp->h, c.h);
        // A lower bound of half the limit catches a drawing that is far too small: for a limit of
        // 30, sides of 15 to 30 pass.
        EXPECT_GE(bmp->w, c.w / 2);
        EXPECT_GE(bmp->h, c.h / 2);
    } else {
        EXPECT_EQ(bmp->w, c.w);
        EXPECT_EQ(bmp->h, c.h);
    }
    destroy_bitmap(bmp);
}

// Index 0 is what draw_sprite leaves out: it must be the background around the
// drawing and nothing inside it, and the drawing must have a dark rim so that
// it reads on the game's white.
TEST_P(sprite, transparentonlyaroundadarkrim)
{
    const spritecase &c = GetParam();
    BITMAP *bmp = load_bitmap(c.file, nullptr);
    ASSERT_NE(bmp, nullptr) << c.file;
    const int w = bmp->w, h = bmp->h;
    auto px = [&](int x, int y) { return getpixel(bmp, x, y); };

    // Flood the transparent pixels from the border.
    std::vector<char> outside(w * h, 0);
    // An explicit stack of pixels still to visit, in place of recursion. Entries may be duplicates
    // or lie outside the bitmap; they are sorted out when popped.
    std::vector<std::pair<int, int>> todo;
    for (int x = 0; x < w; x++)
        todo.insert(todo.end(), {{x, 0}, {x, h - 1}});
    for (int y = 0; y < h; y++)
        todo.insert(todo.end(), {{0, y}, {w - 1, y}});
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        // The bounds tests come first because the lookups after them need a valid x and y.
        // Skipping pixels already marked is what ends the flood: a pixel pushes its four
        // neighbours only once.
        if (x < 0 || y < 0 || x >= w || y >= h || outside[y * w + x] || px(x, y) != 0)
            continue;
        outside[y * w + x] = 1;
        // The flood moves in four directions, not diagonally. Background joined to the outside
        // only through a corner is not reached, and counts as a hole below.
        todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
    }

    int transparent = 0, holes = 0, brightrim = 0;
    std::map<int, int> used;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int p = px(x, y);
            if (p == 0) {
                transparent++;
                // Holes are counted among the transparent pixels too, so the drawing's area is w *
                // h less transparent alone.
                holes += !outside[y * w + x];
                continue;
            }
            used[p]++;
            // A drawing pixel is on the rim if it lies on the bitmap's edge or has index 0 beside,
            // above or below it. The edge tests come first, so the neighbour reads stay inside the
            // bitmap.
            bool rim = x == 0 || y == 0 || x == w - 1 || y == h - 1 || px(x - 1, y) == 0 ||
                       px(x + 1, y) == 0 || px(x, y - 1) == 0 || px(x, y + 1) == 0;
            // The increment runs only for a rim pixel brighter than 31, about half of 63. Each
            // such pixel is counted, but only the first is reported with its position.
            if (rim && brightness(p) > 31 && brightrim++ == 0)
                ADD_FAILURE() << c.file << ": rim pixel (" << x << "," << y << ") is index " << p
                              << ", too light for the white background";
        }
    EXPECT_EQ(brightrim, 0) << c.file << ": light pixels on the rim";
    EXPECT_GT(transparent, 0) << c.file;
    EXPECT_EQ(holes, 0) << c.file << ": index 0 inside the drawing shows as a hole";
    // At least five different indices besides 0 are needed.
    EXPECT_GT(int(used.size()), 4) << c.file << ": a flat drawing, not shaded";
    // Most of the box is the drawing, not the background.
    EXPECT_GT(w * h - transparent, w * h / 3) << c.file;
    if (c.colour) {
        // The colour the drawing is mostly made of, leaving out its rim and features.
        auto most = std::max_element(used.begin(), used.end(),
                                     [](auto &a, auto &b) { return a.second < b.second; });
        // On a tie max_element keeps the first, which in this ordered map is the lowest index. The
        // index is looked up in the default palette, not in one from the file.
        const RGB &rgb = default_palette[most->first];
        EXPECT_TRUE(c.colour(rgb)) << c.file << ": mostly index " << most->first << " ("
                                   << int(rgb.r) << "," << int(rgb.g) << "," << int(rgb.b) << ")";
    }
    destroy_bitmap(bmp);
}

INSTANTIATE_TEST_SUITE_P(assets, sprite,
                         ::testing::Values(spritecase{"gobbledot.bmp", 20, 20, false, yellow},
                                           spritecase{"ball.bmp", 22, 22, false, nullptr},
                                           spritecase{"flower.bmp", 30, 30, true, nullptr},
                                           spritecase{"heart.bmp", 30, 30, true, red}),
                         [](const auto &info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // extension goes: "ball.bmp" becomes "ball". Two files with the same
                             // stem in this list would clash.
                             std::string n = info.param.file;
                             return n.substr(0, n.find('.'));
                         });

// ---------------------------------------------------------------------------
// Sound effects
// ---------------------------------------------------------------------------
struct soundcase {
    const char *file;
    double shortest, longest;  // seconds
};

void PrintTo(const soundcase &c, std::ostream *os) { *os << c.file; }

class sound : public ::testing::TestWithParam<soundcase> {};

// 16-bit samples are held unsigned, centred on 0x8000.
double level(const SAMPLE *s, unsigned long i)
{
    // Maps a sample to -1.0 up to just under 1.0: 0 gives -1.0, 0x8000 gives 0 and 0xC000 gives
    // 0.5. It holds for 16-bit mono data only, with i below the sample's length.
    return (int(static_cast<const uint16_t *>(s->data)[i]) - 0x8000) / 32768.0;
}

TEST_P(sound, formatlengthlevelandends)
{
    const soundcase &c = GetParam();
    SAMPLE *s = load_sample(c.file);
    ASSERT_NE(s, nullptr) << c.file;
    EXPECT_EQ(s->bits, 16);
    EXPECT_EQ(s->stereo, 0) << "mono";
    EXPECT_TRUE(s->freq == 22050 || s->freq == 44100) << s->freq;
    // The length counts samples, not bytes: 11025 of them at 22050 Hz last 0.5 seconds.
    double seconds = double(s->len) / s->freq;
    EXPECT_GE(seconds, c.shortest);
    EXPECT_LE(seconds, c.longest);

    double peak = 0;
    for (unsigned long i = 0; i < s->len; i++)
        peak = std::max(peak, std::fabs(level(s, i)));
    // Full scale is 0 dB. The tolerance accepts -4 to -2 dB, peaks of about 0.63 to 0.79. A silent
    // file gives minus infinity and fails too.
    double db = 20 * std::log10(peak);
    EXPECT_NEAR(db, -3.0, 1.0) << c.file << ": peak " << db << " dBFS";

    // No click: each end starts from silence and stays quiet for a millisecond.
    unsigned long edge = s->freq / 1000;
    // A millisecond is 22 samples at 22050 Hz and 44 at 44100 Hz. The sound must be longer than
    // both windows together, which also keeps len - 1 from wrapping round on an empty one.
    ASSERT_GT(s->len, 2 * edge);
    double start = 0, end = 0;
    for (unsigned long i = 0; i < edge; i++) {
        start = std::max(start, std::fabs(level(s, i)));
        end = std::max(end, std::fabs(level(s, s->len - 1 - i)));
    }
    // The very first and last samples are held to 1% of full scale, about 327 steps of 32768; the
    // rest of each window may reach 10%.
    EXPECT_LT(std::fabs(level(s, 0)), 0.01) << c.file << " starts with a click";
    EXPECT_LT(std::fabs(level(s, s->len - 1)), 0.01) << c.file << " ends with a click";
    EXPECT_LT(start, 0.1) << c.file << " starts with a click";
    EXPECT_LT(end, 0.1) << c.file << " ends with a click";
    destroy_sample(s);
}

INSTANTIATE_TEST_SUITE_P(assets, sound,
                         ::testing::Values(soundcase{"ouch.wav", 0.2, 1.5},
                                           soundcase{"applause.wav", 0.5, 1.5},
                                           soundcase{"boing.wav", 0.2, 0.4},
                                           soundcase{"cheer.wav", 0.5, 1.5}),
                         [](const auto &info) {
                             std::string n = info.param.file;
                             return n.substr(0, n.find('.'));
                         });

// Four events, four sounds: none is another's copy.
TEST(sounds, distinct)
{
    std::set<std::vector<uint8_t>> seen;
    for (std::string f : gobbledot_assets) {
        // The length is tested first because size() - 4 is unsigned and would wrap on a shorter
        // name, making substr throw.
        if (f.size() < 4 || f.substr(f.size() - 4) != ".wav")
            continue;
        std::vector<uint8_t> raw = slurp(f);
        ASSERT_FALSE(raw.empty()) << f;
        // Whole files are compared byte by byte; insert reports false when the same contents are
        // already in the set.
        EXPECT_TRUE(seen.insert(raw).second) << f << " repeats an earlier file";
    }
}

// ---------------------------------------------------------------------------
// The song
// ---------------------------------------------------------------------------
struct trackscan {
    long end = 0;              // tick of the end of the track
    std::set<int> programs;    // channels given an instrument
    std::set<int> notes;       // channels that play notes
    // 128 is one above the highest MIDI key, so it marks a channel that plays nothing.
    int lowest[16];            // lowest key per channel
    int sounding = 0;          // notes still on at the end
    int bar = 0;               // ticks a bar, from a time signature here
    trackscan() { std::fill(std::begin(lowest), std::end(lowest), 128); }
};

// Reads a number of seven bits a byte, highest first, where a set top bit means another byte
// follows. It leaves `at` just past the number: 0x83 0x60 gives 3 * 128 + 96 = 480. It also stops
// at the end of the data.
unsigned long readvlq(const unsigned char *d, int len, int &at)
{
    unsigned long v = 0;
    while (at < len) {
        unsigned char b = d[at++];
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80))
            break;
    }
    return v;
}

// Walks one track's events in order, adding up the times between them, so `end` finishes as the
// tick of the end-of-track event. The song test merges the results of the tracks.
trackscan scan(const unsigned char *d, int len, int divisions)
{
    trackscan t;
    std::map<int, int> on;  // channel*128+key -> count
    int at = 0, status = 0;
    while (at < len) {
        t.end += readvlq(d, len, at);
        if (at >= len)
            break;
        // A byte below 0x80 here is data under running status: the previous status stays in force
        // and the byte is left to be read as the event's first value.
        if (d[at] & 0x80)
            status = d[at++];
        if (status == 0xFF) {
            int type = d[at++];
            int n = int(readvlq(d, len, at));
            // A time signature holds its numerator and the power of two of its denominator. At 96
            // divisions, 3/4 is stored as 3 and 2 and gives 96 * 4 * 3 / 4 = 288 ticks a bar.
            if (type == 0x58 && n >= 2)
                t.bar = divisions * 4 * d[at] / (1 << d[at + 1]);
            at += n;
            if (type == 0x2F)
                break;
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            at += int(readvlq(d, len, at));
            continue;
        }
        int kind = status & 0xF0, ch = status & 0x0F;
        int a = d[at++];
        // Program change and channel pressure carry a single data byte. Reading a second would
        // swallow the next event's time and throw the walk out of step.
        int b = (kind == 0xC0 || kind == 0xD0) ? 0 : d[at++];
        if (kind == 0xC0)
            t.programs.insert(ch);
        else if (kind == 0x90 && b > 0) {
            // A note-on of velocity 0 does not come here: by the MIDI standard it is a note-off,
            // and the branch below handles it.
            t.notes.insert(ch);
            t.lowest[ch] = std::min(t.lowest[ch], a);
            on[ch * 128 + a]++;
        } else if (kind == 0x80 || kind == 0x90) {
            // The count never drops below zero, so a stray note-off cannot cancel out a hanging
            // note when the counts are summed.
            if (on[ch * 128 + a] > 0)
                on[ch * 128 + a]--;
        }
    }
    for (auto &kv : on)
        t.sounding += kv.second;
    return t;
}

TEST(song, loadsandlastsbetweenhalfaminuteandaminuteandahalf)
{
    std::vector<uint8_t> raw = slurp("tunex.mid");
    ASSERT_GE(raw.size(), 14u);
    EXPECT_EQ(std::string(raw.begin(), raw.begin() + 4), "MThd");
    // MIDI numbers are big-endian, unlike those le16 reads; the format is at bytes 8 and 9.
    EXPECT_EQ(raw[8] << 8 | raw[9], 1) << "format 1";

    MIDI *m = load_midi("tunex.mid");
    ASSERT_NE(m, nullptr);
    int seconds = get_midi_length(m);
    EXPECT_GE(seconds, 30);
    EXPECT_LE(seconds, 90);
    destroy_midi(m);
}

// The loop starts again when the last track ends: every track must end on the
// same bar line with no note left hanging, and the band must be all there.
TEST(song, loopsonabarlinewithmelodybassanddrums)
{
    MIDI *m = load_midi("tunex.mid");
    ASSERT_NE(m, nullptr);
    std::vector<trackscan> tracks;
    int bar = 0;
    for (auto &t : m->track)
        if (t.data) {
            tracks.push_back(scan(t.data, t.len, m->divisions));
            // The time signature may be in just one track; the others report 0, so the largest
            // value is the one to keep.
            bar = std::max(bar, tracks.back().bar);
        }
    // Must be fatal: the bar is a divisor further down.
    ASSERT_GT(bar, 0) << "no time signature";

    long end = 0;
    std::set<int> programs, notes;
    int bass = 128, melodytop = -1;
    for (auto &t : tracks) {
        end = std::max(end, t.end);
        programs.insert(t.programs.begin(), t.programs.end());
        notes.insert(t.notes.begin(), t.notes.end());
        EXPECT_EQ(t.sounding, 0) << "notes still on at the end of a track";
        for (int ch = 0; ch < 16; ch++)
            if (ch != 9 && t.lowest[ch] < 128) {
                bass = std::min(bass, t.lowest[ch]);
                // This is the highest of the channels' lowest keys. With channels going down to 36
                // and 64, bass is 36 and melodytop 64, so some channel must stay at 60 or above
                // throughout.
                melodytop = std::max(melodytop, t.lowest[ch]);
            }
    }
    for (auto &t : tracks) {
        // A track without notes, such as one holding only the tempo, may end early.
        if (!t.notes.empty()) {
            EXPECT_EQ(t.end, end) << "a track that plays ends before the others";
        }
    }
    EXPECT_GT(end, 0);
    EXPECT_EQ(end % bar, 0) << "the song ends " << end % bar << " ticks into a bar";

    EXPECT_TRUE(notes.count(9)) << "no drums on channel 10";
    int instruments = 0;
    for (int ch : notes)
        if (ch != 9) {
            // Programs are merged over the tracks, so the instrument may be set in a different
            // track from the notes.
            EXPECT_TRUE(programs.count(ch)) << "channel " << ch + 1 << " plays with no instrument set";
            instruments++;
        }
    EXPECT_GE(instruments, 2) << "melody and bass";
    EXPECT_LT(bass, 48) << "nothing plays low enough for a bass";
    EXPECT_GE(melodytop, 60) << "nothing plays in a melody's range";
    destroy_midi(m);
}

// ---------------------------------------------------------------------------
// The icon: one 32x32 image of 16 colours, mostly yellow
// ---------------------------------------------------------------------------
TEST(icon, isthirtytwosquareinsixteencolours)
{
    std::vector<uint8_t> d = slurp("gobbledot.ico");
    // 22 bytes are the 6-byte directory header and its single 16-byte entry, which holds the
    // image's size at 14 and its offset at 18.
    ASSERT_GE(d.size(), 22u);
    EXPECT_EQ(le16(d, 0), 0u);
    EXPECT_EQ(le16(d, 2), 1u) << "an icon, not a cursor";
    ASSERT_EQ(le16(d, 4), 1u) << "one image";
    EXPECT_EQ(d[6], 32);
    EXPECT_EQ(d[7], 32);
    EXPECT_EQ(d[8], 16);
    EXPECT_EQ(le16(d, 12), 4u);
    const size_t size = le32(d, 14), at = le32(d, 18);
    ASSERT_EQ(at + size, d.size());

    // The image: its info header, 16 palette entries, 4-bit pixels, a 1-bit mask.
    EXPECT_EQ(le32(d, at), 40u);
    EXPECT_EQ(le32(d, at + 4), 32u);
    // The height field covers the 32 rows of pixels and the 32 of the mask.
    EXPECT_EQ(le32(d, at + 8), 64u) << "pixels and mask";
    EXPECT_EQ(le16(d, at + 14), 4u);
    // 40 + 64 + 512 + 128 = 744 bytes. With the image ending exactly at the file's end, this keeps
    // the unchecked indexing below in range.
    ASSERT_EQ(size, 40u + 16 * 4 + 32 * 16 + 32 * 4);

    const size_t pal = at + 40, pixels = pal + 64, mask = pixels + 512;
    std::map<int, int> used;
    int transparent = 0;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            // The mask's leftmost pixel is the top bit: x = 10 is bit 0x20 of the row's second
            // byte. Rows are stored bottom up, which makes no difference to the counts.
            bool masked = d[mask + y * 4 + x / 8] & (0x80 >> (x % 8));
            // Two pixels share a byte, the left one in the high half: x = 5 is the low half of
            // byte 2.
            int p = (d[pixels + y * 16 + x / 2] >> (x % 2 ? 0 : 4)) & 15;
            masked ? transparent++ : used[p]++;
        }
    EXPECT_GT(transparent, 0) << "the corners show through";
    auto most = std::max_element(used.begin(), used.end(),
                                 [](auto &a, auto &b) { return a.second < b.second; });
    // An icon masked out entirely leaves the map empty, and there would be no entry to read.
    ASSERT_NE(most, used.end());
    // Palette entries are four bytes in the order blue, green, red and a spare one. Their values
    // run to 255, not to 63 as in the default palette.
    int b = d[pal + most->first * 4], g = d[pal + most->first * 4 + 1], r = d[pal + most->first * 4 + 2];
    EXPECT_TRUE(r >= 200 && g >= 160 && b <= 100) << "mostly (" << r << "," << g << "," << b << ")";
}

}  // namespace
