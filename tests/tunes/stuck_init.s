; Init never returns: an eleven-instruction loop counting its rounds in
; $00-$02. The loop starts at init and its JMP sits 19 bytes in, so after a
; given number of steps the count and PC say exactly how far it got.
.include "nsf_header.inc"
NSF_HEADER 1, $8000, init, play, "stuck init", 0, 0, 0, 0, 0, 0, 0, 0

.segment "CODE"
init:   clc
        lda $00
        adc #1
        sta $00
        lda $01
        adc #0
        sta $01
        lda $02
        adc #0
        sta $02
        jmp init
play:   rts
