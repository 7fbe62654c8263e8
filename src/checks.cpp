// Gobbledot: a look at each asset file before the library reads it.
// The library's BMP, WAV and MIDI readers believe every size and offset a file
// claims: RLE runs write past the bitmap, a song with no end is read past its
// track, a sample's length is allocated before it is read. So each file is
// read whole and walked here first, as the library will read it, and only the
// forms it reads safely pass: every size fits the file, every run stays inside
// the bitmap, every track ends where it says. Each check gives 0 for a plain
// file, or in a few words why the file is refused.
#include "gobbledot.h"

#include <cstdlib>
#include <cstring>

// No asset of the game comes near this; a larger file is not one of them.
static const int64_t biggest = (int64_t)16 << 20;

static int64_t le16(const unsigned char *p) { return p[0] | p[1] << 8; }
static int64_t le32(const unsigned char *p) { return le16(p) | le16(p + 2) << 16; }
static int64_t be16(const unsigned char *p) { return p[0] << 8 | p[1]; }
static int64_t be32(const unsigned char *p) { return be16(p) << 16 | be16(p + 2); }

// The whole file into *d, or why not: "" when there is no file to read,
// which leaves nothing to say beyond its name.
static const char *readasset(const char *file, const char *large, unsigned char **d, int64_t *len)
{
    *d = NULL;
    if (!exists(file))  // nor a folder
        return "";
    *len = (int64_t)file_size_ex(file);
    if (*len > biggest)
        return large;
    if (*len <= 0)
        return "an empty file";
    PACKFILE *f = pack_fopen(file, F_READ);
    if (!f)
        return "";
    *d = (unsigned char *)malloc(*len);
    if (*d && pack_fread(*d, *len, f) != *len) {
        free(*d);
        *d = NULL;
    }
    pack_fclose(f);
    return *d ? NULL : "";
}

// RLE8 or RLE4 runs from AT on, walked as the reader reads them: from the
// bottom row up, a row ending at its end-of-line mark, the whole at the
// end-of-bitmap mark or after the top row's end of line. The reader writes
// each run where it falls, and past the end of the file reads every byte as
// 255: so each run, stretch and move must stay inside the bitmap, and every
// byte the reader reads inside the file. A stretch of RLE4 is read a 16-bit
// word at a time.
static const char *runsfault(const unsigned char *d, int64_t n, int64_t at, int64_t w, int64_t h, int four)
{
    static const char *const cut = "runs that go on past the end of the file";
    for (int64_t line = h - 1; line >= 0; line--) {
        for (int64_t pos = 0;;) {
            if (n - at < 2)
                return cut;
            int count = d[at], code = d[at + 1];
            at += 2;
            if (count > 0) {
                if (count > w - pos)
                    return "a run that leaves the bitmap";
                pos += count;
            } else if (code == 0) {
                break;
            } else if (code == 1) {
                return NULL;
            } else if (code == 2) {  // a move right and up
                if (n - at < 2)
                    return cut;
                pos += d[at];
                line -= d[at + 1];
                at += 2;
                if (pos > w || line < 0)
                    return "a move that leaves the bitmap";
            } else {  // a stretch of pixels as they are, padded to 16 bits
                int64_t size = four ? (code + 3) / 4 * 2 : code + code % 2;
                if (code > w - pos)
                    return "a run that leaves the bitmap";
                if (size > n - at)
                    return cut;
                pos += code;
                at += size;
            }
        }
    }
    return NULL;
}

