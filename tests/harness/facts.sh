# What the tests agree on, written only here: sourced by lib.sh, read by
# tests/harness/CMakeLists.txt for the C++ tests (facts.h) and the build.
# Lines NAME=VALUE, no spaces in a value.

# time() under which no ball reaches the hero for 1500 frames (21 s), with
# no key held.
quiet_seed=1767225633
# Fragments of 441 frames (10 ms) make the library write into a captured ALSA
# file in real time; with its own defaults it runs ahead of the game.
alsa_fragsize=441
