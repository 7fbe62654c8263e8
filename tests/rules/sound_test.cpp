// How the game sounds: every effect at full volume and unchanged pitch, and the
// song looped, from its start, in every game.
#include "world.h"

#include <allegro/internal/aintern.h>  // VIRTUAL_VOICES

#include <climits>
#include <set>
#include <string>

class sound : public ::testing::Test {
protected:
    void SetUp() override { quietworld(); }
    void TearDown() override { releasekeys(); }
};

// One frame with all four effects: the hero steps onto the flower and the
// heart and meets a ball, while two other balls meet in the middle.
TEST_F(sound, effectsatfullvolumeandpitch)
{
    key[KEY_RIGHT] = 1;
    flower = {103, 300, 0};
    hrt = {103, 300, 0};
    landball(&b1, 98, 295, 5, +1, +1);
    landball(&b3, 300, 200, 3, -1, +1);
    landball(&b4, 300, 200, 2, -1, -1);
    srand(77);
    playframe();

    std::set<const SAMPLE *> heard;
    for (int v = 0; v < VIRTUAL_VOICES; v++) {
        const SAMPLE *s = voice_check(v);
        if (!s)
            continue;
        heard.insert(s);
        EXPECT_EQ(voice_get_volume(v), 255) << "voice " << v;
        EXPECT_EQ(voice_get_frequency(v), s->freq) << "voice " << v;
    }
    EXPECT_EQ(heard, (std::set<const SAMPLE *>{hit, gotit, boing, cheer}));
}

// Played on past its end, a looped song starts again (the library's seek says
// 2) where a song played once stops (1). A new game starts it from the top.
TEST(song, loopsineverygame)
{
    for (int game = 1; game <= 3; game++) {
        SCOPED_TRACE("game " + std::to_string(game));
        if (game > 1) {
            ASSERT_EQ(midi_seek(4), 0) << "four beats into the song";
        }
        initgame();
        EXPECT_GE(midi_pos, 0) << "playing";
        EXPECT_LT(midi_pos, 4) << "from its start";
        EXPECT_EQ(midi_seek(INT_MAX), 2) << "started again after its end";
        EXPECT_GE(midi_pos, 0) << "still playing";
        EXPECT_EQ(midi_seek(INT_MAX), 2) << "and again";
    }
}