// A BMP of the Windows or OS/2 header, rows stored bottom up, no larger than
// the window, its palette and every row inside the file, or its runs walked.
// The reader skips to the pixels byte by byte: an offset past the end would
// spin.
const char *bmpfault(const unsigned char *d, int64_t n, int maxw, int maxh)
{
    if (n < 2 || d[0] != 'B' || d[1] != 'M')
        return "not a BMP file";
    if (n < 26)
        return "the file ends before its pixels";
    int64_t offset = le32(d + 10), head = le32(d + 14);
    int64_t w, h, bits, compression = 0;
    if (head == 40) {
        if (n < 54)
            return "the file ends before its pixels";
        compression = le32(d + 30);
        bits = le16(d + 28);
        // Bit fields: the reader knows three sets of masks by their red and
        // blue, makes the bitmap's depth from them whatever the header's,
        // and reads the pixels right after them, wherever the file says
        // they are.
        if (compression == 3) {
            int64_t red = n >= 66 ? le32(d + 54) : 0, green = n >= 66 ? le32(d + 58) : 0, blue = n >= 66 ? le32(d + 62) : 0;
            int fields = offset == 66 && ((bits == 16 && blue == 0x1f && ((red == 0x7c00 && green == 0x3e0) || (red == 0xf800 && green == 0x7e0))) ||
                                          (bits == 32 && blue == 0xff && red == 0xff0000 && green == 0xff00));
            if (!fields)
                return "bit fields other than 5-6-5, 5-5-5 or 8-8-8";
        } else if (compression == 1 || compression == 2) {
            if (bits != (compression == 1 ? 8 : 4))
                return "RLE8 of other than 8 bits a pixel, or RLE4 of other than 4";
        } else if (compression != 0) {
            return "JPEG or PNG inside a BMP is not read";
        }
        // Rows stored top down have a negative height, which the reader takes
        // for a size of billions on a 64-bit system: not among the plain forms.
        w = (int32_t)le32(d + 18);
        h = (int32_t)le32(d + 22);
        if (h < 0)
            return "rows stored top down";
    } else if (head == 12) {
        w = le16(d + 18);
        h = le16(d + 20);
        bits = le16(d + 24);
    } else {
        return "a BMP header the library does not know";
    }
    if (w < 1 || h < 1)
        return "a bitmap of no width or height";
    if (w > maxw || h > maxh)
        return "a bitmap larger than the window";
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return "only 1, 4, 8, 16, 24 or 32 bits a pixel are read";
    if (offset < 14 + head)
        return "pixels that start inside the header";
    if (offset > n)
        return "the file ends before its pixels";
    if (compression == 1 || compression == 2)
        return runsfault(d, n, offset, w, h, compression == 2);
    int64_t row = (w * bits + 31) / 32 * 4;  // rows are padded to 4 bytes
    if (row * h > n - offset)
        return "the file ends before its pixels";
    // 32 bits a pixel without bit fields carry a fourth byte, an alpha the
    // reader takes as a signed char and shifts left 24 bits: from 128 on, a
    // negative number, whose shift the language leaves undefined. Below 128
    // the shift is safe, and the reader keeps only the colour bytes anyway.
    if (bits == 32 && compression == 0)
        for (int64_t at = offset + 3; at < offset + row * h; at += 4)
            if (d[at] >= 0x80)
                return "an alpha byte of 128 or more, which the reader shifts as a negative number";
    return NULL;
}

