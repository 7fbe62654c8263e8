// Gobbledot: a look at each asset file before the library reads it.
// The library's BMP, WAV and MIDI readers believe every size and offset a file
// claims: RLE runs write past the bitmap, a song with no end is read past its
// track, a sample's length is allocated before it is read. So each file is
// read whole and walked here first, and only the plain forms the library reads
// safely pass: every size fits the file, nothing is compressed, every track
// ends where it says. The game's own files are all of that form.
#include "gobbledot.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// No asset of the game comes near this; a larger file is not one of them.
static const int64_t biggest = (int64_t)16 << 20;

static int64_t le16(const unsigned char *p) { return p[0] | p[1] << 8; }
static int64_t le32(const unsigned char *p) { return le16(p) | le16(p + 2) << 16; }
static int64_t be16(const unsigned char *p) { return p[0] << 8 | p[1]; }
static int64_t be32(const unsigned char *p) { return be16(p) << 16 | be16(p + 2); }

unsigned char *readasset(const char *file, int64_t *len)
{
    *len = (int64_t)file_size_ex(file);
    if (*len <= 0 || *len > biggest)
        return NULL;
    PACKFILE *f = pack_fopen(file, F_READ);
    if (!f)
        return NULL;
    unsigned char *d = (unsigned char *)malloc(*len);
    if (d && pack_fread(d, *len, f) != *len) {
        free(d);
        d = NULL;
    }
    pack_fclose(f);
    return d;
}

// An uncompressed BMP, Windows or OS/2 header, rows stored bottom up, no
// larger than the window, its palette and every row inside the file. The
// reader skips to the pixels byte by byte: an offset past the end would spin.
int plainbmp(const unsigned char *d, int64_t n, int maxw, int maxh)
{
    if (n < 26 || d[0] != 'B' || d[1] != 'M')
        return 0;
    int64_t offset = le32(d + 10), head = le32(d + 14);
    int64_t w, h, bits;
    if (head == 40 && n >= 54) {
        // Bit fields: the reader knows the masks of 5 or 6 bits of green and
        // reads the pixels right after them, wherever the file says they are.
        int64_t fields = le32(d + 30) == 3 && le16(d + 28) == 16 && n >= 66 && offset == 66 && le32(d + 62) == 0x1f &&
                         ((le32(d + 54) == 0x7c00 && le32(d + 58) == 0x3e0) || (le32(d + 54) == 0xf800 && le32(d + 58) == 0x7e0));
        if (le32(d + 30) != 0 && !fields)  // RLE8, RLE4 or other bit fields
            return 0;
        // Rows stored top down have a negative height, which the reader takes
        // for a size of billions on a 64-bit system: not among the plain forms.
        w = (int32_t)le32(d + 18);
        h = (int32_t)le32(d + 22);
        bits = le16(d + 28);
    } else if (head == 12) {
        w = le16(d + 18);
        h = le16(d + 20);
        bits = le16(d + 24);
    } else {
        return 0;
    }
    if (w < 1 || w > maxw || h < 1 || h > maxh)
        return 0;
    // 32 bits a pixel carry an alpha byte, which the reader shifts as a
    // negative number: not among the plain forms.
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24)
        return 0;
    int64_t row = (w * bits + 31) / 32 * 4;  // rows are padded to 4 bytes
    return offset >= 14 + head && offset <= n && row * h <= n - offset;
}

// A PCM WAV: one format chunk, then one data chunk of whole frames, and
// every chunk inside the file. The reader walks the chunks just as this does,
// to the end of the file, without skipping the pad byte of odd lengths.
int plainwav(const unsigned char *d, int64_t n)
{
    if (n < 12 || memcmp(d, "RIFF", 4) != 0 || memcmp(d + 8, "WAVE", 4) != 0)
        return 0;
    int64_t at = 12, frame = 0, len = 0;
    int data = 0;
    while (at < n) {
        // The pad byte after a last chunk of odd length: the reader finds
        // too little there for another chunk and stops.
        if (n - at == 1 && len % 2 == 1)
            break;
        if (n - at < 8)
            return 0;
        const unsigned char *c = d + at;
        len = le32(c + 4);
        at += 8;
        if (len > n - at)
            return 0;
        if (memcmp(c, "fmt ", 4) == 0) {
            if (frame || len < 16)
                return 0;
            int64_t format = le16(c + 8), channels = le16(c + 10), rate = le32(c + 12), bits = le16(c + 22);
            if (format != 1 || (channels != 1 && channels != 2) || rate < 1 || rate > 192000 ||
                (bits != 8 && bits != 16))
                return 0;
            frame = channels * bits / 8;
        } else if (memcmp(c, "data", 4) == 0) {
            // A second data chunk would leak the first sample. The reader
            // reads whole frames and goes on right after them: a part frame
            // left over would be read as the next chunk.
            if (!frame || data || len < frame || len % frame != 0)
                return 0;
            data = 1;
        }
        at += len;
    }
    return data;
}

