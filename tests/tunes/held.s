; One note held on one voice, for measuring a set's pitch: each song sets a
; voice to a period at full volume and leaves it sounding. Songs 1-15 are the
; pulse duties 0-3 and the triangle, each at periods 253, 52 and 1709 (song
; = voice x 3 + period's place + 1); song 16 is the noise at period 9.
.include "nsf_header.inc"
NSF_HEADER 16, $8000, init, play, "held", 0, 0, 0, 0, 0, 0, 0, 0

.segment "CODE"
init:   tax
        lda #$0F
        sta SOUND_ENABLE
        lda voice,x
        cmp #4
        beq triangle
        cmp #5
        beq noise
        ; duty in bits 6-7, constant volume 15
        lsr
        ror
        ror
        ora #$3F
        sta PULSE1_CONTROL
        lda period_low,x
        sta PULSE1_LOW
        lda period_high,x
        sta PULSE1_HIGH
        rts
triangle:
        lda #$FF                ; counting off: sounds until told otherwise
        sta TRIANGLE_LINEAR
        lda period_low,x
        sta TRIANGLE_LOW
        lda period_high,x
        sta TRIANGLE_HIGH
        rts
noise:  lda #$3F                ; volume 15
        sta NOISE_VOLUME
        lda #9
        sta NOISE_PERIOD
play:   rts

; 0-3: pulse duty, 4: triangle, 5: noise
voice:       .byte 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5
period_low:  .byte <253, <52, <1709, <253, <52, <1709, <253, <52, <1709
             .byte <253, <52, <1709, <253, <52, <1709, 0
period_high: .byte >253, >52, >1709, >253, >52, >1709, >253, >52, >1709
             .byte >253, >52, >1709, >253, >52, >1709, 0
