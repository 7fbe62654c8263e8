# What the tests agree on, written only here: sourced by lib.sh, read by
# tests/harness/CMakeLists.txt for the C++ tests (facts.h) and the build.
# Lines NAME=VALUE, no spaces in a value.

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