// A MIDI number of variable length: at most four bytes, all inside the track.
static int64_t varlen(const unsigned char *p, int64_t len, int64_t *at)
{
    int64_t v = 0;
    for (int i = 0; i < 4 && *at < len; i++) {
        int b = p[(*at)++];
        v = v << 7 | (b & 0x7f);
        if (!(b & 0x80))
            return v;
    }
    return -1;
}

// What the whole song asks of the player, gathered track by track.
struct song_t {
    std::vector<int64_t> ticks;  // when each event falls due
    int64_t fastest;             // the fewest timer units a tick is ever given
    int lownote[16], benddown[16];
};

// One track of channel messages, system exclusives and meta events, each
// whole, ending with its end-of-track event. Running status carries over
// meta events and system exclusives, as the player reads it. Data bytes stay
// below 0x80: the player indexes tables of 128 programs and notes with them.
// Gives the track's length in ticks, or -1.
static int64_t plaintrack(const unsigned char *p, int64_t len, int64_t division, song_t *song)
{
    int64_t at = 0, ticks = 0;
    int status = 0;
    for (;;) {
        int64_t delta = varlen(p, len, &at);
        if (delta < 0 || at >= len)
            return -1;
        ticks += delta;
        song->ticks.push_back(ticks);
        int event = p[at];
        if (event & 0x80) {
            at++;
            if (event < 0xf0)
                status = event;
        } else if (status) {
            event = status;
        } else {
            return -1;
        }
        if (event < 0xf0) {
            int64_t size = (event >> 4 == 0xc || event >> 4 == 0xd) ? 1 : 2;
            if (len - at < size)
                return -1;
            for (int64_t i = 0; i < size; i++)
                if (p[at + i] & 0x80)
                    return -1;
            // Channel 10 plays drums at a fixed pitch; the others bend.
            int channel = event & 0x0f;
            if (event >> 4 == 0x9 && channel != 9 && p[at] < 2)
                song->lownote[channel] = 1;
            if (event >> 4 == 0xe && (p[at] | p[at + 1] << 7) < 0x2000)
                song->benddown[channel] = 1;
            at += size;
        } else if (event == 0xf0 || event == 0xf7) {
            int64_t size = varlen(p, len, &at);
            if (size < 0 || size > len - at)
                return -1;
            at += size;
        } else if (event == 0xff) {
            if (at >= len)
                return -1;
            int type = p[at++];
            int64_t size = varlen(p, len, &at);
            if (size < 0 || size > len - at)
                return -1;
            if (type == 0x2f)
                return size == 0 && at == len ? ticks : -1;
            if (type == 0x51) {  // the tempo is read as three bytes
                if (size != 3)
                    return -1;
                // A tempo too fast for the player's sums leaves the speed as it was.
                int64_t speed = (be16(p + at) << 8 | p[at + 2]) / 1000 * (TIMERS_PER_SECOND / 1000) / division;
                if (speed > 0 && speed < song->fastest)
                    song->fastest = speed;
            }
            at += size;
        } else {
            return -1;  // system common and real-time bytes have no place in a file
        }
    }
}

