; The triangle's linear counter: a held note (long length) whose linear
; counter reloads to 5. Song 1 has control clear, so the counter runs out
; five quarter frames after it loads; song 2 has control set, so it reloads
; every quarter frame and the note sounds on.
.include "nsf_header.inc"
NSF_HEADER 2, $8000, init, play, "triangle", 0, 0, 0, 0, 0, 0, 0, 0

.segment "CODE"
init:   tax                     ; X: the song
        lda #$0F
        sta SOUND_ENABLE
        lda linear,x
        sta TRIANGLE_LINEAR
        lda #$FD
        sta TRIANGLE_LOW
        lda #$08                ; length index 1: 254
        sta TRIANGLE_HIGH
play:   rts

linear: .byte $05, $85
