# Sourced by the scripts that play the real game for a while: seeds (the fixed
# time() of a run, through fixedtime.cpp), each chosen for what its game does
# with no key pressed.
# - LONGQUIET: no ball reaches the hero in 1500 frames (25 s at 60 a second).
# - QUICKOVER: a ball reaches the hero in frame 3: game over.
LONGQUIET=1767225633
QUICKOVER=1767225613