// Before a song plays, the player looks through each track for the programs
// and drums it uses, but starts at the track's first byte as if it were an
// event, not a time. So a first time of more than one byte is read as a status
// byte and what follows as data: a program or drum of 0x80 or more then marks
// a table of 128 past its end. Walks each track as that look does.
static int patchscan(const unsigned char *p, int64_t len)
{
    int64_t at = 0;
    int status = 0;
    while (at < len) {
        int event = p[at];
        if (event & 0x80) {
            at++;
            if (event != 0xf0 && event != 0xf7 && event != 0xff)
                status = event;
        } else {
            event = status;
        }
        switch (event >> 4) {
        case 0xc:  // a program
            if (at >= len || p[at] & 0x80)
                return 0;
            at += 1;
            break;
        case 0x9:  // a note, a drum on channel 10
            if ((event & 0x0f) == 9 && (at >= len || p[at] & 0x80))
                return 0;
            at += 2;
            break;
        case 0x8: case 0xa: case 0xb: case 0xe:
            at += 2;
            break;
        case 0xd:
            at += 1;
            break;
        case 0xf:
            if (event == 0xf2 || event == 0xf3) {
                at += event == 0xf2 ? 2 : 1;
            } else if (event == 0xf0 || event == 0xf7 || event == 0xff) {
                at += event == 0xff;  // the meta event's type
                int64_t skip;
                if (at >= len || (skip = varlen(p, len, &at)) < 0)
                    return 0;
                at += skip;
            }
            break;
        }
        if (at < len && varlen(p, len, &at) < 0)
            return 0;
    }
    return 1;
}

// The player meets every event that falls due between two of its calls at
// once, at least a fortieth of a second of the song, and at the end of a
// looped song the events of its first tick too. No more than this many at once,
// far above any chord and its controllers, so a tick of a million events cannot
// hold the timer for good.
static const int64_t atonce = 1024;

static int fewatonce(song_t *song, int64_t length)
{
    std::vector<int64_t> &t = song->ticks;
    size_t n = t.size();
    for (size_t i = 0; i < n; i++)
        if (t[i] == 0)
            t.push_back(length);
    std::sort(t.begin(), t.end());
    // Ticks in one call at the fastest speed, and one for the player's rounding.
    int64_t span = TIMERS_PER_SECOND / 40 / song->fastest + 1;
    for (size_t first = 0, last = 0; last < t.size(); last++) {
        while (t[last] - t[first] > span)
            first++;
        if ((int64_t)(last - first + 1) > atonce)
            return 0;
    }
    return 1;
}

// A standard MIDI file of type 0 or 1 with 1 to 32 whole tracks, ticks per
// beat from 1 to 32767 (the player divides by it) and a length of at least one
// tick: a song of no length, played looped, starts again for ever without
// returning. A melodic note 0 or 1 only on a channel never bent down: the
// synthesiser's pitches start at note 0. RIFF-wrapped songs are not among the
// plain forms.
int plainmidi(const unsigned char *d, int64_t n)
{
    if (n < 14 || memcmp(d, "MThd", 4) != 0 || be32(d + 4) != 6)
        return 0;
    int64_t type = be16(d + 8), tracks = be16(d + 10), division = be16(d + 12);
    if (type > 1 || tracks < 1 || tracks > MIDI_TRACKS || division < 1 || division > 0x7fff)
        return 0;
    song_t song = {};
    song.fastest = TIMERS_PER_SECOND / 2 / division;  // the player starts at 120 beats a minute
    int64_t at = 14, longest = 0;
    for (int64_t t = 0; t < tracks; t++) {
        if (n - at < 8 || memcmp(d + at, "MTrk", 4) != 0)
            return 0;
        int64_t len = be32(d + at + 4);
        at += 8;
        if (len > n - at)
            return 0;
        int64_t ticks = plaintrack(d + at, len, division, &song);
        if (ticks < 0 || !patchscan(d + at, len))
            return 0;
        if (ticks > longest)
            longest = ticks;
        at += len;
    }
    for (int c = 0; c < 16; c++)
        if (song.lownote[c] && song.benddown[c])
            return 0;
    return longest > 0 && fewatonce(&song, longest);
}

int plainbitmap(const char *file, int maxw, int maxh)
{
    int64_t n;
    unsigned char *d = readasset(file, &n);
    int ok = d && plainbmp(d, n, maxw, maxh);
    free(d);
    return ok;
}

int plainsample(const char *file)
{
    int64_t n;
    unsigned char *d = readasset(file, &n);
    int ok = d && plainwav(d, n);
    free(d);
    return ok;
}

int plainsong(const char *file)
{
    int64_t n;
    unsigned char *d = readasset(file, &n);
    int ok = d && plainmidi(d, n);
    free(d);
    return ok;
}
