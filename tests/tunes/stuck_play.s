; Init returns at once; play jumps to itself forever.
.include "nsf_header.inc"
NSF_HEADER 1, $8000, init, play, "stuck play", 0, 0, 0, 0, 0, 0, 0, 0

.segment "CODE"
init:   rts
play:   jmp play
