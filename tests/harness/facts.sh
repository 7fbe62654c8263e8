# What the tests agree on, written only here: sourced by lib.sh, read by
# tests/CMakeLists.txt for the C++ tests (facts.h) and the build, and by
# facts.js for node. Lines NAME=VALUE, no spaces in a value. (The game's own
# facts, its window and the words it shows, are written in src/gobbledot.h,
# where lib.sh and facts.js read them.)

# time() under which no ball reaches the hero for 1500 frames (25 s at 60 a
# second), with no key held.
quiet_seed=1767225633
# Fragments of 441 frames (10 ms) make the library write into a captured ALSA
# file in real time; with its own defaults it runs ahead of the game.
alsa_fragsize=441
# time() under which a ball reaches the hero in frame 3, with no key held:
# the game is over at once.
quick_seed=1767225613
# The same for the web page, whose C library has a rand() of its own: time()
# under which no ball reaches the hero for 1500 frames with no key held, and
# one under which a ball reaches it within 10 frames.
web_quiet_seed=1767225692
web_quick_seed=1767225641

# The end-to-end cases' seeds (e2e/e2e.sh), each chosen for what its game does
# with no key pressed or with one arrow held from the first frame on:
# - start_seed: the first frame shows a heart, and no two sprites overlap.
start_seed=1767226777
# - still_seed: no sound and no ball within a sprite's width of the hero for
#   300 frames, idle or with any one arrow held.
still_seed=1767226233
# - hit_seed: a ball meets the hero in frame 72, the only sound before it is
#   the hit's; the hero is thrown to a free place and the last life is gone.
#   The throw takes the seed's draws 82 and 83 (counting from 0): ten set up
#   the game, and each of the 72 frames drawn before (the first one, then
#   frames 1 to 71) rolled once for the heart, which never showed.
hit_seed=1767225731
# - meet213_seed, meet214_seed, meet425_seed, meet426_seed: within 6 frames
#   two balls meet with the first of them at that x, on either side of the two
#   bounds of the centre (213 is still left, 426 already right), with no other
#   meeting within 25 frames; every sound of the first 200 frames is a meeting
#   on the same side.
meet213_seed=1767315259
meet214_seed=1767245898
meet425_seed=1767354825
meet426_seed=1767290436
