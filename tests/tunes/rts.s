; Init and play are a single RTS each.
.include "nsf_header.inc"
NSF_HEADER 1, $8000, init, play, "rts", 0, 0, 0, 0, 0, 0, 0, 0

.segment "CODE"
init:   rts
play:   rts