// A PCM WAV: one format chunk, then one data chunk of whole frames, and
// every chunk inside the file, each odd length followed by its pad byte (a
// last chunk may go without).
//   The reader skips no pad byte: after a chunk of odd length it reads the
// next chunk one byte early, its name from the pad byte on. So no chunk
// before the sound may be of odd length, and after the sound the rest is
// walked again as the reader walks it, where a "data" it finds would be read
// as a second sample, the first one lost.
const char *wavfault(const unsigned char *d, int64_t n)
{
    if (n < 12 || memcmp(d, "RIFF", 4) != 0 || memcmp(d + 8, "WAVE", 4) != 0)
        return "not a WAV file";
    int64_t at = 12, frame = 0, end = 0;
    while (at < n) {
        if (n - at < 8)
            return "the file ends inside a chunk";
        const unsigned char *c = d + at;
        int64_t len = le32(c + 4);
        at += 8;
        if (len > n - at)
            return "the file ends inside a chunk";
        if (memcmp(c, "fmt ", 4) == 0) {
            if (frame)
                return "two format chunks";
            if (len < 16)
                return "a format chunk too short";
            int64_t format = le16(c + 8), channels = le16(c + 10), rate = le32(c + 12), bits = le16(c + 22);
            // The extensible form holds more channels or bits than the
            // reader takes: those are the words for it.
            if (format != 1 && format != 0xfffe)
                return "only plain PCM samples are read";
            if (channels != 1 && channels != 2)
                return "only mono or stereo samples are read";
            if (rate < 1 || rate > 192000)
                return "a rate outside 1 to 192000 Hz";
            if (bits != 8 && bits != 16)
                return "only 8- or 16-bit samples are read";
            if (format != 1)
                return "the extensible WAV form is not read";
            frame = channels * bits / 8;
        } else if (memcmp(c, "data", 4) == 0) {
            // The reader reads whole frames and goes on right after them: a
            // part frame left over would be read as the next chunk.
            if (!frame)
                return "the sound comes before its format";
            if (end)
                return "two data chunks";
            if (len < frame)
                return "a sample of no sound";
            if (len % frame != 0)
                return "the sound ends in part of a frame";
            end = at + len;
        }
        if (len % 2 == 1 && !end)
            return "a chunk of odd length before the sound";
        at += len + len % 2;
    }
    if (!end)
        return "no sound in the file";
    // The reader from the end of the sound on: it stops at the end of the
    // file, and steps over a length of 2 GiB or more as nothing.
    for (at = end; n - at >= 4;) {
        const unsigned char *c = d + at;
        int64_t len = n - at >= 8 ? (int32_t)le32(c + 4) : 0;
        if (memcmp(c, "data", 4) == 0)
            return "two data chunks";
        if (memcmp(c, "fmt ", 4) == 0)
            return "two format chunks";
        int64_t step = 8 + (len > 0 ? len : 0);
        at = step < n - at ? at + step : n;
    }
    return NULL;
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

// What the whole song asks of the player, gathered track by track. The times
// are a plain array of the C library's: the C++ library's containers would
// load its whole shared library into the game, about a megabyte of memory.
struct song_t {
    int64_t *ticks;  // when each event falls due
    int64_t count, room;
    int64_t fastest;  // the fewest timer units a tick is ever given
    int lownote[16], benddown[16];
};

static const char *const noroom = "no memory left to read the song";

// No room left is no plain file.
static int addtick(song_t *song, int64_t tick)
{
    if (song->count == song->room) {
        int64_t room = song->room ? 2 * song->room : 256;
        int64_t *more = (int64_t *)realloc(song->ticks, room * sizeof *more);
        if (!more)
            return 0;
        song->ticks = more;
        song->room = room;
    }
    song->ticks[song->count++] = tick;
    return 1;
}

static int earlier(const void *a, const void *b)
{
    int64_t x = *(const int64_t *)a, y = *(const int64_t *)b;
    return (x > y) - (x < y);
}

// One track of channel messages, system exclusives and meta events, each
// whole, ending with its end-of-track event. Running status carries over
// meta events and system exclusives, as the player reads it. Data bytes stay
// below 0x80: the player indexes tables of 128 programs and notes with them.
// Gives the track's length in ticks in *ticks.
static const char *trackfault(const unsigned char *p, int64_t len, int64_t division, song_t *song, int64_t *ticks)
{
    static const char *const cut = "an event runs past the end of its track";
    int64_t at = 0;
    int status = 0;
    *ticks = 0;
    for (;;) {
        int64_t delta = varlen(p, len, &at);
        if (at >= len)
            return "a track with no end-of-track event";
        if (delta < 0)
            return "a time longer than four bytes";
        *ticks += delta;
        if (!addtick(song, *ticks))
            return noroom;
        int event = p[at];
        if (event & 0x80) {
            at++;
            if (event < 0xf0)
                status = event;
        } else if (status) {
            event = status;
        } else {
            return "data bytes before the first event";
        }
        if (event < 0xf0) {
            int64_t size = (event >> 4 == 0xc || event >> 4 == 0xd) ? 1 : 2;
            if (len - at < size)
                return cut;
            for (int64_t i = 0; i < size; i++)
                if (p[at + i] & 0x80)
                    return "a note or value above 127";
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
                return cut;
            at += size;
        } else if (event == 0xff) {
            if (at >= len)
                return cut;
            int type = p[at++];
            int64_t size = varlen(p, len, &at);
            if (size < 0 || size > len - at)
                return cut;
            if (type == 0x2f)
                return size == 0 && at == len ? NULL : "an end-of-track event before the track's end";
            if (type == 0x51) {  // the tempo is read as three bytes
                if (size != 3)
                    return "a tempo of other than three bytes";
                // A tempo too fast for the player's sums leaves the speed as it was.
                int64_t speed = (be16(p + at) << 8 | p[at + 2]) / 1000 * (TIMERS_PER_SECOND / 1000) / division;
                if (speed > 0 && speed < song->fastest)
                    song->fastest = speed;
            }
            at += size;
        } else {
            // System common and real-time bytes have no place in a file.
            return "a system common or real-time byte in a track";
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

static const char *atoncefault(song_t *song, int64_t length)
{
    int64_t n = song->count;
    for (int64_t i = 0; i < n; i++)
        if (song->ticks[i] == 0 && !addtick(song, length))
            return noroom;
    int64_t *t = song->ticks;  // addtick may have moved them
    qsort(t, song->count, sizeof *t, earlier);
    // Ticks in one call at the fastest speed, and one for the player's rounding.
    int64_t span = TIMERS_PER_SECOND / 40 / song->fastest + 1;
    for (int64_t first = 0, last = 0; last < song->count; last++) {
        while (t[last] - t[first] > span)
            first++;
        if (last - first + 1 > atonce)
            return "too many events due at once";
    }
    return NULL;
}

// A standard MIDI file of type 0 or 1 with 1 to 32 whole tracks, ticks per
// beat from 1 to 32767 (the player divides by it) and a length of at least one
// tick: a song of no length, played looped, starts again for ever without
// returning. A melodic note 0 or 1 only on a channel never bent down: the
// synthesiser's pitches start at note 0. RIFF-wrapped songs are not among the
// plain forms.
static const char *walksong(const unsigned char *d, int64_t n, song_t *song)
{
    if (n >= 12 && memcmp(d, "RIFF", 4) == 0 && memcmp(d + 8, "RMID", 4) == 0)
        return "RIFF-wrapped songs are not read";
    if (n < 14 || memcmp(d, "MThd", 4) != 0 || be32(d + 4) != 6)
        return "not a MIDI file";
    int64_t type = be16(d + 8), tracks = be16(d + 10), division = be16(d + 12);
    if (type > 1)
        return "only songs of type 0 or 1 are read";
    if (tracks < 1 || tracks > MIDI_TRACKS)
        return "a song of no tracks or more than 32";
    if (division < 1 || division > 0x7fff)
        return "a time division the player cannot use";
    song->fastest = TIMERS_PER_SECOND / 2 / division;  // the player starts at 120 beats a minute
    int64_t at = 14, longest = 0;
    for (int64_t t = 0; t < tracks; t++) {
        if (n - at < 8)
            return "the file ends before its last track";
        if (memcmp(d + at, "MTrk", 4) != 0)
            return "a chunk that is not a track among the tracks";
        int64_t len = be32(d + at + 4);
        at += 8;
        if (len > n - at)
            return "the file ends before its last track";
        int64_t ticks;
        const char *why = trackfault(d + at, len, division, song, &ticks);
        if (why)
            return why;
        if (!patchscan(d + at, len))
            return "a first time the player misreads as a program or drum";
        if (ticks > longest)
            longest = ticks;
        at += len;
    }
    for (int c = 0; c < 16; c++)
        if (song->lownote[c] && song->benddown[c])
            return "a melodic note 0 or 1 bent down";
    if (longest == 0)
        return "a song of no length";
    return atoncefault(song, longest);
}

const char *midifault(const unsigned char *d, int64_t n)
{
    song_t song = {};
    const char *why = walksong(d, n, &song);
    free(song.ticks);
    return why;
}

// The files themselves: 0 when plain, "" when there is none to read, or why
// it is refused.
const char *bitmapfault(const char *file, int maxw, int maxh)
{
    int64_t n;
    unsigned char *d;
    const char *why = readasset(file, "a bitmap larger than 16 MiB", &d, &n);
    if (!why)
        why = bmpfault(d, n, maxw, maxh);
    free(d);
    return why;
}

const char *samplefault(const char *file)
{
    int64_t n;
    unsigned char *d;
    const char *why = readasset(file, "a sample larger than 16 MiB", &d, &n);
    if (!why)
        why = wavfault(d, n);
    free(d);
    return why;
}

const char *songfault(const char *file)
{
    int64_t n;
    unsigned char *d;
    const char *why = readasset(file, "a song larger than 16 MiB", &d, &n);
    if (!why)
        why = midifault(d, n);
    free(d);
    return why;
}
